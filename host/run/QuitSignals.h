#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <functional>

// SIGTERM, SIGINT and SIGHUP end the process with exit status 0 within a second, whatever the
// main thread is blocked on: a screen locker must be able to stop its saver. Each signal becomes
// a call on the main thread (through an event descriptor), so the views stop and clean up; a watchdog
// ends the process at once when that orderly quit has not finished half a second later.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    // Catches the signals for the rest of the process; call it before anything that may block
    // (the application object's start-up). A signal that no QuitSignals object hears ends the
    // process through the watchdog alone.
    static void catchSignals();

    // Calls `onSignal` on the main thread when signals were caught while this object exists
    // (once for signals that came together).
    explicit QuitSignals(std::function<void(int signal)> onSignal);

private:
    std::function<void(int)> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};
