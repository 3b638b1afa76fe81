/*
 * Counts each beep, then calls the host's ringer, or logs the beep while none is set; setting a
 * null ringer brings the logging back.
 */
#include <saverkit/Beep.h>

#include <saverkit/Log.h>
#include <saverkit/host/HostServices.h>
#include <saverkit/testing/TestHooks.h>

namespace saverkit {

namespace {
HostServices::Ringer ringer = nullptr;
int beeps = 0;
}  // namespace

void beep()
{
    ++beeps;
    if (ringer)
        ringer();
    else
        logMessage("beep");
}

void HostServices::setRinger(Ringer r)
{
    ringer = r;
}

int TestHooks::beepCount()
{
    return beeps;
}

}  // namespace saverkit
