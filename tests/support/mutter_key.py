# Presses and releases the Escape key through mutter's RemoteDesktop interface, as a person at
# the keyboard would.
from gi.repository import Gio, GLib

KEY_ESC = 1
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(path, interface, method, arguments=None, reply=None):
    return bus.call_sync('org.gnome.Mutter.RemoteDesktop', path, interface, method, arguments,
                         GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE, 10000, None)


session = call('/org/gnome/Mutter/RemoteDesktop', 'org.gnome.Mutter.RemoteDesktop', 'CreateSession',
               reply='(o)').unpack()[0]
interface = 'org.gnome.Mutter.RemoteDesktop.Session'
call(session, interface, 'Start')
for pressed in (True, False):
    call(session, interface, 'NotifyKeyboardKeycode', GLib.Variant('(ub)', (KEY_ESC, pressed)))
call(session, interface, 'Stop')
