/*
 * Builds up a chain of child processes, namely a holder of a bus name, a copy of KWin and a
 * desktop client, where KWin waits for the name to be owned and the client for KWin's socket to
 * exist. When a step fails the constructor returns early, and the empty socket_ is how callers
 * learn of it. Requests to the running compositor are short-lived shell commands that find it by
 * bus address or socket path. stop() takes the chain down in reverse and keeps KWin's result for
 * log().
 */
#include "OwnKWin.h"

#include "EndsWithTheTest.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace {

// A bare name: KWin creates the socket under XDG_RUNTIME_DIR, and the constructor joins the same
// two parts to get the absolute path.
const char* const socketName = "wayland-kwin";

// Owns the screen locker's name on the session bus and holds it until killed.
const char* const lockerName = R"(
from gi.repository import Gio, GLib
loop = GLib.MainLoop()
Gio.bus_own_name(Gio.BusType.SESSION, 'org.freedesktop.ScreenSaver', Gio.BusNameOwnerFlags.NONE, None, None,
                 lambda *_: loop.quit())
loop.run()
)";

}  // namespace

// width_ spans all outputs, so two of 800 give 1600, the size screenshot() passes on; KWin itself
// is told the width of a single output.
OwnKWin::OwnKWin(int width, int height, const std::string& busAddress, int outputs)
    : width_(width * outputs), height_(height), busAddress_(busAddress)
{
    const std::string runtime = home_.file("runtime");
    std::filesystem::create_directories(runtime);
    // The XDG base directory specification demands a runtime folder that only its owner can
    // access.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    std::filesystem::create_directories(home_.file("data/applications"));
    // KWin finds the desktop file by the name of the caller's executable.
    const std::filesystem::path python = std::filesystem::canonical(SAVER_PYTHON3);
    // The resolved path matters when SAVER_PYTHON3 is a symbolic link: one that leads to
    // python3.11 needs python3.11.desktop.
    writeFile(home_.file("data/applications/" + python.filename().string() + ".desktop"),
              "[Desktop Entry]\nType=Application\nName=saverhost test screenshot\nExec=" + python.string()
                  + "\nX-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n");
    locker_ = std::make_unique<ChildProcess>(endingWithTheTest({SAVER_PYTHON3, "-c", lockerName}),
                                             std::vector<std::string>{"DBUS_SESSION_BUS_ADDRESS=" + busAddress});
    // The name has to be owned before KWin starts. On failure kwin_ stays null and log() has
    // nothing to tell.
    if (!waitForName())
        return;
    const std::string kwin = home_.file("kwin_wayland");
    std::filesystem::copy_file(KWIN_PROGRAM, kwin);
    std::filesystem::permissions(kwin, std::filesystem::perms::owner_all);
    const std::vector<std::string> environment{"PATH=/usr/bin:/bin",
                                               "HOME=" + home_.str(),
                                               "XDG_RUNTIME_DIR=" + runtime,
                                               "XDG_DATA_HOME=" + home_.file("data"),
                                               "XDG_CONFIG_HOME=" + home_.file("config"),
                                               "DBUS_SESSION_BUS_ADDRESS=" + busAddress,
                                               "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1"};
    kwin_ = std::make_unique<ChildProcess>(
        endingWithTheTest({kwin, "--virtual", "--socket", socketName, "--width", std::to_string(width), "--height",
                           std::to_string(height), "--no-lockscreen", "--no-global-shortcuts", "--no-kactivities",
                           "--output-count", std::to_string(outputs)}),
        environment);
    const std::string path = runtime + "/" + socketName;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The socket file is the sign that KWin is up; a KWin that exits ends the wait before the 30
    // seconds are over.
    while (std::chrono::steady_clock::now() < deadline && kwin_->running() && !std::filesystem::exists(path))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The loop can end for three reasons, so both conditions are looked at again: a file left by a
    // dead KWin does not count.
    if (!kwin_->running() || !std::filesystem::exists(path))
        return;
    socket_ = path;
    // Nothing waits for this window, so a screenshot taken right after construction may not show
    // it yet.
    desktop_ = std::make_unique<ChildProcess>(endingWithTheTest({WHITE_DESKTOP_PROGRAM}),
                                              std::vector<std::string>{"WAYLAND_DISPLAY=" + socket_,
                                                                       "QT_QPA_PLATFORM=wayland",
                                                                       "XDG_RUNTIME_DIR=" + runtime});
}

