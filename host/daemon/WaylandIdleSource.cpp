/*
 * Chooses the idle source for a Wayland session by what the compositor announces. Both protocol
 * sources need a manager global and a seat, and are built by one shared lambda; GNOME's monitor
 * needs neither and is tried last. The connection must already have its globals, because the
 * choice is made from them once.
 */
#include "WaylandIdleSource.h"

#include "HostError.h"
#include "MutterIdleMonitor.h"
#include "ProtocolIdleSource.h"
#include "WaylandConnection.h"
#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"

std::unique_ptr<WaylandIdleSource> openWaylandIdleSource(WaylandConnection& connection)
{
    const std::uint32_t seat = connection.find(wl_seat_interface.name);
    const auto protocol = [&](ProtocolIdleSource::Protocol which, const wl_interface& manager) {
        return std::make_unique<ProtocolIdleSource>(
            which, connection.bind(connection.find(manager.name), &manager, 1),
            static_cast<wl_seat*>(connection.bind(seat, &wl_seat_interface, 1)));
    };
    // Without a seat, find() gave 0 and both protocols are passed over, even if their managers are
    // offered.
    if (seat && connection.find(ext_idle_notifier_v1_interface.name))
        return protocol(ProtocolIdleSource::Protocol::ext, ext_idle_notifier_v1_interface);
    if (seat && connection.find(org_kde_kwin_idle_interface.name))
        return protocol(ProtocolIdleSource::Protocol::kde, org_kde_kwin_idle_interface);
    if (MutterIdleMonitor::offered())
        return std::make_unique<MutterIdleMonitor>();
    throw CommandFailure("the Wayland compositor at " + inQuotes(connection.name())
                         + " offers no idle source (neither ext_idle_notifier_v1 nor org_kde_kwin_idle"
                         + (seat ? "" : ", nor even a seat")
                         + ", and no org.gnome.Mutter.IdleMonitor on the session bus)");
}
