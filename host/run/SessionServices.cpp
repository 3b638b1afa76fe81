#include "SessionServices.h"

#include <QByteArray>

void stayOffTheSessionBus()
{
    // Whoever asks for the accessibility bridge keeps it, and the bus it needs.
    if (qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        return;
    // The toolkit's accessibility bridge connects to the session bus when the event loop
    // starts, screen reader or not; an address of no known transport fails at once.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    // GTK's own bridge (a desktop theme may load GTK) finds its bus without the session's.
    if (!qEnvironmentVariableIsSet("NO_AT_BRIDGE"))
        qputenv("NO_AT_BRIDGE", "1");
    // Desktop themes read and watch their settings through the bus; the plain one does not.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORMTHEME"))
        qputenv("QT_QPA_PLATFORMTHEME", "generic");
}
