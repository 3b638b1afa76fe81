#include "DaemonOptions.h"

#include "daemon/DisplayClaim.h"
#include "daemon/HostSettings.h"
#include "daemon/WaylandSessionClaim.h"
#include <saverkit/ScreenSaverDefaults.h>

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <X11/Xlib.h>

#include <cstdlib>
#include <optional>

using namespace saverkit;

namespace {

// Whole minutes for a delay in seconds, rounded up, so that a short delay never shows as 0.
int minutesOf(int seconds)
{
    return (seconds + 59) / 60;
}

QSpinBox* minutesBox(const char* name, int minimum, int maximum, const char* never)
{
    auto* box = new QSpinBox;
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    box->setSuffix(" min");
    if (never)
        box->setSpecialValueText(never);
    return box;
}

ScreenSaverDefaults& hostStore()
{
    return *ScreenSaverDefaults::defaultsForModuleWithName(hostStoreName);
}

// The daemon of this session's display: 0 when none runs, -1 when one runs with no PID known;
// nothing when there is no display.
std::optional<pid_t> sessionDaemon()
{
    if (inWaylandSession())
        return runningWaylandDaemon(waylandSocketPath());
    const char* name = std::getenv("DISPLAY");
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
    startAfter_ = minutesBox("startAfter", 1, int(maxIdleDelay / 60), nullptr);
    blankAfter_ = minutesBox("blankAfter", 0, int(maxDelay / 60), "Never");
    lockAfter_ = minutesBox("lockAfter", -1, int(maxDelay / 60), "Never");
    lockCommand_ = new QLineEdit;
    lockCommand_->setObjectName("lockCommand");
    lockCommand_->setPlaceholderText("for example: loginctl lock-session");
    daemonState_ = new QLabel;
    daemonState_->setObjectName("daemonState");
    daemonState_->setWordWrap(true);
    auto* form = new QFormLayout(this);
    form->addRow("Start after", startAfter_);
    form->addRow("Blank after", blankAfter_);
    form->addRow("Lock after", lockAfter_);
    form->addRow("Lock command", lockCommand_);
    form->addRow(daemonState_);
    load();
    showDaemonState();
}

void DaemonOptions::load()
{
    std::vector<std::string> problems;
    ScreenSaverDefaults& store = hostStore();
    store.reload();
    const HostSettings settings = readHostSettings(store, problems);
    module_ = settings.module;
    loadedStart_ = minutesOf(settings.idleDelay);
    loadedBlank_ = minutesOf(settings.blankDelay);
    loadedLock_ = settings.lockDelay < 0 ? -1 : minutesOf(settings.lockDelay);
    startAfter_->setValue(loadedStart_);
    blankAfter_->setValue(loadedBlank_);
    lockAfter_->setValue(loadedLock_);
    lockCommand_->setText(QString::fromStdString(settings.lockCommand));
}

bool DaemonOptions::save(const std::string& module)
{
    ScreenSaverDefaults& store = hostStore();
    store.reload();
    const auto writeDelay = [&](const char* key, QSpinBox* box, int& loaded, int seconds) {
        if (box->value() == loaded && store.hasKey(key))
            return;
        store.setInteger(seconds, key);
        loaded = box->value();
    };
    writeDelay("idleDelay", startAfter_, loadedStart_, startAfter_->value() * 60);
    writeDelay("blankDelay", blankAfter_, loadedBlank_, blankAfter_->value() * 60);
    writeDelay("lockDelay", lockAfter_, loadedLock_, lockAfter_->value() < 0 ? -1 : lockAfter_->value() * 60);
    store.setObject(lockCommand_->text().toStdString(), "lockCommand");
    store.setObject(module, "module");
    if (!store.synchronize()) {
        daemonState_->setText(QString::fromStdString("Could not save " + store.filePath() + "."));
        return false;
    }
    module_ = module;
    showDaemonState();
    return true;
}

void DaemonOptions::showDaemonState()
{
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
