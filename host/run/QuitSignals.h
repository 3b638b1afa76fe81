#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <functional>

// Turns SIGTERM, SIGINT and SIGHUP into a call on the main thread (through a self-pipe), so a
// saver stopped by its screen locker or by Ctrl-C still stops its views and cleans up.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(std::function<void(int signal)> onSignal);
    ~QuitSignals() override;

private:
    std::function<void(int)> onSignal_;
    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
};
