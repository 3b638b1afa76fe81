#include "Arguments.h"
#include "Commands.h"
#include "HostError.h"
#include "daemon/BusNames.h"
#include "daemon/SessionBus.h"

#include <QCoreApplication>
#include <QDBusMessage>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// An inhibit of whatever screen saver owns org.freedesktop.ScreenSaver on the session bus, held
// while this lives. The saver also ends it should this process die, as it leaves the bus.
class ScreenSaverInhibit {
public:
    ScreenSaverInhibit(const std::string& application, const std::string& reason)
    {
        QDBusConnection& bus = session_.connection();
        if (!bus.isConnected()) {
            sayRunningAnyway("no session bus (" + bus.lastError().message().toStdString() + ")");
            return;
        }
        const QDBusMessage reply
            = bus.call(call("Inhibit", {QString::fromStdString(application), QString::fromStdString(reason)}),
                       QDBus::Block, timeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
            const bool none = reply.errorName() == "org.freedesktop.DBus.Error.ServiceUnknown"
                || reply.errorName() == "org.freedesktop.DBus.Error.NameHasNoOwner";
            sayRunningAnyway(none ? "no screen saver on the session bus to inhibit"
                                  : "the screen saver refused the inhibit: " + reply.errorMessage().toStdString());
            return;
        }
        cookie_ = reply.arguments().front().toUInt();
        held_ = true;
    }
    ~ScreenSaverInhibit()
    {
        if (held_)
            session_.connection().call(call("UnInhibit", {cookie_}), QDBus::Block, timeoutMs);
    }
    ScreenSaverInhibit(const ScreenSaverInhibit&) = delete;
    ScreenSaverInhibit& operator=(const ScreenSaverInhibit&) = delete;

private:
    // A saver that does not answer holds the command up no longer than this.
    static constexpr int timeoutMs = 5000;

    static QDBusMessage call(const char* method, const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(BusNames::screenSaverService, BusNames::screenSaverPath,
                                                              BusNames::screenSaverInterface, method);
        message.setArguments(arguments);
        return message;
    }
    // Without a saver to keep away the command is still what the user wants done.
    static void sayRunningAnyway(const std::string& why)
    {
        std::fprintf(stderr, "saverhost: %s; running the command anyway\n", oneLine(why).c_str());
    }

    SessionBus session_{"saverhost-inhibit"};
    bool held_ = false;
    uint cookie_ = 0;
};

// The command's process, for the signals passed on to it.
volatile std::sig_atomic_t commandPid = 0;

void passOn(int signal)
{
    if (commandPid > 0)
        kill(commandPid, signal);
}

// Starts `words` (no shell, searched in PATH) with the signals a shell's child gets; 0 with
// `error` set when it cannot start.
pid_t spawn(const std::vector<std::string>& words, int& error)
{
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, mask;
    sigemptyset(&defaults);
    for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE})
        sigaddset(&defaults, signal);
    sigemptyset(&mask);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &mask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    error = posix_spawnp(&pid, argv.front(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? pid : 0;
}

// The command's exit status as a shell gives it: 128 + N for a command ended by signal N.
int waitFor(pid_t pid)
{
    // The terminal sends its interrupt to the command too: the command decides; what is sent
    // to this process alone goes on to the command.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGQUIT, SIG_IGN);
    commandPid = pid;
    std::signal(SIGTERM, passOn);
    std::signal(SIGHUP, passOn);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    commandPid = 0;
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

}  // namespace

int inhibitCommand(Arguments& args)
{
    const std::optional<std::string> why = args.takeOption("--why");
    const std::vector<std::string> words = args.takeWordsAfterSeparator();
    if (words.empty())
        throw UsageError("missing the command to run after -- (saverhost inhibit [--why TEXT] -- COMMAND...)");
    args.expectEnd();
    std::string commandLine;
    for (const std::string& word : words)
        commandLine += (commandLine.empty() ? "" : " ") + word;

    QCoreApplication app(args.qtArgc, args.qtArgv);
    const ScreenSaverInhibit inhibit(std::filesystem::path(words.front()).filename().string(),
                                     why.value_or(commandLine));
    int error = 0;
    const pid_t pid = spawn(words, error);
    if (!pid) {
        std::fprintf(stderr, "saverhost: cannot run %s: %s\n", inQuotes(words.front()).c_str(), std::strerror(error));
        // As shells say it: 127 for a program not found, 126 for one that cannot be run.
        return error == ENOENT ? 127 : 126;
    }
    return waitFor(pid);
}
