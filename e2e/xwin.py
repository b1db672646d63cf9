"""The X side of a run: which windows a program shows and where, its icons
in the notification area, and the pointer and keys (xdotool) for what only
the window system reaches (the tray icon, a menu at the pointer).
"""
import subprocess

from Xlib import X, display, error


class Screen:
    def __init__(self, name):
        self.name = name
        self.d = display.Display(name)
        self.root = self.d.screen().root

    def close(self):
        self.d.close()

    def _atom(self, name):
        return self.d.intern_atom(name)

    def _property(self, window, name, kind=X.AnyPropertyType):
        try:
            reply = window.get_full_property(self._atom(name), kind)
        except error.XError:
            return None
        return reply.value if reply else None

    def has_window_manager(self):
        return bool(self._property(self.root, "_NET_SUPPORTING_WM_CHECK"))

    def tray_window(self):
        """The owner of the notification area's selection (none: no tray)."""
        owner = self.d.get_selection_owner(self._atom("_NET_SYSTEM_TRAY_S0"))
        return None if owner in (0, X.NONE) else owner

    def _pid(self, window):
        value = self._property(window, "_NET_WM_PID", X.AnyPropertyType)
        return int(value[0]) if value is not None and len(value) else None

    def _title(self, window):
        value = self._property(window, "_NET_WM_NAME", self._atom("UTF8_STRING"))
        if value is None:
            value = self._property(window, "WM_NAME")
        if isinstance(value, bytes):
            return value.decode("utf-8", "replace")
        return value or ""

    def _viewable(self, window):
        try:
            return window.get_attributes().map_state == X.IsViewable
        except error.XError:
            return False

    def windows(self, pid):
        """Titles of the program's windows the window manager shows."""
        listed = self._property(self.root, "_NET_CLIENT_LIST") or []
        shown = []
        for wid in listed:
            window = self.d.create_resource_object("window", wid)
            if self._pid(window) == pid and self._viewable(window):
                shown.append(self._title(window))
        return shown

    def window_id(self, pid, title):
        """The id of the program's shown window of that title (None: none)."""
        for wid in self._property(self.root, "_NET_CLIENT_LIST") or []:
            window = self.d.create_resource_object("window", wid)
            if self._pid(window) == pid and self._viewable(window) and self._title(window) == title:
                return wid
        return None

    def window_places(self, pid):
        """The program's shown windows: (title, x, y, w, h) on the screen."""
        self.d.sync()
        listed = self._property(self.root, "_NET_CLIENT_LIST") or []
        places = []
        for wid in listed:
            window = self.d.create_resource_object("window", wid)
            if self._pid(window) != pid or not self._viewable(window):
                continue
            try:
                g = window.get_geometry()
                at = window.translate_coords(self.root, 0, 0)
            except error.XError:
                continue
            places.append((self._title(window), -at.x, -at.y, g.width, g.height))
        return places

    def _panels(self):
        """The notification area's panel windows, which hold the icons (tint2
        embeds each icon in its panel, not in the window that owns the tray
        selection)."""
        panels = []

        def walk(window, depth):
            try:
                children = window.query_tree().children
            except error.XError:
                return
            for child in children:
                try:
                    wm_class = child.get_wm_class()
                except error.XError:
                    continue
                if wm_class and wm_class[0] == "tint2":
                    panels.append(child)
                elif depth < 1:
                    walk(child, depth + 1)  # inside the window manager's frame

        walk(self.root, 0)
        return panels

    def tray_icons(self, pid):
        """The program's icons in the notification area: (x, y, w, h) on the screen."""
        self.d.sync()
        icons = []

        def walk(window, depth):
            try:
                children = window.query_tree().children
            except error.XError:
                return
            for child in children:
                if self._pid(child) == pid and self._viewable(child):
                    try:
                        g = child.get_geometry()
                        at = child.translate_coords(self.root, 0, 0)
                    except error.XError:
                        continue
                    icons.append((-at.x, -at.y, g.width, g.height))
                elif depth < 3:
                    walk(child, depth + 1)

        for panel in self._panels():
            walk(panel, 0)
        return icons


class Pointer:
    """Mouse and keys through xdotool on the run's display."""

    def __init__(self, env):
        self.env = env

    def _run(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=15,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def click(self, x, y, button=1):
        self._run("mousemove", str(x), str(y), "click", str(button))

    def key(self, *keys):
        self._run("key", *keys)

    def type_text(self, text):
        self._run("type", "--delay", "20", text)
