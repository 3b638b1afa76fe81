#include "LockCommand.h"

#include "CommandWords.h"
#include "HostError.h"
#include <saverkit/Log.h>

#include <QStringList>

using namespace saverkit;

namespace {

// A locker that has not failed within this long is taken to be up.
constexpr int settleMs = 1000;

}  // namespace

LockCommand::LockCommand()
{
    settled_.setSingleShot(true);
    settled_.setInterval(settleMs);
    connect(&settled_, &QTimer::timeout, this, [this] {
        lockedSent_ = true;
        emit locked();
    });
}

LockCommand::~LockCommand()
{
    // A locker outlives the daemon: the screen must stay locked.
    if (process_) {
        process_->disconnect(this);
        process_.release()->setParent(nullptr);
    }
}

bool LockCommand::run(const std::string& commandLine)
{
    if (process_)
        return true;
    const std::string quoted = inQuotes(commandLine);
    if (commandLine.find_first_not_of(" \t\n") == std::string::npos) {
        fail("cannot lock: lockCommand is not set");
        return false;
    }
    std::string problem;
    const std::optional<std::vector<std::string>> words = splitCommandWords(commandLine, problem);
    if (!words) {
        fail("cannot lock: lockCommand " + quoted + " cannot be run: " + problem);
        return false;
    }
    QStringList arguments;
    for (std::size_t i = 1; i < words->size(); ++i)
        arguments << QString::fromStdString((*words)[i]);
    commandLine_ = commandLine;
    lockedSent_ = false;
    process_ = std::make_unique<QProcess>();
    QProcess& process = *process_;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.setProgram(QString::fromStdString(words->front()));
    process.setArguments(arguments);
    connect(&process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        settled_.stop();
        const std::string quoted = inQuotes(commandLine_);
        const bool tookOver = status == QProcess::NormalExit && code == 0 && !lockedSent_;
        process_.release()->deleteLater();
        if (status == QProcess::CrashExit)
            fail("lock command " + quoted + " was killed by signal " + std::to_string(code));
        else if (code != 0)
            fail("lock command " + quoted + " failed with exit status " + std::to_string(code));
        else if (tookOver)
            emit locked();
    });
    connect(&process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        settled_.stop();
        const std::string cause
            = "lock command " + inQuotes(commandLine_) + " could not start: " + process_->errorString().toStdString();
        process_.release()->deleteLater();
        fail(cause);
    });
    process.start();
    settled_.start();
    return true;
}

void LockCommand::fail(const std::string& cause)
{
    logMessage("%s", cause.c_str());
    emit failed(QString::fromStdString(cause));
}
