#!/usr/bin/python3
"""A notification server for the desktop suite, on the session bus it is started with: answers
org.freedesktop.Notifications, writes every call as one JSON line to the file named by its
first argument, and on org.velmora.test.Control.InvokeAction(id, key) sends ActionInvoked as a
server does for a click. With "plain" as its second argument it reads no markup in bodies (no
"body-markup" capability). Prints "ready" once it owns the name."""
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
CONTROL = "org.velmora.test.Control"


def described(hints):
    """The hints as JSON: texts and flags as they are, an image by its size and pixel bytes."""
    out = {}
    for key, value in hints.items():
        if key == "image-data":
            width, height, rowstride, alpha, bits, channels, data = value
            out[key] = {"width": int(width), "height": int(height), "rowstride": int(rowstride),
                        "alpha": bool(alpha), "bits": int(bits), "channels": int(channels),
                        "bytes": len(data)}
        elif isinstance(value, dbus.Boolean):
            out[key] = bool(value)
        else:
            out[key] = str(value)
    return out


class Server(dbus.service.Object):
    def __init__(self, bus, log_path, markup):
        super().__init__(bus, PATH)
        self.log_path = log_path
        self.markup = markup
        self.next_id = 1

    def record(self, **entry):
        with open(self.log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps(entry, ensure_ascii=False) + "\n")

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"] + (["body-markup"] if self.markup else [])

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("velmora-fake", "velmora", "1", "1.2")

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout):
        notification_id = int(replaces_id) or self.next_id
        if not replaces_id:
            self.next_id += 1
        self.record(method="Notify", id=notification_id, appName=str(app_name),
                    replacesId=int(replaces_id), summary=str(summary), body=str(body),
                    actions=[str(a) for a in actions], timeout=int(timeout), appIcon=str(app_icon),
                    hints=described(hints))
        return notification_id

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, notification_id):
        self.record(method="CloseNotification", id=int(notification_id))
        self.NotificationClosed(notification_id, 3)

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, notification_id, reason):
        pass

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, notification_id, action_key):
        pass

    @dbus.service.method(CONTROL, in_signature="us", out_signature="")
    def InvokeAction(self, notification_id, action_key):
        self.ActionInvoked(notification_id, action_key)


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    server = Server(bus, sys.argv[1], markup=sys.argv[2:] != ["plain"])
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del server, name


if __name__ == "__main__":
    main()
