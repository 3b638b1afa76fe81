/*
 * Edits the daemon's idle, blank and lock settings and shows whether a daemon runs for this
 * session. The form works with two sets of values: the widgets, and stored_, the settings last
 * read from the store. formSettings() lays the widgets over stored_, and the difference between
 * the two decides what hasChanges() reports and which keys save() writes. When the watcher reports
 * a change from elsewhere, showStored() moves only the fields that still match the old stored_.
 * Lock settings are checked again on each edit, and a problem there stops a save.
 */
#include "DaemonOptions.h"

#include "DelayBox.h"
#include "daemon/DisplayClaim.h"
#include "daemon/HostSettings.h"
#include "daemon/LockSettingsCheck.h"
#include "daemon/WaylandSessionClaim.h"
#include <saverkit/ScreenSaverDefaults.h>

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include <X11/Xlib.h>

#include <cstdlib>
#include <optional>

using namespace saverkit;

namespace {

// The daemon of this session's display: 0 when none runs, -1 when one runs with no PID known;
// nothing when there is no display.
std::optional<pid_t> sessionDaemon()
{
    // Asked first, since a Wayland session usually has DISPLAY set as well, for Xwayland.
    if (inWaylandSession())
        return runningWaylandDaemon(waylandSocketPath());
    const char* name = std::getenv("DISPLAY");
    // XOpenDisplay(nullptr) reads DISPLAY itself; the check skips the attempt when the variable is
    // unset or empty. The connection serves this one question and is closed again below.
    Display* display = name && *name ? XOpenDisplay(nullptr) : nullptr;
    if (!display)
        return std::nullopt;
    const pid_t pid = runningDaemon(display);
    XCloseDisplay(display);
    return pid;
}

}  // namespace

DaemonOptions::DaemonOptions(QWidget* parent) : QGroupBox("When the desktop is idle", parent)
{
    startAfter_ = new DelayBox("startAfter", 1, int(maxIdleDelay));
    blankAfter_ = new DelayBox("blankAfter", 0, int(maxDelay));
    blankAfter_->setSpecialValueText("Never");
    // -1 is never and 0 is at once, so this box needs a word for two values: the special text
    // covers the minimum and setWordFor the 0.
    lockAfter_ = new DelayBox("lockAfter", -1, int(maxDelay));
    lockAfter_->setSpecialValueText("Never");
    lockAfter_->setWordFor(0, "At once");
    lockCommand_ = new QLineEdit;
    lockCommand_->setObjectName("lockCommand");
    lockCommand_->setPlaceholderText("for example: loginctl lock-session");
    lockProblem_ = new QLabel;
    lockProblem_->setObjectName("lockProblem");
    lockProblem_->setWordWrap(true);
    lockProblem_->setStyleSheet("color: palette(highlight)");
    lockProblem_->hide();
    daemonState_ = new QLabel;
    daemonState_->setObjectName("daemonState");
    daemonState_->setWordWrap(true);
    // Room for the longest state at the window's smallest width: a layout does not grow a
    // window for text that wraps, so the lines are asked for up front.
    daemonState_->setMinimumHeight(3 * daemonState_->fontMetrics().lineSpacing());
    lockProblem_->setMinimumHeight(2 * lockProblem_->fontMetrics().lineSpacing());
    auto* form = new QFormLayout(this);
    // The delays keep their own width; only the command takes the room there is.
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->addRow("Start after", startAfter_);
    form->addRow("Blank after", blankAfter_);
    form->addRow("Lock after", lockAfter_);
    form->addRow("Lock command", lockCommand_);
    form->addRow("", lockProblem_);
    form->addRow(daemonState_);
    // The fields are filled before any signal is connected, so opening the form does not count as
    // an edit.
    stored_ = watcher_.settings();
    startAfter_->setValue(stored_.idleDelay);
    blankAfter_->setValue(stored_.blankDelay);
    lockAfter_->setValue(stored_.lockDelay);
    lockCommand_->setText(QString::fromStdString(stored_.lockCommand));
    showLockProblem();
    showDaemonState();

    // valueChanged also fires when code sets a value, which is why showStored() blocks the boxes'
    // signals while it updates them.
    for (DelayBox* box : {startAfter_, blankAfter_, lockAfter_})
        connect(box, &QSpinBox::valueChanged, this, [this] {
            showLockProblem();
            emit edited();
        });
    // Unlike textChanged, textEdited fires only for the person's typing, so setText in
    // showStored() needs no blocker.
    connect(lockCommand_, &QLineEdit::textEdited, this, [this] {
        showLockProblem();
        emit edited();
    });
    connect(&watcher_, &HostSettingsWatcher::changed, this, &DaemonOptions::showStored);
}

