#include <saverkit/Log.h>

#include <saverkit/testing/TestHooks.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

namespace saverkit {

namespace {
// A function-local static is built on first use, so logging also works during the static
// initialisation of other files.
std::function<void(const std::string&)>& testSink()
{
    static std::function<void(const std::string&)> sink;
    return sink;
}

std::string format(const char* format, va_list args)
{
    va_list copy;
    // The measuring pass consumes a va_list, so it works on a copy and leaves args for the real
    // pass.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A negative length is a formatting error; it yields an empty message, as an empty result
    // does.
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    // The extra byte is for the terminator, which lands on the string's own final NUL.
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

// "Dec 18 14:05:09", as syslog stamps its lines; English month names whatever the locale.
std::string stamp()
{
    static const char* const months[]
        = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%s %2d %02d:%02d:%02d", months[local.tm_mon % 12], local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec);
    return text;
}
// Whether standard error is the journal's stream (systemd names it in JOURNAL_STREAM as
// "device:inode"): the journal stamps each line with the time and the program itself, and
// keeps it, so a line of our own to syslog would be a second copy.
bool toJournal()
{
    static const bool journal = [] {
        const char* stream = std::getenv("JOURNAL_STREAM");
        struct stat status {};
        if (!stream || fstat(STDERR_FILENO, &status) != 0)
            return false;
        return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) == stream;
    }();
    return journal;
}
}  // namespace

void logMessage(const char* format_, ...)
{
    const int savedErrno = errno;  // callers may log between a failure and reading errno
    va_list args;
    va_start(args, format_);
    const std::string message = format(format_, args);
    va_end(args);

    if (testSink()) {
        testSink()(message);
    } else {
        const bool journal = toJournal();
        std::string line = journal
            ? message
            : stamp() + " " + program_invocation_short_name + "[" + std::to_string(getpid()) + "]: " + message;
        if (line.empty() || line.back() != '\n')
            line += '\n';
        // One write, so lines of concurrent processes do not interleave.
        const ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
        (void)ignored;
        if (!journal)
            syslog(LOG_USER | LOG_NOTICE, "%s", message.c_str());
    }
    errno = savedErrno;
}

void TestHooks::captureLogWith(std::function<void(const std::string&)> sink)
{
    testSink() = std::move(sink);
}

}  // namespace saverkit
