"""The programs' windows as the accessibility bus (AT-SPI) shows them.

The programs put their Qt widgets on the bus (QT_LINUX_ACCESSIBILITY_ALWAYS_ON)
and, under the runs' switch CARDDASH_ACCESSIBLE_IDS, describe each numbered
control as "#<number>", so that a run finds a control by its number in any
language. Buttons are pressed through their accessible action, as a screen
reader would; where only a real pointer helps (a menu at the pointer), a
control is clicked in the middle of the place the bus gives for it.

Import this module only once the session's DISPLAY and D-Bus are in the
environment: the accessibility library binds to them when it loads.
"""
import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
import pyatspi  # noqa: E402

from facts import RunFailed, scale_factor, wait_for  # noqa: E402

# A program that does not answer the bus within this time fails the call
# instead of holding the run.
CALL_TIMEOUT_MS = 5000
Atspi.set_timeout(CALL_TIMEOUT_MS, 15000)

WINDOW_ROLES = {pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG, pyatspi.ROLE_WINDOW, pyatspi.ROLE_ALERT}


def wait_bus_ready(timeout=30):
    """Starts the accessibility bus and its registry and waits until they
    answer, before any program of the run starts: a program that comes up
    while they start may never be listed."""

    def ready():
        try:
            pyatspi.Registry.getDesktop(0).childCount
            return True
        except GLib.Error:
            return False

    wait_for(ready, timeout, "the accessibility bus and its registry")


def showing(acc):
    try:
        return acc.getState().contains(pyatspi.STATE_SHOWING)
    except GLib.Error:
        return False


def role_of(acc):
    """The accessible's role, None once it is gone."""
    try:
        return acc.getRole()
    except GLib.Error:
        return None


def name_of(acc):
    """The accessible's name, "" once it is gone."""
    try:
        return acc.name or ""
    except GLib.Error:
        return ""


def control_id(acc):
    """The number of a control (its description "#n"), 0 for others."""
    try:
        description = acc.description or ""
    except GLib.Error:
        return 0
    return int(description[1:]) if description.startswith("#") and description[1:].isdigit() else 0


def walk(acc, depth=0, limit=12):
    """The accessible and everything under it, depth first."""
    yield acc
    if depth >= limit:
        return
    try:
        count = acc.childCount
    except GLib.Error:
        return
    for i in range(count):
        try:
            child = acc.getChildAtIndex(i)
        except GLib.Error:
            continue
        if child is not None:
            yield from walk(child, depth + 1, limit)


def text_of(acc):
    """What a control shows: its text, else its name."""
    try:
        text = acc.queryText()
        return text.getText(0, -1)
    except (NotImplementedError, GLib.Error, AttributeError):
        pass
    try:
        return acc.name or ""
    except GLib.Error:
        return ""


class Popups:
    """Popup menus as they open: Qt keeps them off the program's list of
    windows on the bus, so they are caught by the event of their showing.
    The listener is registered once, early: the program learns of it
    asynchronously and sends nothing before it knows."""

    def __init__(self):
        self.menus = []
        pyatspi.Registry.registerEventListener(self._on_showing, "object:state-changed:showing")

    def _on_showing(self, event):
        try:
            if event.detail1 and event.source.getRole() == pyatspi.ROLE_POPUP_MENU:
                self.menus.append(event.source)
        except GLib.Error:
            pass

    def _pump(self):
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def forget(self):
        """Forgets the menus seen so far (before opening the next one)."""
        self._pump()
        self.menus.clear()

    def wait_menu(self, timeout, what):
        def opened():
            self._pump()
            return self.menus[-1] if self.menus else None

        return wait_for(opened, timeout, what)


def extents(acc):
    """The control's place on the screen, in the screen's pixels: Qt gives the
    bus its unscaled places under QT_SCALE_FACTOR."""
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    factor = scale_factor()
    return tuple(round(v * factor) for v in (box.x, box.y, box.width, box.height))


class App:
    """One program on the bus, found by its process id."""

    def __init__(self, pid, pointer):
        self.pid = pid
        self.pointer = pointer
        self.app = None
        self.popups = None

    def attach(self, timeout=60):
        def find():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                try:
                    if app is not None and app.get_process_id() == self.pid:
                        return app
                except GLib.Error:
                    continue
            return None

        self.app = wait_for(find, timeout, f"process {self.pid} on the accessibility bus")
        # Every read goes to the program: names and states change under us.
        self.app.set_cache_mask(Atspi.Cache.NONE)
        self.popups = Popups()
        return self

    # ---- windows

    def windows(self):
        """The program's shown top-level windows."""
        out = []
        for i in range(self.app.childCount):
            try:
                child = self.app.getChildAtIndex(i)
                if child is not None and child.getRole() in WINDOW_ROLES and showing(child):
                    out.append(child)
            except GLib.Error:
                continue  # a window that went meanwhile
        return out

    def window(self, predicate, timeout, what):
        def find():
            for w in self.windows():
                if predicate(w):
                    return w
            return None

        return wait_for(find, timeout, what)

    def window_with_control(self, number, timeout=15):
        return self.window(lambda w: self.find_control(w, number) is not None, timeout,
                           f"a window with control {number}")

    @staticmethod
    def find_control(root, number, only_showing=True):
        for acc in walk(root):
            if control_id(acc) == number and (not only_showing or showing(acc)):
                return acc
        return None

    def control(self, root, number, timeout=15):
        return wait_for(lambda: self.find_control(root, number), timeout, f"control {number} to be shown")

    @staticmethod
    def find(root, predicate):
        for acc in walk(root):
            try:
                if showing(acc) and predicate(acc):
                    return acc
            except GLib.Error:
                continue
        return None

    def press(self, acc):
        """The control's first action (Press), as a screen reader triggers it."""
        action = acc.queryAction()
        if action.nActions < 1:
            raise RunFailed(f"control '{acc.name}' has no action")
        action.doAction(0)
        # A button shows itself pressed until its click has happened; the
        # next press before that would be lost.
        wait_for(lambda: not acc.getState().contains(pyatspi.STATE_PRESSED), 5,
                 f"the button '{acc.name or acc.description}' to be clicked")

    def click(self, acc, button=1):
        """A real click in the middle of the control."""
        x, y, w, h = extents(acc)
        self.pointer.click(x + w // 2, y + h // 2, button)

    @staticmethod
    def table_rows(table):
        """The rows of a list or table as lists of cell texts."""
        t = table.queryTable()
        rows = []
        for r in range(t.nRows):
            row = []
            for c in range(t.nColumns):
                cell = t.getAccessibleAt(r, c)
                row.append(text_of(cell) if cell is not None else "")
            rows.append(row)
        return rows

    @staticmethod
    def select_row(table, row):
        table.queryTable().addRowSelection(row)

    @staticmethod
    def menu_entries(menu):
        """The entries of a popup menu: {text without mnemonic marks: item}."""
        entries = {}
        for i in range(menu.childCount):
            item = menu.getChildAtIndex(i)
            if item is not None and role_of(item) == pyatspi.ROLE_MENU_ITEM and name_of(item):
                entries[item.name.replace("&", "")] = item
        return entries

