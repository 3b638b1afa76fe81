# Records mutter's monitor through its ScreenCast interface, writes the PipeWire node of the
# stream to the file its argument names, and keeps the stream until it is killed: pictures are
# then the buffers of that node (gst-launch-1.0 pipewiresrc).
import os
import sys
from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(path, interface, method, arguments=None, reply=None):
    return bus.call_sync('org.gnome.Mutter.ScreenCast', path, interface, method, arguments,
                         GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE, 10000, None)


session = call('/org/gnome/Mutter/ScreenCast', 'org.gnome.Mutter.ScreenCast', 'CreateSession',
               GLib.Variant('(a{sv})', ({},)), '(o)').unpack()[0]
stream = call(session, 'org.gnome.Mutter.ScreenCast.Session', 'RecordMonitor',
              GLib.Variant('(sa{sv})', ('', {})), '(o)').unpack()[0]
loop = GLib.MainLoop()


def added(connection, sender, path, interface, signal, parameters):
    with open(sys.argv[1] + '.part', 'w') as out:
        out.write('%d\n' % parameters.unpack()[0])
    os.rename(sys.argv[1] + '.part', sys.argv[1])


bus.signal_subscribe(None, 'org.gnome.Mutter.ScreenCast.Stream', 'PipeWireStreamAdded', stream, None,
                     Gio.DBusSignalFlags.NONE, added)
call(session, 'org.gnome.Mutter.ScreenCast.Session', 'Start')
loop.run()
