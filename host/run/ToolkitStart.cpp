#include "ToolkitStart.h"

#include "HostError.h"
#include "run/DisplayCheck.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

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

std::unique_ptr<QApplication> startApplication(DisplayCheck& display, int& argc, char** argv)
{
    // Not a Wayland display that does not answer.
    if (display.onX11() && qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "xcb");
    std::unique_ptr<QApplication> application;
    {
        const ToolkitStart start("cannot start on " + oneLine(display.displayName()));
        application = std::make_unique<QApplication>(argc, argv);
    }
    display.closeConnection();
    return application;
}