HostSettings DaemonOptions::formSettings(const std::string& module) const
{
    // Starting from the stored settings carries over any setting that has no field here, so it
    // never shows up as a difference.
    HostSettings settings = stored_;
    settings.idleDelay = startAfter_->value();
    settings.blankDelay = blankAfter_->value();
    settings.lockDelay = lockAfter_->value();
    settings.lockCommand = lockCommand_->text().toStdString();
    settings.module = module;
    return settings;
}

void DaemonOptions::showStored(const HostSettings& settings)
{
    const HostSettings before = stored_;
    // A field equal to the old stored value counts as unedited. If the store goes from 600 to 300,
    // a box at 600 moves to 300, while a box at 900 keeps what the person chose.
    const auto follow = [&](DelayBox* box, int was, int now) {
        if (box->value() == was)
            box->setValue(now);
    };
    QSignalBlocker blockStart(startAfter_), blockBlank(blankAfter_), blockLock(lockAfter_);
    follow(startAfter_, before.idleDelay, settings.idleDelay);
    follow(blankAfter_, before.blankDelay, settings.blankDelay);
    follow(lockAfter_, before.lockDelay, settings.lockDelay);
    if (lockCommand_->text().toStdString() == before.lockCommand)
        lockCommand_->setText(QString::fromStdString(settings.lockCommand));
    // Replaced before the check and the signal below: showLockProblem() builds on stored_, and a
    // receiver that calls module() gets the new module. The check is called by hand because the
    // boxes' signals are blocked.
    stored_ = settings;
    showLockProblem();
    if (settings.module != before.module)
        emit storedModuleChanged(before.module);
}

bool DaemonOptions::hasChanges(const std::string& module) const
{
    // Values are compared, not keystrokes: a field changed and then put back is no change.
    return !(formSettings(module) == stored_);
}

bool DaemonOptions::showLockProblem()
{
    // The form has no field for the module, so the stored one fills that place.
    const std::string problem = lockSettingsProblem(formSettings(stored_.module), false);
    lockProblem_->setText(QString::fromStdString(problem));
    lockProblem_->setVisible(!problem.empty());
    return problem.empty();
}

bool DaemonOptions::save(const std::string& module)
{
    if (!showLockProblem())
        return false;
    const HostSettings form = formSettings(module);
    ScreenSaverDefaults& store = *ScreenSaverDefaults::defaultsForModuleWithName(hostStoreName);
    // Takes in what was written elsewhere before this form's keys go on top. Only keys whose text
    // differs from stored_ are set: with just the idle delay changed from 600 to 300, a single key
    // is written.
    store.reload();
    for (const char* key : hostSettingKeys)
        if (hostSettingText(form, key) != hostSettingText(stored_, key))
            store.setObject(hostSettingText(form, key), key);
    // On failure stored_ is left alone, so hasChanges() still reports the edits and the save can
    // be tried again.
    if (!store.synchronize()) {
        daemonState_->setText(QString::fromStdString("Could not save " + store.filePath() + "."));
        return false;
    }
    std::vector<std::string> problems;
    // Read back from the store rather than copied from the form, so later comparisons start from
    // what is really stored, including keys changed elsewhere.
    stored_ = readHostSettings(store, problems);
    showDaemonState();
    return true;
}

void DaemonOptions::showDaemonState()
{
    // A snapshot taken on each call; nothing here follows a daemon that starts or stops later, so
    // the line changes only when this is called again.
    const std::optional<pid_t> daemon = sessionDaemon();
    if (!daemon) {
        daemonState_->setText("No display here: the daemon starts savers on a Wayland or X11 display.");
        return;
    }
    const pid_t pid = *daemon;
    if (pid == 0)
        daemonState_->setText("No saverhost daemon runs on this display; start it with "
                              "\"systemctl --user enable --now saverhost\" or \"saverhost daemon\".");
    else if (pid < 0)
        daemonState_->setText("A saverhost daemon runs on this display and follows these settings.");
    else
        daemonState_->setText(
            QString("A saverhost daemon runs on this display (PID %1) and follows these settings.").arg(pid));
}
