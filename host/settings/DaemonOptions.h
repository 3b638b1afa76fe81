#pragma once

#include "daemon/HostSettings.h"
#include "daemon/HostSettingsWatcher.h"

#include <QGroupBox>

#include <string>

class DelayBox;
class QLabel;
class QLineEdit;

// The daemon's options in the settings window, as desktop screen-saver preferences show them:
// start after, blank after, lock after (exactly, in minutes and seconds) and the lock command,
// and a line that says whether a daemon runs on this display. They are kept in saverhost.ini,
// which the running daemon follows, and so does this form while it is open: a change saved
// elsewhere shows in every field the person has not edited.
class DaemonOptions : public QGroupBox {
    Q_OBJECT
public:
    explicit DaemonOptions(QWidget* parent = nullptr);

    // The module the daemon shows, as stored: a module name or "random".
    const std::string& module() const { return stored_.module; }
    // Whether a field differs from the store, or `module` from the stored module.
    bool hasChanges(const std::string& module) const;
    // Writes the keys the person changed, and `module` when it is not the stored one, to
    // saverhost.ini; everything else stays as stored (written elsewhere meanwhile, say). False
    // when nothing was saved: lock settings that cannot work (said beside the lock command)
    // or a file that cannot be written (said in the window).
    bool save(const std::string& module);
    // Looks again whether a daemon runs on this display.
    void showDaemonState();

signals:
    // A field was changed by the person.
    void edited();
    // The stored module was changed elsewhere, from `before`.
    void storedModuleChanged(const std::string& before);

private:
    HostSettings formSettings(const std::string& module) const;
    void showStored(const HostSettings& settings);
    // Shows beside the lock command why the lock settings cannot work; false when they can't.
    bool showLockProblem();

    HostSettingsWatcher watcher_;
    HostSettings stored_;  // what the store held when last read or saved
    DelayBox* startAfter_;
    DelayBox* blankAfter_;
    DelayBox* lockAfter_;
    QLineEdit* lockCommand_;
    QLabel* lockProblem_;
    QLabel* daemonState_;
};
