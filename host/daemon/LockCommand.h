#pragma once

#include <QObject>
#include <QProcess>
#include <QTimer>

#include <memory>
#include <string>

// Runs the user's lock command (split into words, never through a shell) and tells how it
// went: a locker that is still running after a moment, or that exits 0 before, has taken over;
// one that fails is logged with its exit status.
class LockCommand : public QObject {
    Q_OBJECT
public:
    LockCommand();
    ~LockCommand() override;

    // Starts `commandLine` unless a lock command still runs; false (logged) when it cannot.
    bool run(const std::string& commandLine);
    bool running() const { return process_ != nullptr; }

signals:
    void locked();
    // The lock did not happen: the command is not set, cannot start, or failed.
    void failed(const QString& cause);

private:
    // Logs the failure and tells of it.
    void fail(const std::string& cause);

    std::unique_ptr<QProcess> process_;
    std::string commandLine_;
    QTimer settled_;
    bool lockedSent_ = false;
};
