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

// The toolkit's start. What goes to standard error meanwhile, the toolkit's messages and Xlib's,
// is held back and passed on at the end; when the toolkit gives up, one line of ours says so,
// with its first complaint, which names the cause (the fatal one only says that it gave up),
// and the process ends with exit status 2. Holding back takes two descriptors: under a tight
// limit the toolkit needs them more, and the messages go out as they come.
class ToolkitStart {
public:
    explicit ToolkitStart(std::string refusal) : refusal_(std::move(refusal))
    {
        rlimit descriptors{};
        if (getrlimit(RLIMIT_NOFILE, &descriptors) != 0 || descriptors.rlim_cur >= 64) {
            held_ = memfd_create("saverhost-start", MFD_CLOEXEC);
            real_ = held_ >= 0 ? fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0) : -1;
            if (real_ >= 0)
                dup2(held_, STDERR_FILENO);
        }
        current = this;
        previousHandler_ = qInstallMessageHandler(onMessage);
    }
    ~ToolkitStart()
    {
        qInstallMessageHandler(previousHandler_);
        current = nullptr;
        if (real_ >= 0) {
            dup2(real_, STDERR_FILENO);
            close(real_);
            const std::string text = heldText();
            std::fwrite(text.data(), 1, text.size(), stderr);
        }
        if (held_ >= 0)
            close(held_);
    }
    ToolkitStart(const ToolkitStart&) = delete;
    ToolkitStart& operator=(const ToolkitStart&) = delete;

private:
    static void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type != QtFatalMsg) {
            current->previousHandler_(type, context, text);
            return;
        }
        const std::string held = current->heldText();
        const std::string reason = oneLine(held.substr(0, held.find('\n')));
        const std::string line = "saverhost: " + current->refusal_ + (reason.empty() ? "" : " (" + reason + ")") + "\n";
        const int to = current->real_ >= 0 ? current->real_ : STDERR_FILENO;
        [[maybe_unused]] const ssize_t written = write(to, line.data(), line.size());
        _exit(2);
    }

    std::string heldText() const
    {
        std::string text;
        if (real_ < 0)
            return text;
        char buffer[4096];
        ssize_t got = 0;
        lseek(held_, 0, SEEK_SET);
        while ((got = read(held_, buffer, sizeof buffer)) > 0)
            text.append(buffer, std::size_t(got));
        return text;
    }

    static ToolkitStart* current;
    std::string refusal_;
    int held_ = -1;  // stands in for standard error
    int real_ = -1;  // where standard error really goes
    QtMessageHandler previousHandler_ = nullptr;
};
ToolkitStart* ToolkitStart::current = nullptr;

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
    std::unique_ptr<QApplication> application;
    {
        const ToolkitStart start("cannot start on " + oneLine(displayName_));
        application = std::make_unique<QApplication>(argc, argv);
    }
    closeConnection();
    return application;
}
