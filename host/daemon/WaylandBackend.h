#pragma once

#include "DisplayBackend.h"
#include "WaylandConnection.h"
#include "WaylandCover.h"
#include "WaylandIdleSource.h"
#include "WaylandOutputPower.h"
#include "WaylandSessionClaim.h"

#include <memory>

// The display family of a Wayland compositor: idleness from its idle protocol or GNOME's idle
// monitor, the cover as black full-screen surfaces of the daemon's own connection, output
// power where KDE's protocol offers it, and the display claimed against a second daemon. The
// compositor decides the stacking and the keyboard's focus, and offers clients no grab: the
// saver child's surfaces, mapped after the cover, come above it, and the full-screen surface on
// top (the saver's, else the cover) gets the keys that end it, so that they reach no
// application.
class WaylandBackend : public DisplayBackend {
    Q_OBJECT
public:
    explicit WaylandBackend(bool replace);
    ~WaylandBackend() override;

    std::string description() const override;
    void setIdleDelay(int seconds, int noticeMs) override;
    void forceActive() override;
    void resetIdle() override;
    unsigned long idleMilliseconds() const override;
    std::optional<unsigned long> idleAtStart() const override;
    std::string foreignIdleTimeout() override;
    void showCover() override;
    void hideCover() override;
    void raiseCover() override;
    void letThrough(pid_t saverChild) override;
    void holdInput() override;
    void releaseInput() override;
    bool keyboardHeldByAnother() override;
    void powerOff() override;
    void powerOn() override;
    QProcessEnvironment saverEnvironment() const override;

private:
    void end(const std::string& why);

    WaylandConnection connection_;
    WaylandSessionClaim claim_;
    std::unique_ptr<WaylandIdleSource> idle_;
    WaylandCover cover_;
    WaylandOutputPower power_;
    pid_t saverChild_ = 0;
};
