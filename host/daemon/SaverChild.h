#pragma once

#include "OwnedDescriptor.h"

#include <QObject>
#include <QProcess>

#include <memory>
#include <string>
#include <vector>

// The savers in a process of their own, `saverhost run MODULE` from this same program, so that
// a module that crashes takes only that process down. The child ends with the daemon, however
// the daemon ends.
class SaverChild : public QObject {
    Q_OBJECT
public:
    SaverChild();
    ~SaverChild() override;

    void start(const std::string& module, const QProcessEnvironment& environment);
    // Starts the child ahead of time: it loads everything and connects to the display, then
    // waits, showing nothing, until release(). Stopped while waiting, it ends quietly.
    void prepare(const std::string& module, const QProcessEnvironment& environment);
    // Lets a prepared child show its views.
    void release();
    // A prepared child runs and has not been released.
    bool waiting() const;
    // Ends the child (SIGTERM, then SIGKILL if it lingers) without waiting for it, so that the
    // daemon goes on answering meanwhile; no ended() follows.
    void stop();
    bool running() const;
    pid_t pid() const;
    const std::string& module() const { return module_; }

signals:
    // The child ended by itself; `cleanly` when it exited with status 0 (the user's input
    // ends `run` so), else `how` says what became of it.
    void ended(bool cleanly, const std::string& how);

private:
    // `held`: the child's end of the socket pair that holds it back, or -1.
    void launch(const std::string& module, QProcessEnvironment environment, int held);

    std::unique_ptr<QProcess> process_;
    OwnedDescriptor release_;                        // the daemon's end of a prepared child's socket pair
    std::vector<std::unique_ptr<QProcess>> ending_;  // stopped, not yet gone
    std::string module_;
};
