"""Ending the dashboard: the tray's Close while idle and while connected
(also from a StatusNotifier tray with the window shown), SIGTERM (a logout)
with what is only in memory, and a second instance.
"""
import signal

from dashboard import TEXT_ASK_EXIT_ONLINE, TEXT_CLOSE
from facts import check, lock_holders, lock_is_free
from runs_connection import start_dashboard
from sni import StatusNotifierHost
from texts import menu_text, text
from ui import App

TEXT_RESTORE = 224
TEXT_MINIMISE = 204


def expect_ended(run, dash, what, timeout=20):
    """The process ended with exit code 0, releasing its lock and its tray icon."""
    dash.program.expect_exit(timeout, 0, f"CardDash after {what}")
    check(lock_is_free(run.instance_lock),
          f"CardDash ended after {what} but the one-instance lock is held by {lock_holders(run.instance_lock)}")
    check(not run.desktop.x.tray_icons(dash.program.pid), f"a tray icon of CardDash stayed after {what}")


def tray_menu_with_window_shown(run):
    dash = start_dashboard(run)
    entries = dash.open_tray_menu()
    run.shot("tray-menu")
    wanted = [menu_text(n, run.language) for n in (TEXT_RESTORE, TEXT_MINIMISE, TEXT_CLOSE)]
    missing = [w for w in wanted if not any(name.startswith(w) for name in entries)]
    check(not missing, f"the tray menu lacks {missing} (it has {list(entries)})")
    # The window is in sight: Minimise, not Restore.
    check(not dash.entry_enabled(dash.entry(entries, TEXT_RESTORE)), "Restore is offered for a window in sight")
    check(dash.entry_enabled(dash.entry(entries, TEXT_MINIMISE)), "Minimise is greyed for a window in sight")
    run.pointer.key("Escape")
    dash.program.expect_running("after its tray menu")


def tray_close_idle(run):
    dash = start_dashboard(run)
    check(not lock_is_free(run.instance_lock), "the running dashboard holds no one-instance lock")
    dash.minimise()
    dash.tray_menu(TEXT_CLOSE)
    run.shot("tray-close")
    expect_ended(run, dash, "the tray's Close")
    check(run.card.status().get("inserted") == "1", "the card was pulled out")


def tray_close_connected(run):
    dash = start_dashboard(run)
    dash.connect()
    dash.stay_connected(2)
    dash.minimise()
    dash.tray_menu(TEXT_CLOSE)
    # Connected: the user is asked first.
    dash.answer("ok", text(TEXT_ASK_EXIT_ONLINE, run.language))
    run.shot("asked")
    expect_ended(run, dash, "the tray's Close while connected")
    dial = run.card.dial()
    check(dial.get("state") == "idle", f"the card's data call is {dial.get('state')} after the close")
    check(len(run.connection_records()) == 1, "the connection was not recorded")


def tray_close_connected_status_notifier(run):
    """A desktop whose panel shows tray icons over D-Bus: the icon registers
    there, and its menu's Close works while the window is shown and a
    connection runs."""
    host = StatusNotifierHost(run.env["DBUS_SESSION_BUS_ADDRESS"]).start()
    try:
        dash = start_dashboard(run)
        item = host.wait_items(1, 15, "the dashboard's tray icon to register with the StatusNotifier watcher")[0]
        check(not run.desktop.x.tray_icons(dash.program.pid),
              "the dashboard put an icon in the XEmbed area beside its StatusNotifier item")
        check(host.item_property(item, "Status") == "Active", "the tray item is not active")
        dash.connect(tray_icons=lambda: len(host.items()))
        dash.stay_connected(2)
        # The panel's right-click on the main icon, the window on the screen.
        dash.ui.popups.forget()
        host.context_menu(item, 1000, 750)
        menu = dash.ui.popups.wait_menu(15, "the menu of the dashboard's StatusNotifier item")
        run.shot("status-notifier-menu")
        dash.ui.click(dash.entry(App.menu_entries(menu), TEXT_CLOSE))
        dash.answer("ok", text(TEXT_ASK_EXIT_ONLINE, run.language))
        dash.program.expect_exit(20, 0, "CardDash after the StatusNotifier menu's Close")
        check(lock_is_free(run.instance_lock), "the one-instance lock is held after the close")
        dial = run.card.dial()
        check(dial.get("state") == "idle", f"the card's data call is {dial.get('state')} after the close")
        check(len(run.connection_records()) == 1, "the connection was not recorded")
    finally:
        host.stop()


def sigterm_with_unsaved_changes(run):
    dash = start_dashboard(run)
    dash.connect()
    # The running connection's record is only in memory until it ends.
    dash.stay_connected(2)
    check(not run.connection_records(), "a record was written before the connection ended")
    run.shot("before-sigterm")
    dash.program.signal(signal.SIGTERM)
    dash.program.expect_exit(20, 0, "CardDash after SIGTERM")
    check(lock_is_free(run.instance_lock), "the one-instance lock is held after SIGTERM")
    check(len(run.connection_records()) == 1,
          "the running connection's record was lost on SIGTERM (ConnectRecord.txt holds no record)")
    dial = run.card.dial()
    check(dial.get("state") == "idle", f"the card's data call is {dial.get('state')} after SIGTERM")


def second_instance(run):
    first = start_dashboard(run)
    second = run.start("CardDash")
    code = second.wait_exit(10, "a second CardDash")
    check(code == 0, f"a second CardDash ended with exit code {code}")
    check(not second.windows(), "a second CardDash showed a window")
    log = (run.root / "logs" / "CardDash-2.log").read_text(errors="replace").strip().splitlines()
    check(len(log) == 1 and "CardDash" in log[0],
          f"a second CardDash wrote {len(log)} lines on standard error, not one naming the running program")
    first.program.expect_running("when a second one started")
    check(not lock_is_free(run.instance_lock), "the first dashboard lost its one-instance lock")
