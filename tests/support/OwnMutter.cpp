#include "OwnMutter.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace {

const char* const socketName = "wayland-mutter";

}  // namespace

OwnMutter::OwnMutter(int width, int height, const std::string& busAddress) : busAddress_(busAddress)
{
    const std::string runtime = home_.file("runtime");
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    mutter_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{MUTTER_PROGRAM, "--headless", "--wayland", "--no-x11", "--wayland-display", socketName,
                                 "--virtual-monitor", std::to_string(width) + "x" + std::to_string(height)},
        std::vector<std::string>{"PATH=/usr/bin:/bin", "HOME=" + home_.str(), "XDG_RUNTIME_DIR=" + runtime,
                                 "XDG_CONFIG_HOME=" + home_.file("config"), "DBUS_SESSION_BUS_ADDRESS=" + busAddress});
    const std::string path = runtime + "/" + socketName;
    // The idle monitor is on the bus once mutter is ready for clients.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline && mutter_->running()) {
        if (std::filesystem::exists(path)
            && runShell("DBUS_SESSION_BUS_ADDRESS=" + shellQuoted(busAddress)
                        + " gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
                          "--method org.freedesktop.DBus.NameHasOwner org.gnome.Mutter.IdleMonitor")
                    .out
                == "(true,)\n") {
            socket_ = path;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

OwnMutter::~OwnMutter()
{
    stop();
}

std::string OwnMutter::log()
{
    if (mutter_ && !mutter_->running())
        stop();
    return result_.err;
}

void OwnMutter::stop()
{
    if (!mutter_)
        return;
    mutter_->signal(SIGTERM);
    result_ = mutter_->finish(10000);
    mutter_.reset();
}

void OwnMutter::pressKey() const
{
    runShell("DBUS_SESSION_BUS_ADDRESS=" + shellQuoted(busAddress_) + " " SAVER_PYTHON3 " "
             + shellQuoted(MUTTER_KEY_SCRIPT));
}
