#include "DisplayCheck.h"

#include "HostError.h"

#include <X11/Xlib.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Whether a Wayland compositor accepts connections where WAYLAND_DISPLAY says.
bool waylandAnswers()
{
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))  // a connection handed to us ready-made
        return true;
    const std::string name = qEnvironmentVariable("WAYLAND_DISPLAY").toStdString();
    const std::string runtime = qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString();
    if (name.empty() || (name[0] != '/' && runtime.empty()))
        return false;
    const std::string path = name[0] == '/' ? name : runtime + "/" + name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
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

// What goes to standard error while the toolkit starts, its own messages and Xlib's, is held
// back until it is known whether it could: on success it follows, on failure its first line
// gives the reason in our one.
struct HeldStart {
    int output = -1;       // stands in for standard error
    int realStderr = -1;
    std::string refusal;  // what our line says
    QtMessageHandler previousHandler = nullptr;
};
HeldStart held;

std::string heldOutput()
{
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    lseek(held.output, 0, SEEK_SET);
    while ((got = read(held.output, buffer, sizeof buffer)) > 0)
        text.append(buffer, std::size_t(got));
    return text;
}

void onStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        held.previousHandler(type, context, text);
        return;
    }
    // The first complaint names the cause; the fatal one only says that the toolkit gave up.
    std::string reason = held.output >= 0 ? heldOutput() : std::string();
    reason = oneLine(reason.substr(0, reason.find('\n')));
    const std::string line = "saverhost: " + held.refusal + (reason.empty() ? "" : " (" + reason + ")") + "\n";
    const int to = held.realStderr >= 0 ? held.realStderr : STDERR_FILENO;
    [[maybe_unused]] const ssize_t written = write(to, line.data(), line.size());
    _exit(2);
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
    // Not the Wayland display that does not answer.
    if (defaultPlatform)
        qputenv("QT_QPA_PLATFORM", "xcb");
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

std::unique_ptr<QApplication> DisplayCheck::startApplication(int& argc, char** argv)
{
    held.refusal = "cannot start on " + oneLine(displayName_);
    // Holding them back takes two descriptors; under a tight limit the toolkit needs them more.
    rlimit descriptors{};
    const bool toSpare = getrlimit(RLIMIT_NOFILE, &descriptors) != 0 || descriptors.rlim_cur >= 64;
    held.output = toSpare ? memfd_create("saverhost-start", MFD_CLOEXEC) : -1;
    held.realStderr = held.output >= 0 ? fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0) : -1;
    if (held.realStderr >= 0)
        dup2(held.output, STDERR_FILENO);
    held.previousHandler = qInstallMessageHandler(onStartMessage);

    auto application = std::make_unique<QApplication>(argc, argv);

    qInstallMessageHandler(held.previousHandler);
    if (held.realStderr >= 0) {
        dup2(held.realStderr, STDERR_FILENO);
        close(held.realStderr);
        const std::string output = heldOutput();
        std::fwrite(output.data(), 1, output.size(), stderr);
    }
    if (held.output >= 0)
        close(held.output);
    held = HeldStart();
    closeConnection();
    return application;
}