// Runs before the members go, so the processes are stopped while home_ still holds their files.
// After an explicit stop() the pointers are null and nothing is left to do.
OwnKWin::~OwnKWin()
{
    stop();
}

// KWin's errors are collected only when it has ended, so this is empty while it runs. If KWin died
// by itself, stop() fetches them and also ends the desktop and the name's holder.
std::string OwnKWin::log()
{
    if (kwin_ && !kwin_->running())
        stop();
    return result_.err;
}

// Asks the bus instead of trusting that the process started. The holder's script quits when it
// loses the name or cannot get it, which ends the wait early.
bool OwnKWin::waitForName() const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline && locker_->running()) {
        const ProcessResult owner = runShell("DBUS_SESSION_BUS_ADDRESS=" + shellQuoted(busAddress_)
                                             + " gdbus call --session --dest org.freedesktop.DBus --object-path "
                                               "/org/freedesktop/DBus --method org.freedesktop.DBus.NameHasOwner "
                                               "org.freedesktop.ScreenSaver");
        if (owner.out == "(true,)\n")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The name's holder goes last, so that the name stays owned for as long as KWin runs. KWin gets
// SIGTERM and ten seconds because its output is kept; the results of the other two are dropped, so
// they are killed outright.
void OwnKWin::stop()
{
    if (desktop_) {
        desktop_->signal(SIGKILL);
        desktop_->finish(5000);
        desktop_.reset();
    }
    if (kwin_) {
        kwin_->signal(SIGTERM);
        result_ = kwin_->finish(10000);
        kwin_.reset();
    }
    if (locker_) {
        locker_->signal(SIGKILL);
        locker_->finish(5000);
        locker_.reset();
    }
}

QImage OwnKWin::screenshot() const
{
    if (socket_.empty())
        return {};
    const ProcessResult shot = runShell("DBUS_SESSION_BUS_ADDRESS=" + shellQuoted(busAddress_) + " " SAVER_PYTHON3 " "
                                        + shellQuoted(KWIN_SCREENSHOT_SCRIPT) + " " + std::to_string(width_) + " "
                                        + std::to_string(height_) + " 2>/dev/null");
    // The script's output is one text line with width, height, stride and format, then the raw
    // pixels.
    const std::size_t end = shot.out.find('\n');
    if (shot.status != 0 || end == std::string::npos)
        return {};
    int width = 0, height = 0, stride = 0, format = 0;
    // QImage does not check the size of the buffer it is given, so a short read must be caught
    // here: 600 rows with a stride of 3200 need 1920000 bytes after the newline.
    if (std::sscanf(shot.out.c_str(), "%d %d %d %d", &width, &height, &stride, &format) != 4
        || shot.out.size() - end - 1 < std::size_t(stride) * height)
        return {};
    return QImage(reinterpret_cast<const uchar*>(shot.out.data() + end + 1), width, height, stride,
                  QImage::Format(format))
        .convertToFormat(QImage::Format_RGB32);
}

bool OwnKWin::disableOutput(const std::string& name) const
{
    // The runtime folder is the socket's parent. For Virtual-1 the argument reads
    // output.Virtual-1.disable.
    return runShell("DBUS_SESSION_BUS_ADDRESS=" + shellQuoted(busAddress_)
                    + " XDG_RUNTIME_DIR=" + shellQuoted(std::filesystem::path(socket_).parent_path().string())
                    + " WAYLAND_DISPLAY=" + shellQuoted(socket_)
                    + " QT_QPA_PLATFORM=wayland " KSCREEN_DOCTOR_PROGRAM " output." + name + ".disable >/dev/null 2>&1")
               .status
        == 0;
}

void OwnKWin::pressKey() const
{
    runShell("WAYLAND_DISPLAY=" + shellQuoted(socket_) + " " + shellQuoted(FAKE_INPUT_KEY_PROGRAM));
}
