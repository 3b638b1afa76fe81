#include <saverkit/Beep.h>

#include <saverkit/Log.h>

namespace saverkit {

namespace {
BeepForHost::Ringer ringer = nullptr;
int beeps = 0;
}

void beep()
{
    ++beeps;
    if (ringer)
        ringer();
    else
        logMessage("beep");
}

namespace BeepForHost {
void setRinger(Ringer r)
{
    ringer = r;
}

int count()
{
    return beeps;
}
}

}  // namespace saverkit
