#!/usr/bin/python3
"""A small stand-in for the desktop's screen saver on the session bus: it owns
org.freedesktop.ScreenSaver, hands out a cookie for each Inhibit and appends every call to the
log file it is given ("inhibit COOKIE APP REASON", "uninhibit COOKIE", "vanished NAME" when a
caller that still held an inhibition leaves the bus). It prints "ready" once it owns the name
and ends when its standard input closes."""
import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.ScreenSaver">
    <method name="Inhibit">
      <arg type="s" name="application_name" direction="in"/>
      <arg type="s" name="reason_for_inhibit" direction="in"/>
      <arg type="u" name="cookie" direction="out"/>
    </method>
    <method name="UnInhibit">
      <arg type="u" name="cookie" direction="in"/>
    </method>
  </interface>
</node>
"""


def main():
    log = open(sys.argv[1], "a", buffering=1)
    loop = GLib.MainLoop()
    held = {}  # cookie -> caller
    next_cookie = [41]

    def on_call(connection, sender, path, interface, method, parameters, invocation):
        if method == "Inhibit":
            next_cookie[0] += 1
            cookie = next_cookie[0]
            held[cookie] = sender
            app, reason = parameters.unpack()
            log.write(f"inhibit {cookie} {app!r} {reason!r}\n")
            invocation.return_value(GLib.Variant("(u)", (cookie,)))
        elif method == "UnInhibit":
            (cookie,) = parameters.unpack()
            held.pop(cookie, None)
            log.write(f"uninhibit {cookie}\n")
            invocation.return_value(None)

    def on_name_lost(connection, sender, path, interface, signal, parameters):
        name, _old, new = parameters.unpack()
        if not new and name in held.values():
            log.write(f"vanished {name}\n")
            for cookie in [c for c, s in held.items() if s == name]:
                del held[cookie]

    def on_bus(connection, _name):
        info = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]
        for path in ("/org/freedesktop/ScreenSaver", "/ScreenSaver"):
            connection.register_object(path, info, on_call, None, None)
        connection.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus",
                                    "NameOwnerChanged", "/org/freedesktop/DBus", None,
                                    Gio.DBusSignalFlags.NONE, on_name_lost)

    def on_acquired(_connection, _name):
        print("ready", flush=True)

    Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.ScreenSaver",
                     Gio.BusNameOwnerFlags.NONE, on_bus, on_acquired, lambda *_: loop.quit())
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.HUP | GLib.IOCondition.IN, lambda *_: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
