# Writes KWin's output, as its ScreenShot2 interface reads it back, to standard output: a line
# "width height stride format" (the format as a QImage::Format number), then the raw pixels.
import os
import sys
from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
read_end, write_end = os.pipe()
fds = Gio.UnixFDList.new()
index = fds.append(write_end)
os.close(write_end)
reply, _ = bus.call_with_unix_fd_list_sync(
    'org.kde.KWin', '/org/kde/KWin/ScreenShot2', 'org.kde.KWin.ScreenShot2', 'CaptureArea',
    GLib.Variant('(iiuua{sv}h)', (0, 0, int(sys.argv[1]), int(sys.argv[2]), {}, index)),
    GLib.VariantType('(a{sv})'), Gio.DBusCallFlags.NONE, 10000, fds, None)
fds = None
pixels = bytearray()
while True:
    chunk = os.read(read_end, 1 << 16)
    if not chunk:
        break
    pixels += chunk
results = reply.unpack()[0]
sys.stdout.buffer.write(b'%d %d %d %d\n' % (results['width'], results['height'], results['stride'],
                                            results['format']))
sys.stdout.buffer.write(pixels)
