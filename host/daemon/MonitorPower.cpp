/*
 * Switches the monitors off and on through DPMS and remembers whether it had to enable DPMS
 * itself, so that on() can undo just that. The destructor calls on(), so the monitors do not stay
 * dark.
 */
#include "MonitorPower.h"

#include "XConnection.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

MonitorPower::MonitorPower(XConnection& connection) : connection_(connection)
{
    int eventBase = 0, errorBase = 0;
    available_ = DPMSQueryExtension(connection.display(), &eventBase, &errorBase) && DPMSCapable(connection.display());
}

MonitorPower::~MonitorPower()
{
    on();
}

void MonitorPower::off()
{
    // Input may have lit the monitors since, but the flag stands until on(), so on() must come
    // between two calls that are to take effect.
    if (!available_ || switchedOff_)
        return;
    Display* display = connection_.display();
    CARD16 level = 0;
    BOOL enabled = False;
    DPMSInfo(display, &level, &enabled);
    // The server refuses to force a level while DPMS is disabled.
    if (!enabled) {
        DPMSEnable(display);
        enabledByUs_ = true;
    }
    DPMSForceLevel(display, DPMSModeOff);
    XFlush(display);
    switchedOff_ = true;
}

void MonitorPower::on()
{
    if (!switchedOff_)
        return;
    Display* display = connection_.display();
    DPMSForceLevel(display, DPMSModeOn);
    if (enabledByUs_)
        DPMSDisable(display);
    XFlush(display);
    switchedOff_ = false;
    enabledByUs_ = false;
}
