"""A StatusNotifier host on the run's session bus, as a desktop whose panel
shows tray icons over D-Bus (KDE Plasma, GNOME with the AppIndicator
extension) has one. Qt's tray icon then registers over D-Bus instead of in
the XEmbed notification area, and the run works the icon as such a panel
does: it reads the items that registered and asks one for its context menu
(the panel's right-click), which the program shows as its own popup.

The watcher runs in a thread of its own with its own GLib main context, so
that it answers the program while the run waits for something else.
"""
import threading

from gi.repository import Gio, GLib

from facts import RunFailed, wait_for

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""


class StatusNotifierHost:
    def __init__(self, bus_address):
        self._address = bus_address
        self._lock = threading.Lock()
        self._items = []  # (bus name, object path) in the order they registered
        self._ready = threading.Event()
        self._failure = None
        self._context = GLib.MainContext.new()
        self._loop = GLib.MainLoop.new(self._context, False)
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._connection = None

    def start(self):
        self._thread.start()
        if not self._ready.wait(15):
            raise RunFailed("the StatusNotifier watcher did not start within 15 s")
        if self._failure:
            raise RunFailed(f"the StatusNotifier watcher did not start: {self._failure}")
        return self

    def stop(self):
        self._context.invoke_full(GLib.PRIORITY_DEFAULT, self._loop.quit)
        self._thread.join(5)

    def _run(self):
        self._context.push_thread_default()
        try:
            flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
                     Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
            self._connection = Gio.DBusConnection.new_for_address_sync(self._address, flags, None, None)
            info = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]
            self._connection.register_object("/StatusNotifierWatcher", info, self._on_call, self._on_property, None)
            owned = self._connection.call_sync(
                "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                GLib.Variant("(su)", ("org.kde.StatusNotifierWatcher", 4)), GLib.VariantType("(u)"),
                Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
            if owned != 1:
                raise RuntimeError(f"RequestName answered {owned}")
        except Exception as error:  # noqa: BLE001 - told to the run
            self._failure = str(error)
            self._ready.set()
            return
        self._ready.set()
        self._loop.run()

    def _on_call(self, connection, sender, path, interface, method, parameters, invocation):
        if method == "RegisterStatusNotifierItem":
            service = parameters.unpack()[0]
            # An item names its bus name, or only its object path (then the
            # sender is the bus name).
            item = (sender, service) if service.startswith("/") else (service, "/StatusNotifierItem")
            with self._lock:
                self._items.append(item)
            connection.emit_signal(None, path, interface, "StatusNotifierItemRegistered",
                                   GLib.Variant("(s)", (item[0] + item[1],)))
        invocation.return_value(None)

    def _on_property(self, connection, sender, path, interface, name):
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        if name == "ProtocolVersion":
            return GLib.Variant("i", 0)
        if name == "RegisteredStatusNotifierItems":
            with self._lock:
                return GLib.Variant("as", [bus + path for bus, path in self._items])
        return None

    # ---- what the run asks

    def items(self):
        with self._lock:
            return list(self._items)

    def wait_items(self, count, timeout, what):
        return wait_for(lambda: len(self.items()) >= count and self.items(), timeout, what)

    def context_menu(self, item, x, y):
        """The panel's right-click on an item: its ContextMenu(x, y)."""
        bus, path = item
        self._call(bus, path, "org.kde.StatusNotifierItem", "ContextMenu", GLib.Variant("(ii)", (x, y)))

    def item_property(self, item, name):
        bus, path = item
        answer = self._call(bus, path, "org.freedesktop.DBus.Properties", "Get",
                            GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", name)))
        return answer.unpack()[0]

    def _call(self, bus, path, interface, method, parameters):
        # A call from the run's thread on a connection of its own: the
        # watcher's thread keeps answering the program meanwhile.
        connection = Gio.DBusConnection.new_for_address_sync(
            self._address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
            Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        try:
            return connection.call_sync(bus, path, interface, method, parameters, None,
                                        Gio.DBusCallFlags.NONE, 10000, None)
        except GLib.Error as error:
            raise RunFailed(f"{method} on the tray item {bus}{path} failed: {error.message}") from error
        finally:
            connection.close_sync(None)
