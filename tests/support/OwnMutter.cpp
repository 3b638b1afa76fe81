/*
 * Brings up a private desktop in a fixed order: PipeWire, WirePlumber, mutter, a screencast of its
 * monitor, a recorder that turns the cast into PNG files, and last a white window. A wait that
 * fails ends the constructor early, so socket_ stays empty and the caller can tell. Screenshots
 * are read from the recorder's files, not asked of mutter, while key presses go through a script
 * on the session bus. Stopping runs through the programs in reverse order and keeps only mutter's
 * result, for the log.
 */
#include "OwnMutter.h"

#include "EndsWithTheTest.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace {

const char* const socketName = "wayland-mutter";

// Tests the condition before the clock, so it is tried at least once. A slow condition can overrun
// the limit, because the clock is read only between tries.
template<typename Condition> bool within(std::chrono::seconds limit, Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Does nothing when the process was never started or has already been ended, and then leaves
// `result` alone, so a second stop keeps the first one's log. A program that ignores the signal
// for 10 seconds is killed by finish.
void end(std::unique_ptr<ChildProcess>& process, int signal, ProcessResult* result = nullptr)
{
    if (!process)
        return;
    process->signal(signal);
    const ProcessResult ended = process->finish(10000);
    if (result)
        *result = ended;
    process.reset();
}

}  // namespace

OwnMutter::OwnMutter(int width, int height, const std::string& busAddress)
    : busAddress_(busAddress), runtime_(home_.file("runtime"))
{
    std::filesystem::create_directories(runtime_);
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    pipewire_ = std::make_unique<ChildProcess>(endingWithTheTest({PIPEWIRE_PROGRAM}), environment());
    // PipeWire's socket has to exist before WirePlumber and mutter start, since both connect to
    // it.
    if (!within(std::chrono::seconds(20), [&] { return std::filesystem::exists(runtime_ + "/pipewire-0"); }))
        return;
    wireplumber_ = std::make_unique<ChildProcess>(endingWithTheTest({WIREPLUMBER_PROGRAM}), environment());
    mutter_ = std::make_unique<ChildProcess>(
        endingWithTheTest({MUTTER_PROGRAM, "--headless", "--wayland", "--no-x11", "--wayland-display", socketName,
                           "--virtual-monitor", std::to_string(width) + "x" + std::to_string(height)}),
        environment());
    const std::string path = runtime_ + "/" + socketName;
    // The idle monitor is on the bus once mutter is ready for clients.
    const bool ready = within(std::chrono::seconds(30), [&] {
        // A mutter that has died ends the wait at once instead of using up the 30 seconds, which
        // is why running is asked again afterwards. The file test comes first because the bus
        // query costs a shell and a gdbus each time.
        return !mutter_->running()
            || (std::filesystem::exists(path)
                && runShell("DBUS_SESSION_BUS_ADDRESS=" + shellQuoted(busAddress)
                            + " gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
                              "--method org.freedesktop.DBus.NameHasOwner org.gnome.Mutter.IdleMonitor")
                        .out
                    == "(true,)\n");
    });
    if (!ready || !mutter_->running())
        return;
    const std::string nodeFile = home_.file("node");
    cast_ = std::make_unique<ChildProcess>(endingWithTheTest({SAVER_PYTHON3, MUTTER_SCREENCAST_SCRIPT, nodeFile}),
                                           environment());
    if (!within(std::chrono::seconds(20), [&] { return std::filesystem::exists(nodeFile); }))
        return;
    node_ = readFile(nodeFile);
    node_.pop_back();
    // Read all along: the stream sends a frame when the picture changes, and a reader that
    // comes later to a picture that stays may get none.
    recorder_ = std::make_unique<ChildProcess>(
        endingWithTheTest({GST_LAUNCH_1_0_PROGRAM, "-q", "pipewiresrc", "path=" + node_, "!", "videoconvert", "!",
                           "pngenc", "!", "multifilesink", "location=" + home_.file("frame-%09d.png"), "max-files=4"}),
        environment());
    // Set only after the cast has named its node and the recorder runs, so a socket that is not
    // empty also means that screenshots have a source.
    socket_ = path;
    std::vector<std::string> desktop = environment();
    desktop.push_back("WAYLAND_DISPLAY=" + socket_);
    desktop.push_back("QT_QPA_PLATFORM=wayland");
    desktop_ = std::make_unique<ChildProcess>(endingWithTheTest({WHITE_DESKTOP_PROGRAM}), desktop);
}

OwnMutter::~OwnMutter()
{
    stop();
}

std::vector<std::string> OwnMutter::environment() const
{
    return {"PATH=/usr/bin:/bin", "HOME=" + home_.str(), "XDG_RUNTIME_DIR=" + runtime_,
            "XDG_CONFIG_HOME=" + home_.file("config"), "DBUS_SESSION_BUS_ADDRESS=" + busAddress_};
}

std::string OwnMutter::log()
{
    // mutter's stderr reaches result_ only through stop. While mutter still runs this therefore
    // returns an empty text; once it has died, the other programs are ended too.
    if (mutter_ && !mutter_->running())
        stop();
    return result_.err;
}

void OwnMutter::stop()
{
    end(desktop_, SIGKILL);
    end(recorder_, SIGKILL);
    end(cast_, SIGKILL);
    end(mutter_, SIGTERM, &result_);
    end(wireplumber_, SIGTERM);
    end(pipewire_, SIGTERM);
}

QImage OwnMutter::screenshot() const
{
    if (!recorder_ || !mutter_)
        return {};
    // The newest frame that is whole: the last one may be half written.
    std::vector<std::string> frames;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(home_.path(), error))
        if (entry.path().filename().string().rfind("frame-", 0) == 0)
            frames.push_back(entry.path().string());
    // Sorts in descending order. The names have nine digits padded with zeros, so frame-000000012
    // comes before frame-000000009, newest first.
    std::sort(frames.rbegin(), frames.rend());
    for (const std::string& frame : frames) {
        const QImage picture(QString::fromStdString(frame));
        // A PNG that cannot be decoded loads as a null image, and the next older frame is tried;
        // the recorder keeps up to four.
        if (!picture.isNull())
            return picture.convertToFormat(QImage::Format_RGB32);
    }
    return {};
}

void OwnMutter::pressKey() const
{
    runShell("DBUS_SESSION_BUS_ADDRESS=" + shellQuoted(busAddress_) + " " SAVER_PYTHON3 " "
             + shellQuoted(MUTTER_KEY_SCRIPT));
}
