#pragma once

#include "Process.h"
#include "TempDir.h"

#include <QImage>

#include <memory>
#include <string>

// A headless mutter of the test's own (--headless --wayland --no-x11, one virtual monitor of
// `width` x `height`) on the session bus at `busAddress`, where it offers its IdleMonitor and
// RemoteDesktop interfaces, in a private runtime folder. Input through a RemoteDesktop session.
// Mutter alone has no way to read its output back without a PipeWire stream, so it reads none.
// Stopped when this goes.
class OwnMutter {
public:
    OwnMutter(int width, int height, const std::string& busAddress);
    ~OwnMutter();
    OwnMutter(const OwnMutter&) = delete;
    OwnMutter& operator=(const OwnMutter&) = delete;

    const std::string& socket() const { return socket_; }
    static constexpr const char* idleSource = "GNOME's org.gnome.Mutter.IdleMonitor";
    static constexpr bool readsPixels = false;
    std::string log();
    QImage screenshot() const { return {}; }
    void pressKey() const;
    void stop();

private:
    std::string busAddress_;
    TempDir home_;
    std::string socket_;
    std::unique_ptr<ChildProcess> mutter_;
    ProcessResult result_;
};
