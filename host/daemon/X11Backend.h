#pragma once

#include "BlackCover.h"
#include "DisplayBackend.h"
#include "DisplayClaim.h"
#include "IdleMonitor.h"
#include "InputGrab.h"
#include "MonitorPower.h"
#include "XConnection.h"

// The display family of an X server: idleness from MIT-SCREEN-SAVER, the cover as
// override-redirect windows, core grabs for the input, DPMS for the monitors, and the display
// claimed against a second daemon.
class X11Backend : public DisplayBackend {
    Q_OBJECT
public:
    explicit X11Backend(bool replace);
    ~X11Backend() override;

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
    XConnection connection_;
    DisplayClaim claim_;
    IdleMonitor idle_;
    BlackCover cover_;
    InputGrab grab_;
    MonitorPower power_;
};
