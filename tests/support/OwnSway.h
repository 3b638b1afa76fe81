#pragma once

#include "Process.h"
#include "TempDir.h"

#include <memory>
#include <string>

// A headless sway of the test's own (wlroots' headless back end and pixman renderer, one output
// of `width` x `height`, a white background, a config of its own) in a private runtime folder.
// sway refuses to run as root, so under root it runs as nobody; root's clients may still use
// its socket. Stopped when this goes.
class OwnSway {
public:
    OwnSway(int width, int height);
    ~OwnSway();
    OwnSway(const OwnSway&) = delete;
    OwnSway& operator=(const OwnSway&) = delete;

    // The socket's absolute path, for WAYLAND_DISPLAY; empty when sway did not start.
    const std::string& socket() const { return socket_; }
    // Why sway did not start, or what it said.
    std::string log();
    // The output as sway shows it now, a PNG file's bytes (grim); empty when that failed.
    std::string screenshotPng() const;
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
