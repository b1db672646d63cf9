"""The dashboard (CardDash) and the quick-connect program (QuickDial) as a
user works them: their windows, buttons, panels, message boxes and tray
menus, found on the accessibility bus by control number or by the text the
user reads.
"""
import re

import pyatspi

from facts import RunFailed, wait_for
from texts import BOX_BUTTONS, menu_text, text
from ui import App, control_id, name_of, role_of, showing, text_of, walk

# Controls of the main window and its panels.
CLOSE = 1010
MINIMISE = 1012
TOOLBAR_CONNECT = 1014  # the connection view (the connect panel has a 1014 too)
VOICE = 1002
CALL_RECORDS = 1003
WRITE_MESSAGE = 1004
READ_MESSAGE = 1005
PHONEBOOK = 1006
RECORDS = 1001
CONNECT = 1014
DISCONNECT = 1100
CONNECTION_TEXT = 1023
INBOX_LIST = 1077
OUTBOX_LIST = 1081
SMS_BOX_LIST = 1074
SMS_COUNTER = 1076
DELETE_MESSAGES = 1072
WRITE_TEXT = 1037
RECIPIENT_NEW = 1115
SENDER_NUMBER = 1062
SEND_MESSAGE = 1084
CONNECTED_PICTURE = 1118
DIAL_KEY_CALL = 1044
DIAL_KEY_CANCEL = 1045
DIAL_KEY_HANG_UP = 1046
SETTINGS = 1008
DIAL_DIGITS = {str(d): 1026 + d for d in range(1, 10)} | {"0": 1013}
DIAL_KEY_STAR = 1014
DIAL_KEY_HASH = 1036
DIALOG_OK = 1

# Texts of the tray menus.
TEXT_CLOSE = 203
TEXT_DISCONNECT = 255
TEXT_ASK_DISCONNECT = 106
TEXT_ASK_EXIT_ONLINE = 253
TEXT_LOCKED_EMERGENCY_ONLY = 287


