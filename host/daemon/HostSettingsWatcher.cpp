#include "HostSettingsWatcher.h"

#include <saverkit/Log.h>
#include <saverkit/ScreenSaverDefaults.h>
#include <saverkit/host/HostServices.h>

#include <QDir>

#include <algorithm>

#include <sys/stat.h>

using namespace saverkit;

namespace {

// What tells one version of the file from the next, without reading it.
std::string fileStamp(const std::string& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return "absent";
    // A rename brings a new inode, a rewrite in place a new time or size. The mode counts because
    // a chmod can make the file readable without touching its modification time.
    return std::to_string(status.st_ino) + ":" + std::to_string(status.st_size) + ":"
        + std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec) + ":"
        + std::to_string(status.st_mode);
}

}  // namespace

HostSettingsWatcher::HostSettingsWatcher()
{
    ScreenSaverDefaults& store = *ScreenSaverDefaults::defaultsForModuleWithName(hostStoreName);
    const QString folder = QString::fromStdString(HostServices::configDirectory());
    if (!QDir().mkpath(folder))
        logMessage("cannot make the settings folder %s; changes to saverhost.ini are not followed",
                   folder.toLocal8Bit().constData());
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &HostSettingsWatcher::reread);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &HostSettingsWatcher::reread);
    stamp_ = fileStamp(store.filePath());
    // The store may have been read before, by another reader in this process.
    store.reload();
    settings_ = readSaying(store);
    watch();
}

HostSettings HostSettingsWatcher::readSaying(const ScreenSaverDefaults& store)
{
    std::vector<std::string> problems;
    HostSettings settings = readHostSettings(store, problems);
    // One problem at most is kept per key, so memory stays flat however many values come and
    // go. It is forgotten once the key holds a good value, and said again should it come back;
    // a key missing from the file (a writer caught halfway) keeps what was said of it.
    for (const char* key : hostSettingKeys) {
        const std::string prefix = std::string(key) + " ";
        const auto problem = std::find_if(problems.begin(), problems.end(),
                                          [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
        if (problem == problems.end()) {
            if (store.hasKey(key))
                problemsSaid_.erase(key);
            continue;
        }
        std::string& said = problemsSaid_[key];
        if (said != *problem)
            logMessage("saverhost.ini: %s", problem->c_str());
        said = *problem;
    }
    return settings;
}

void HostSettingsWatcher::watch()
{
    ScreenSaverDefaults& store = *ScreenSaverDefaults::defaultsForModuleWithName(hostStoreName);
    const QString folder = QString::fromStdString(HostServices::configDirectory());
    const QString file = QString::fromStdString(store.filePath());
    // The folder's watch notices the file being created, removed or replaced; the file's own watch
    // notices writes in place.
    if (!watcher_.directories().contains(folder) && QDir(folder).exists())
        watcher_.addPath(folder);
    // A file replaced by a rename is a new file: watch the one there now.
    if (!watcher_.files().isEmpty())
        watcher_.removePaths(watcher_.files());
    if (QFileInfo(file).isFile())
        watcher_.addPath(file);
}

void HostSettingsWatcher::reread()
{
    ScreenSaverDefaults& store = *ScreenSaverDefaults::defaultsForModuleWithName(hostStoreName);
    // Watch first, then take the stamp: a write that comes after the stamp raises a signal of its
    // own.
    watch();
    const std::string stamp = fileStamp(store.filePath());
    // Changes to other files in the folder arrive here as well, and one save can raise several
    // signals.
    if (stamp == stamp_)
        return;
    stamp_ = stamp;
    store.reload();
    const HostSettings settings = readSaying(store);
    // An edit from "600" to " 600 " changes the stamp but no setting.
    if (settings == settings_)
        return;
    settings_ = settings;
    emit changed(settings_);
}
