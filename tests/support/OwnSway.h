#pragma once

#include "Process.h"
#include "TempDir.h"

#include <QImage>

#include <memory>
#include <string>

// A headless sway of the test's own (wlroots' headless back end and pixman renderer, one output
// of `width` x `height`, a white background, a config of its own) in a private runtime folder.
// sway refuses to run as root, so under root it runs as nobody; root's clients may still use
// its socket. Stopped when this goes.
class OwnSway {
public:
    // sway needs no session bus: `busAddress` is not used.
    OwnSway(int width, int height, const std::string& busAddress);
    ~OwnSway();
    OwnSway(const OwnSway&) = delete;
    OwnSway& operator=(const OwnSway&) = delete;

    // The socket's absolute path, for WAYLAND_DISPLAY; empty when sway did not start.
    const std::string& socket() const { return socket_; }
    // The idle protocol that the daemon finds first here.
    static constexpr const char* idleSource = "org_kde_kwin_idle";
    // Why sway did not start, or what it said.
    std::string log();
    // The output as sway shows it now (grim); null when that failed.
    QImage screenshot() const;
    // Presses and releases a key (wtype), which sway passes to the focused surface.
    void pressKey() const;
    // Runs swaymsg with these words; its output.
    ProcessResult swaymsg(const std::string& words) const;
    // Ends sway now, as when the session ends.
    void stop();

private:
    TempDir home_{TempDir::readableByAll};
    std::string runtime_;
    std::string socket_;
    std::string ipc_;
    std::unique_ptr<ChildProcess> sway_;
    ProcessResult result_;
};
