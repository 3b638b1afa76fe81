#pragma once

#include <QObject>

#include <vector>

class WaylandConnection;
struct org_kde_kwin_dpms_manager;

// Switches the outputs off through KDE's org_kde_kwin_dpms_manager, where the compositor
// offers it. (wlroots' zwlr_output_power_manager_v1 has no protocol file in Debian's
// packages.) Input switches them on again in the compositor; on() does it too.
class WaylandOutputPower {
public:
    explicit WaylandOutputPower(WaylandConnection& connection);
    ~WaylandOutputPower();
    WaylandOutputPower(const WaylandOutputPower&) = delete;
    WaylandOutputPower& operator=(const WaylandOutputPower&) = delete;

    bool available() const { return manager_ != nullptr; }
    void off();
    void on();

private:
    struct Output;

    WaylandConnection& connection_;
    org_kde_kwin_dpms_manager* manager_ = nullptr;
    std::vector<Output> switchedOff_;
};
