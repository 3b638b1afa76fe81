#pragma once

#include <QObject>
#include <QProcess>

#include <memory>
#include <string>

// The user's lock command, split into words and never run through a shell. It says only
// whether the process could start and how it ended; whether it locked is for the caller to
// find out. A locker still running when this goes is left running: the screen stays locked.
class LockCommand : public QObject {
    Q_OBJECT
public:
    LockCommand() = default;
    ~LockCommand() override;

    // Starts `commandLine`; false, with the cause in `problem`, when it cannot be run.
    bool start(const std::string& commandLine, std::string& problem);
    // Ends the process (it did not lock in time); no exited() follows.
    void stop();
    bool running() const { return process_ != nullptr; }
    const std::string& commandLine() const { return commandLine_; }

signals:
    // The process ended by itself: `how` says "exited with status 3", "was killed by signal 9".
    void exited(bool cleanly, const std::string& how);

private:
    std::unique_ptr<QProcess> process_;
    std::string commandLine_;
};