class Dashboard:
    """A running CardDash."""

    def __init__(self, run, program):
        self.run = run
        self.program = program
        self.language = run.language
        self.main = None

    @property
    def ui(self) -> App:
        return self.program.ui

    def wait_started(self, timeout=90, locked=False):
        """The main window, once it shows its connect panel; locked (lock type
        1), once its start-up warning is answered and the window is shown
        (the connect panel stays hidden while locked)."""
        if locked:
            self.answer("ok", text(TEXT_LOCKED_EMERGENCY_ONLY, self.language), timeout)

        def ready():
            self.program.expect_running("during its start-up")
            windows = self.ui.windows()
            for w in windows:
                if App.find_control(w, CLOSE) is not None:
                    return w
            for w in windows:
                if role_of(w) == pyatspi.ROLE_ALERT:
                    said = " ".join(t for t in (text_of(a) for a in walk(w)) if t)
                    raise RunFailed(f"the dashboard showed a message instead of its main window: {said}")
            return None

        self.main = wait_for(ready, timeout, "the dashboard's main window")
        if not locked:
            self.connect_panel_button(CONNECT, timeout=30)
        return self

    # ---- controls

    def toolbar(self, number):
        """A button of the main window itself (not of a panel)."""
        for i in range(self.main.childCount):
            child = self.main.getChildAtIndex(i)
            if child is not None and control_id(child) == number and showing(child):
                return child
        raise RunFailed(f"the main window shows no button {number}")

    def shown_panel_control(self, number):
        """A shown control of one of the panels, None while no shown panel has it."""
        for i in range(self.main.childCount):
            panel = self.main.getChildAtIndex(i)
            if panel is None or control_id(panel) or not showing(panel):
                continue
            found = App.find_control(panel, number)
            if found is not None:
                return found
        return None

    def panel_control(self, number, timeout=15):
        """A shown control of one of the panels, waited for."""
        return wait_for(lambda: self.shown_panel_control(number), timeout, f"control {number} on a shown panel")

    def connect_panel_button(self, number, timeout=15):
        return self.panel_control(number, timeout)

    def press_toolbar(self, number):
        self.ui.press(self.toolbar(number))

    def minimise(self):
        """Minimise: the window goes to the tray."""
        self.press_toolbar(MINIMISE)
        wait_for(lambda: not self.program.windows(), 10, "the main window to hide to the tray")

    def connection_text(self):
        return text_of(self.panel_control(CONNECTION_TEXT))

    # ---- message boxes

    def answer(self, key, containing=None, timeout=15):
        """Presses a message box's button (ok, cancel, yes, no); with containing,
        only in a box whose text holds it. Answers the box's text."""
        label = BOX_BUTTONS[self.language][key].replace("&", "")

        def find():
            for w in self.ui.windows():
                if w is self.main or App.find_control(w, CLOSE) is not None:
                    continue
                texts = " ".join(text_of(a) for a in walk(w))
                if containing and containing not in texts:
                    continue
                button = App.find(w, lambda a: role_of(a) == pyatspi.ROLE_PUSH_BUTTON and name_of(a).replace("&", "") == label)
                if button is not None:
                    return w, button, texts
            return None

        what = f"a message box with '{label}'" + (f" saying '{containing}'" if containing else "")
        _, button, texts = wait_for(find, timeout, what)
        self.ui.press(button)
        return texts

    def dialog_ok(self, containing_control, timeout=15):
        """Presses OK (control 1) of a dialog that shows the given control."""
        dialog = self.ui.window_with_control(containing_control, timeout)
        self.ui.press(self.ui.control(dialog, DIALOG_OK))

    # ---- connection

    def connected_picture_shown(self):
        return App.find_control(self.main, CONNECTED_PICTURE) is not None

    def connect(self, timeout=30, tray_icons=None):
        """Connects; tray_icons: how the run counts the program's tray icons
        (the XEmbed notification area's unless told)."""
        tray_icons = tray_icons or (lambda: len(self.program.tray_icons()))
        self.ui.press(self.connect_panel_button(CONNECT))
        self.run.wait_card(lambda c: c.dial().get("state") == "online", timeout, "the card to be online")
        self.connect_panel_button(DISCONNECT, timeout)
        # The connected picture and the connected tray icon come together;
        # the notification area has placed the icon once it shows it.
        wait_for(self.connected_picture_shown, timeout, "the connected picture")
        wait_for(lambda: tray_icons() == 2, timeout, "the connected tray icon")

    def connected_seconds(self):
        """The connection's duration as the connection text shows it (its last
        hh:mm:ss; the start time comes before it)."""
        times = re.findall(r"\b(\d+):(\d\d):(\d\d)\b", self.connection_text())
        if not times:
            return 0
        h, m, s = (int(v) for v in times[-1])
        return h * 3600 + m * 60 + s

    def stay_connected(self, seconds, timeout=30):
        """Waits until the connection shows it has lasted the seconds (a
        connection cut before its first second of traffic leaves no record)."""
        wait_for(lambda: self.connected_seconds() >= seconds, timeout,
                 f"the connection text to show {seconds} s connected")

    def disconnect(self, timeout=30):
        self.ui.press(self.connect_panel_button(DISCONNECT))
        self.answer("yes", text(TEXT_ASK_DISCONNECT, self.language))
        self.run.wait_card(lambda c: c.dial().get("state") == "idle", timeout, "the card's data call to end")
        self.connect_panel_button(CONNECT, timeout)
        wait_for(lambda: not self.connected_picture_shown(), timeout, "the connected picture to go")
        wait_for(lambda: len(self.program.tray_icons()) == 1, timeout, "the connected tray icon to go")

    # ---- messages

    def inbox_rows(self):
        return App.table_rows(self.panel_control(INBOX_LIST))

    def inbox_holds(self, fragment):
        return sum(1 for row in self.inbox_rows() if any(fragment in cell for cell in row))

    # ---- tray

    def open_tray_menu(self, icon=0, timeout=15):
        """Right-clicks the program's tray icon (the first one added unless
        told) and answers its menu's entries {text: item}."""
        icons = wait_for(lambda: sorted(self.program.tray_icons()), timeout, f"{self.program.name}'s tray icon")
        if icon >= len(icons):
            raise RunFailed(f"{self.program.name} has {len(icons)} tray icons, not {icon + 1}")
        x, y, w, h = icons[icon]
        self.ui.popups.forget()
        self.run.pointer.click(x + w // 2, y + h // 2, 3)
        menu = self.ui.popups.wait_menu(timeout, f"the menu of {self.program.name}'s tray icon")
        return App.menu_entries(menu)

    def entry(self, entries, number):
        """The entry of text number in an open menu's entries."""
        wanted = menu_text(number, self.language)
        item = next((item for name, item in entries.items() if name.startswith(wanted)), None)
        if item is None:
            raise RunFailed(f"the menu has no entry '{wanted}' (it has {', '.join(entries)})")
        return item

    @staticmethod
    def entry_enabled(item):
        """Whether a menu entry can be chosen (not greyed)."""
        return item.getState().contains(pyatspi.STATE_ENABLED)

    def tray_menu(self, number, icon=0, timeout=15):
        """Opens the tray icon's menu and clicks the entry of text number."""
        self.ui.click(self.entry(self.open_tray_menu(icon, timeout), number))
