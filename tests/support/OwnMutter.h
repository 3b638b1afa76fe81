#pragma once

#include "Process.h"
#include "TempDir.h"

#include <QImage>

#include <memory>
#include <string>

// A headless mutter of the test's own (--headless --wayland --no-x11, one virtual monitor of
// `width` x `height`) on the session bus at `busAddress`, where it offers its IdleMonitor,
// RemoteDesktop and ScreenCast interfaces, in a private runtime folder, with a white full-screen
// window as its desktop. Input through a RemoteDesktop session; pixels through a ScreenCast
// stream of the monitor, recorded all along from a PipeWire (with WirePlumber) of its own. Stopped when this
// goes.
class OwnMutter {
public:
    OwnMutter(int width, int height, const std::string& busAddress);
    ~OwnMutter();
    OwnMutter(const OwnMutter&) = delete;
    OwnMutter& operator=(const OwnMutter&) = delete;

    // The socket's absolute path, for WAYLAND_DISPLAY; empty when mutter or its stream did not
    // start.
    const std::string& socket() const { return socket_; }
    static constexpr const char* idleSource = "GNOME's org.gnome.Mutter.IdleMonitor";
    std::string log();
    // The monitor as mutter shows it now; null when that failed.
    QImage screenshot() const;
    void pressKey() const;
    void stop();

private:
    std::vector<std::string> environment() const;

    std::string busAddress_;
    TempDir home_;
    std::string runtime_;
    std::string socket_;
    std::string node_;  // the ScreenCast stream's PipeWire node
    std::unique_ptr<ChildProcess> pipewire_, wireplumber_, mutter_, cast_, recorder_, desktop_;
    ProcessResult result_;
};
