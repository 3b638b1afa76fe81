#pragma once

#include "HostSettings.h"

#include <QFileSystemWatcher>
#include <QObject>

#include <map>
#include <string>

namespace saverkit {
class ScreenSaverDefaults;
}

// Follows "saverhost.ini" while the daemon runs: the system tells of changes to the settings
// folder and the file (no polling), and a changed file is read again at once. Each problem
// with a value is logged once while it lasts, not at every change.
class HostSettingsWatcher : public QObject {
    Q_OBJECT
public:
    HostSettingsWatcher();

    const HostSettings& settings() const { return settings_; }

signals:
    void changed(const HostSettings& settings);

private:
    void reread();
    HostSettings readSaying(const saverkit::ScreenSaverDefaults& store);
    void watch();

    QFileSystemWatcher watcher_;
    HostSettings settings_;
    std::string stamp_;
    std::map<std::string, std::string> problemsSaid_;  // by key: the problem said of its value
};
