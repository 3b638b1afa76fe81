#include "LockCommand.h"

#include "CommandWords.h"
#include "HostError.h"

#include <QStandardPaths>
#include <QStringList>

#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why the kernel would refuse to run the file, or empty: a program is an executable file
// that starts as a binary or a script does.
std::string whyNotRunnable(const std::string& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return "is not found";
    if (!S_ISREG(status.st_mode) || access(path.c_str(), X_OK) != 0)
        return "is not an executable file";
    char start[4] = {};
    std::ifstream file(path, std::ios::binary);
    file.read(start, sizeof start);
    if (std::memcmp(start,
                    "\x7f"
                    "ELF",
                    4)
            != 0
        && std::memcmp(start, "#!", 2) != 0)
        return "is neither a program nor a script";
    return {};
}

}  // namespace

LockCommand::~LockCommand()
{
    // A locker outlives the daemon: the screen must stay locked.
    if (process_) {
        // Deleting a QProcess kills its program, so the object is let go without an owner instead.
        // Its signals are cut first because their handlers use this object.
        process_->disconnect(this);
        process_.release()->setParent(nullptr);
    }
}

bool LockCommand::start(const std::string& commandLine, std::string& problem)
{
    if (process_) {
        problem = "a lock command runs already";
        return false;
    }
    commandLine_ = commandLine;
    const std::optional<std::vector<std::string>> words = splitCommandWords(commandLine, problem);
    if (!words || words->empty()) {
        problem
            = "lockCommand " + inQuotes(commandLine) + " cannot be run: " + (words ? "it names no program" : problem);
        return false;
    }
    // Looked up and checked here rather than left to the process: Qt keeps a descriptor of
    // every start that fails in exec, so a program that cannot run must not get that far.
    const QString program = QString::fromStdString(words->front());
    const QString found = program.contains('/') ? program : QStandardPaths::findExecutable(program);
    const std::string why = found.isEmpty() ? "is not found" : whyNotRunnable(found.toStdString());
    if (!why.empty()) {
        problem = "lock command " + inQuotes(commandLine) + " could not start: " + inQuotes(words->front()) + " " + why;
        return false;
    }
    QStringList arguments;
    for (std::size_t i = 1; i < words->size(); ++i)
        arguments << QString::fromStdString((*words)[i]);
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setInputChannelMode(QProcess::ForwardedInputChannel);
    process->setProgram(found);
    process->setArguments(arguments);
    process->start();
    if (!process->waitForStarted(-1)) {
        problem = "lock command " + inQuotes(commandLine) + " could not start: " + process->errorString().toStdString();
        return false;
    }
    connect(process.get(), &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        const bool cleanly = status == QProcess::NormalExit && code == 0;
        const std::string how
            = (status == QProcess::CrashExit ? "was killed by signal " : "exited with status ") + std::to_string(code);
        // Later: the process object must not be deleted inside its own signal.
        process_.release()->deleteLater();
        emit exited(cleanly, how);
    });
    process_ = std::move(process);
    return true;
}

void LockCommand::stop()
{
    if (!process_)
        return;
    std::unique_ptr<QProcess> process = std::move(process_);
    process->disconnect(this);
    process->kill();
    process->waitForFinished(2000);
}
