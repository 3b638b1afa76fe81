/*
 * Starts sway on a config written for it and waits until both of its sockets show up in the
 * private runtime folder, one for Wayland clients and one for swaymsg. Both paths are stored
 * together or not at all. The other methods then work from outside, running grim, wtype and
 * swaymsg against those sockets through a shell. sway's stderr can be had only after the process
 * is finished, so log gives nothing while sway runs.
 */
#include "OwnSway.h"

#include "EndsWithTheTest.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

// Serves as user and group id for the folder, and has to agree with the 65534 in the setpriv words
// below.
constexpr uid_t nobody = 65534;

}  // namespace

OwnSway::OwnSway(int width, int height, const std::string&) : runtime_(home_.file("runtime"))
{
    std::filesystem::create_directory(runtime_);
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    const bool root = geteuid() == 0;
    // sway creates its sockets in this folder, and the mode just set shuts out everyone but the
    // owner, so under root the folder must belong to the user that sway will run as.
    if (root && chown(runtime_.c_str(), nobody, nobody) != 0)
        return;
    // `bg` starts swaybg: a white desktop, so that the saver's black shows as a change.
    writeFile(home_.file("config"),
              "output * resolution " + std::to_string(width) + "x" + std::to_string(height)
                  + " bg #ffffff solid_color\n"
                    "seat * hide_cursor 0\n");
    std::vector<std::string> words;
    if (root)
        words = {SETPRIV_PROGRAM, "--reuid=65534", "--regid=65534", "--clear-groups", SWAY_PROGRAM};
    else
        words = {SWAY_PROGRAM};
    words.insert(words.end(), {"-c", home_.file("config")});
    // This environment is complete, not an addition: no display variable of the surrounding
    // session can reach sway and make it open a window there.
    sway_ = std::make_unique<ChildProcess>(
        endingWithTheTest(words),
        std::vector<std::string>{"PATH=/usr/bin:/bin", "HOME=" + home_.str(), "XDG_RUNTIME_DIR=" + runtime_,
                                 "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Stops waiting as soon as sway exits, or after 30 seconds; socket_ and ipc_ are then still
    // empty.
    while (std::chrono::steady_clock::now() < deadline && sway_->running()) {
        std::string wayland, ipc;
        for (const auto& entry : std::filesystem::directory_iterator(runtime_)) {
            const std::string name = entry.path().filename().string();
            // Beside a socket such as wayland-1 lies its lock file wayland-1.lock, which has the
            // same prefix and must not be taken for it.
            if (name.rfind("wayland-", 0) == 0 && entry.path().extension() != ".lock")
                wayland = entry.path().string();
            if (name.rfind("sway-ipc.", 0) == 0)
                ipc = entry.path().string();
        }
        if (!wayland.empty() && !ipc.empty()) {
            socket_ = wayland;
            ipc_ = ipc;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

OwnSway::~OwnSway()
{
    stop();
}

std::string OwnSway::log()
{
    if (sway_ && !sway_->running())
        stop();
    return result_.err;
}

void OwnSway::stop()
{
    // A second call, such as the destructor's after an explicit stop, must not replace the result
    // that was kept.
    if (!sway_)
        return;
    sway_->signal(SIGTERM);
    result_ = sway_->finish(10000);
    sway_.reset();
}

QImage OwnSway::screenshot() const
{
    if (socket_.empty())
        return {};
    const ProcessResult shot = runShell("WAYLAND_DISPLAY=" + shellQuoted(socket_) + " " GRIM_PROGRAM " - 2>/dev/null");
    if (shot.status != 0)
        return {};
    return QImage::fromData(reinterpret_cast<const uchar*>(shot.out.data()), int(shot.out.size()), "PNG")
        .convertToFormat(QImage::Format_RGB32);
}

void OwnSway::pressKey() const
{
    // A new virtual keyboard's first key is lost: a throwaway one goes first.
    runShell("WAYLAND_DISPLAY=" + shellQuoted(socket_) + " " WTYPE_PROGRAM " -k Shift_L -s 100 -k Escape");
}

ProcessResult OwnSway::swaymsg(const std::string& words) const
{
    return runShell(SWAYMSG_PROGRAM " -s " + shellQuoted(ipc_) + " " + words);
}
