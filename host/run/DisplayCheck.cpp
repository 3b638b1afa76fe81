/*
 * Decides from the environment which display will be used and, for Wayland and X11, fails early
 * when it cannot be reached. QT_QPA_PLATFORM is looked at first, then WAYLAND_DISPLAY. A Wayland
 * socket is probed with a short connection, whereas an X11 display is opened and kept in
 * connection_, which the destructor closes unless takeConnection has handed it on.
 */
#include "DisplayCheck.h"

#include "HostError.h"

#include <QByteArray>
#include <QString>

#include <X11/Xlib.h>

#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <unistd.h>
#include <utility>

namespace {

// Whether a Wayland compositor accepts connections where WAYLAND_DISPLAY says.
bool waylandAnswers()
{
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))  // a connection handed to us ready-made
        return true;
    const std::string name = qEnvironmentVariable("WAYLAND_DISPLAY").toStdString();
    const std::string runtime = qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString();
    // A relative name is looked up in XDG_RUNTIME_DIR; an absolute one needs no such folder.
    if (name.empty() || (name[0] != '/' && runtime.empty()))
        return false;
    const std::string path = name[0] == '/' ? name : runtime + "/" + name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An equal length is refused too, since the copy below includes the terminating null.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answers = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return answers;
}

}  // namespace

DisplayCheck::DisplayCheck()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool defaultPlatform = platform.isEmpty();
    if ((defaultPlatform && qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) || platform.startsWith("wayland")) {
        displayName_ = "Wayland display " + qEnvironmentVariable("WAYLAND_DISPLAY").toStdString();
        if (waylandAnswers())
            return;
        // An explicit wayland platform ends here; with none chosen, control falls through to X11
        // and the display name is replaced.
        if (!defaultPlatform)
            throw UsageError("no display to run on: " + oneLine(displayName_) + " does not answer");
    } else if (!defaultPlatform && !platform.startsWith("xcb")) {
        displayName_ = "platform " + platform.toStdString();  // offscreen, vnc: nothing to check
        return;
    }
    displayName_ = "display " + qEnvironmentVariable("DISPLAY").toStdString();
    connection_ = XOpenDisplay(nullptr);
    if (!connection_)
        throw UsageError("no display to run on (saverhost render draws without one)");
}

DisplayCheck::~DisplayCheck()
{
    closeConnection();
}

void DisplayCheck::closeConnection()
{
    if (connection_)
        XCloseDisplay(connection_);
    connection_ = nullptr;
}

_XDisplay* DisplayCheck::takeConnection()
{
    // Leaves null behind, so the destructor does not close a connection that now belongs to the
    // caller.
    return std::exchange(connection_, nullptr);
}
