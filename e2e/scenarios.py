"""The table of runs: name, where its steps are, its language and its card.

A run's steps are loaded only when it runs (the accessibility library must
see the run's own desktop when it loads).
"""
import importlib
from dataclasses import dataclass, field


@dataclass
class Entry:
    module: str
    function: str
    language: str = "en"
    card: list = field(default_factory=list)

    def body(self, run):
        return getattr(importlib.import_module(self.module), self.function)(run)


# The card of the usual runs: a USB card (Relayer on interface 1) without an
# R-UIM slot, good signal, a data call that connects after 200 ms.
USB = ["--kind", "usb", "--ruim", "unsupported", "--signal", "22"]
# A card without interface 1: the service runs on the modem port.
USB_IF2 = ["--kind", "usb-if2", "--ruim", "unsupported", "--signal", "22"]

RUNS = {
    # Connection across time, with messages arriving before, during and after.
    "connect-reconnect": Entry("runs_connection", "connect_reconnect", "zh", USB),
    "connect-reconnect-if2": Entry("runs_connection", "connect_reconnect_if2", "en", USB_IF2),
    # A dial that never connected keeps its error, in the user's language.
    "busy-dial-keeps-error": Entry("runs_connection", "busy_dial_keeps_its_error", "zh", USB),
    # Starting: late answers to the notices about damaged files; after
    # QuickDial left the card off; a second start bringing the window forward.
    "damaged-file-notice-late": Entry("runs_startup", "damaged_file_notice_answered_late", "en", USB),
    "start-after-quickdial-card-off": Entry("runs_startup", "start_after_quickdial_card_left_off", "zh", USB),
    "second-start-brings-window": Entry("runs_startup", "second_start_brings_window_forward", "en", USB),
    # Messages: a burst with the read panel open; a delete while one arrives.
    "message-burst": Entry("runs_messages", "burst_with_read_panel", "en", USB),
    "delete-during-arrival": Entry("runs_messages", "delete_while_message_arrives", "en", USB),
    # Unread messages across a restart; sending with the card pulled out; the
    # card's outbox after a restart.
    "burst-restart-unread": Entry("runs_messages", "burst_restart_unread", "zh", USB),
    "send-pull": Entry("runs_sending", "pull_while_sending", "en", USB),
    "card-outbox-restart": Entry("runs_sending", "card_outbox_after_restart", "zh", USB),
    # Ending the dashboard.
    "tray-menu-window-shown": Entry("runs_ending", "tray_menu_with_window_shown", "zh", USB),
    "tray-close-idle": Entry("runs_ending", "tray_close_idle", "en", USB),
    "tray-close-connected": Entry("runs_ending", "tray_close_connected", "zh", USB),
    "tray-close-status-notifier": Entry("runs_ending", "tray_close_connected_status_notifier", "en", USB),
    "sigterm-unsaved": Entry("runs_ending", "sigterm_with_unsaved_changes", "en", USB),
    "second-instance": Entry("runs_ending", "second_instance", "en", USB),
    # QuickDial, then the dashboard.
    "quickdial-then-dashboard": Entry("runs_quickdial", "quickdial_then_dashboard", "en", USB),
    # The card goes away or goes quiet.
    "removal-online": Entry("runs_card", "removal_while_online", "en", USB),
    "removal-online-if2": Entry("runs_card", "removal_while_online", "en", USB_IF2),
    "removal-in-call": Entry("runs_card", "removal_during_call", "zh", USB),
    "silent-card": Entry("runs_card", "silent_card_window_answers", "en", USB),
    # A call's tones, the star among them, reach the card.
    "star-tone-in-call": Entry("runs_card", "star_tone_in_call", "zh", USB),
    # Locked: only the card's emergency number 110 may be called.
    "emergency-locked": Entry("runs_card", "emergency_call_locked", "en", USB + ["--set", "pb add EN 1 110"]),
    # One language everywhere, in each language.
    "language-zh": Entry("runs_language", "language_consistent", "zh", USB),
    "language-en": Entry("runs_language", "language_consistent", "en", USB),
    # Both languages, every panel, with screenshots for people to look at.
    "tour-zh": Entry("runs_tour", "tour", "zh", USB),
    "tour-en": Entry("runs_tour", "tour", "en", USB),
}
