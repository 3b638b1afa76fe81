#pragma once

#include "Process.h"
#include "TempDir.h"

#include <QImage>

#include <memory>
#include <string>

// A KWin of the test's own (kwin_wayland --virtual, one output of `width` x `height`) on the
// session bus at `busAddress`, in a private runtime folder, with a white full-screen window as
// its desktop and org.freedesktop.ScreenSaver owned as Plasma's screen locker owns it (KWin
// takes that service's active state for a locked screen, and then refuses screenshots). The packaged binary carries a
// file capability that a container may not grant, so a copy without it runs. Input through KWin's fake-input protocol,
// pixels through its ScreenShot2 interface, which KWin grants to the program that a desktop file of its data folder
// names. Stopped when this goes.
class OwnKWin {
public:
    // `outputs` side by side, Virtual-0, Virtual-1...
    OwnKWin(int width, int height, const std::string& busAddress, int outputs = 1);
    ~OwnKWin();
    OwnKWin(const OwnKWin&) = delete;
    OwnKWin& operator=(const OwnKWin&) = delete;

    // The socket's absolute path, for WAYLAND_DISPLAY; empty when KWin did not start.
    const std::string& socket() const { return socket_; }
    // The idle protocol that the daemon finds first here.
    static constexpr const char* idleSource = "ext_idle_notifier_v1";
    std::string log();
    // The output as KWin shows it now; null when that failed.
    QImage screenshot() const;
    void pressKey() const;
    // Switches an output off as the display settings do (kscreen-doctor): its wl_output goes.
    bool disableOutput(const std::string& name) const;
    void stop();

private:
    bool waitForName() const;

    int width_, height_;  // of all outputs together
    std::string busAddress_;
    TempDir home_;
    std::string socket_;
    std::unique_ptr<ChildProcess> kwin_, desktop_, locker_;
    ProcessResult result_;
};
