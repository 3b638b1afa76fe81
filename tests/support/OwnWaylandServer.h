#pragma once

#include "Process.h"
#include "TempDir.h"

#include <memory>
#include <string>

// A headless weston of the test's own (pixman renderer, one output of `width` x `height`) in a
// private runtime folder, started with --debug so that weston-screenshooter may read its
// output back. Stopped when this goes.
class OwnWaylandServer {
public:
    OwnWaylandServer(int width, int height);
    ~OwnWaylandServer();
    OwnWaylandServer(const OwnWaylandServer&) = delete;
    OwnWaylandServer& operator=(const OwnWaylandServer&) = delete;

    // The socket's absolute path, for WAYLAND_DISPLAY; empty when weston did not start.
    const std::string& socket() const { return socket_; }
    // weston's log, for failure messages.
    std::string log() const { return readFile(runtime_.file("weston.log")); }
    // The output as weston shows it now, a PNG file's bytes; empty when the screenshot failed.
    std::string screenshotPng() const;

private:
    TempDir runtime_;
    TempDir shots_;
    std::string socket_;
    std::unique_ptr<ChildProcess> weston_;
};
