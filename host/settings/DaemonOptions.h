#pragma once

#include <QGroupBox>

#include <string>

class QLabel;
class QLineEdit;
class QSpinBox;

// The daemon's options in the settings window, as desktop screen-saver preferences show them:
// start after N minutes, blank after, lock after and the lock command, and a line that says
// whether a daemon runs on this display. They are kept in saverhost.ini, which the running
// daemon follows.
class DaemonOptions : public QGroupBox {
    Q_OBJECT
public:
    explicit DaemonOptions(QWidget* parent = nullptr);

    // The module the daemon shows: a module name or "random".
    const std::string& module() const { return module_; }
    // Writes the options and `module` to saverhost.ini; false (said in the window) when the
    // file cannot be written. A delay that was not touched keeps its stored seconds.
    bool save(const std::string& module);
    // Looks again whether a daemon runs on this display.
    void showDaemonState();

private:
    void load();

    QSpinBox* startAfter_;
    QSpinBox* blankAfter_;
    QSpinBox* lockAfter_;
    QLineEdit* lockCommand_;
    QLabel* daemonState_;
    std::string module_;
    int loadedStart_ = 0, loadedBlank_ = 0, loadedLock_ = 0;
};
