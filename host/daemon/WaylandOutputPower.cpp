/*
 * Binds the KDE power manager once, then works the outputs through it. off() binds the wl_output
 * globals, asks for power-off and keeps both proxies of each in switchedOff_; on() walks that
 * list, powers up and frees them. A list with entries means the outputs are off.
 */
#include "WaylandOutputPower.h"

#include "WaylandConnection.h"

#include "dpms-client-protocol.h"

struct WaylandOutputPower::Output {
    wl_output* output;
    org_kde_kwin_dpms* dpms;
};

WaylandOutputPower::WaylandOutputPower(WaylandConnection& connection) : connection_(connection)
{
    manager_ = static_cast<org_kde_kwin_dpms_manager*>(connection.bind(
        connection.find(org_kde_kwin_dpms_manager_interface.name), &org_kde_kwin_dpms_manager_interface, 1));
}

WaylandOutputPower::~WaylandOutputPower()
{
    // Powers the outputs up and frees their proxies before the manager that made them goes.
    on();
    if (manager_)
        org_kde_kwin_dpms_manager_destroy(manager_);
}

void WaylandOutputPower::off()
{
    // A second off() before on() would bind the outputs again and list them twice.
    if (!manager_ || !switchedOff_.empty())
        return;
    for (const auto& [name, global] : connection_.globals()) {
        if (global.interface != wl_output_interface.name)
            continue;
        auto* output = static_cast<wl_output*>(connection_.bind(name, &wl_output_interface, 1));
        org_kde_kwin_dpms* dpms = org_kde_kwin_dpms_manager_get(manager_, output);
        org_kde_kwin_dpms_set(dpms, ORG_KDE_KWIN_DPMS_MODE_OFF);
        switchedOff_.push_back({output, dpms});
    }
}

void WaylandOutputPower::on()
{
    for (const Output& output : switchedOff_) {
        org_kde_kwin_dpms_set(output.dpms, ORG_KDE_KWIN_DPMS_MODE_ON);
        org_kde_kwin_dpms_release(output.dpms);
        wl_output_destroy(output.output);
    }
    switchedOff_.clear();
}
