"""The card goes away (pulled out while online, or during a call), hears a
call's tones, goes quiet (the window must still answer), or the dashboard is
locked (only emergency numbers may be called, and they must reach the card).
"""
import time

import pyatspi

from dashboard import (CONNECT, DIAL_DIGITS, DIAL_KEY_CALL, DIAL_KEY_CANCEL, DIAL_KEY_HANG_UP, DIAL_KEY_HASH, DIAL_KEY_STAR,
                       DIALOG_OK, RECORDS, SETTINGS, TEXT_LOCKED_EMERGENCY_ONLY, TOOLBAR_CONNECT, VOICE, Dashboard)
from facts import check, exit_description, lock_is_free, wait_for
from runs_connection import close_dashboard, start_dashboard
from texts import text
from ui import App, text_of

RECORDS_LIST = 1025
# What the locked window says where its panels were, and the text on unlocking.
UNLOCK_HINT = 1120
TEXT_UNLOCK_HINT = 720
# The lock-code dialog of the Setting menu.
TEXT_LOCK_CODE_MENU = 283
LOCK_CODE_NEW = 1123
LOCK_CODE_REPEAT = 1124
LOCK_EVERYTHING = 1257
TAKE_EFFECT_NOW = 1259


def expect_removal_end(run, dash, what):
    """After a removal the dashboard shows its balloon, then ends by itself."""
    code = dash.program.wait_exit(20, f"CardDash after the card was pulled out {what}")
    check(code == 0, f"CardDash ended with {exit_description(code)} after the card was pulled out {what}")
    check(lock_is_free(run.instance_lock), "the one-instance lock is held after the removal")


def removal_while_online(run):
    dash = start_dashboard(run)
    dash.connect()
    dash.stay_connected(2)
    run.card.ask("remove")
    run.shot("removed")
    expect_removal_end(run, dash, "while online")
    check(len(run.connection_records()) == 1, "the connection cut by the removal was not recorded")


def dial(dash, number):
    """Types a number on the dial pad's keys and presses Call."""
    dash.press_toolbar(VOICE)
    for digit in number:
        dash.ui.press(dash.panel_control(DIAL_DIGITS[digit]))
    dash.ui.press(dash.panel_control(DIAL_KEY_CALL))


def removal_during_call(run):
    dash = start_dashboard(run)
    run.card.ask("call connect-delay 300")
    dial(dash, "5550500")
    run.wait_card(lambda c: c.call().get("state") == "active", 20, "the call to 5550500 to be connected")
    run.shot("in-call")
    run.card.ask("remove")
    expect_removal_end(run, dash, "during a call")
    records = run.record_lines("callrecord.txt")
    check(any(b"5550500" in line for line in records), "the call cut by the removal was not recorded")


def silent_card_window_answers(run):
    dash = start_dashboard(run)
    run.card.ask("fault silent")
    run.shot("card-silent")
    # For 12 s (two network polls and more) the window switches panels at
    # once: each switch shows its panel within the bound.
    bound = 0.5
    views = [(RECORDS, RECORDS_LIST), (TOOLBAR_CONNECT, CONNECT)]
    worst, deadline, k = 0.0, time.monotonic() + 12, 0
    while time.monotonic() < deadline:
        button, marker = views[k % 2]
        k += 1
        start = time.monotonic()
        dash.press_toolbar(button)
        wait_for(lambda: dash.panel_control(marker, timeout=0) is not None, 10, f"the panel with control {marker}")
        worst = max(worst, time.monotonic() - start)
    run.shot("still-answering")
    check(worst <= bound, f"with a silent card the window took {worst:.2f} s to switch a panel (bound {bound} s)")
    run.card.ask("fault none")
    dash.program.expect_running("with a silent card")
    close_dashboard(run, dash)


def star_tone_in_call(run):
    """In a call the keys send tones: the star key clicked in its middle sends
    the star tone (there is no '+' tone), and the card hears 1, * and #."""
    dash = start_dashboard(run)
    run.card.ask("call connect-delay 300")
    dial(dash, "5550500")
    run.wait_card(lambda c: c.call().get("state") == "active", 20, "the call to 5550500 to be connected")
    dash.ui.press(dash.panel_control(DIAL_DIGITS["1"]))
    dash.ui.click(dash.panel_control(DIAL_KEY_STAR))
    dash.ui.press(dash.panel_control(DIAL_KEY_HASH))
    run.wait_card(lambda c: c.call().get("dtmf") == "1,*,#", 10, "the tones 1, * and # to reach the card")
    run.shot("tones-sent")
    dash.ui.press(dash.panel_control(DIAL_KEY_HANG_UP))
    run.wait_card(lambda c: c.call().get("state") == "idle", 20, "the call to end")
    close_dashboard(run, dash)


def dialled(run):
    return [n for n in run.card.call().get("dialled", "").split(",") if n and n != "-"]


def lock_everything(run, dash, code):
    """Sets a lock code from the Setting menu, everything locked from now on."""
    dash.ui.popups.forget()
    dash.press_toolbar(SETTINGS)
    entries = dash.ui.popups.wait_menu(10, "the Setting menu")
    dash.ui.click(dash.entry(App.menu_entries(entries), TEXT_LOCK_CODE_MENU))
    dialog = dash.ui.window_with_control(LOCK_CODE_REPEAT)
    for choice in (LOCK_EVERYTHING, TAKE_EFFECT_NOW):
        check(dash.ui.control(dialog, choice).getState().contains(pyatspi.STATE_CHECKED),
              f"the lock-code dialog does not offer choice {choice} first")
    for edit in (LOCK_CODE_NEW, LOCK_CODE_REPEAT):
        dash.ui.click(dash.ui.control(dialog, edit))
        run.pointer.type_text(code)
    run.shot("lock-code")
    dash.ui.press(dash.ui.control(dialog, DIALOG_OK))
    wait_for(lambda: App.find_control(dialog, LOCK_CODE_REPEAT) is None, 10, "the lock-code dialog to close")


def emergency_only(run, dash):
    """Locked, the emergency number reaches the card and an ordinary one is
    refused with the locked text before anything is dialled."""
    before = dialled(run)
    dial(dash, "110")
    run.wait_card(lambda c: len(dialled(run)) == len(before) + 1, 20, "the card to be dialled 110")
    check(dialled(run)[-1] == "110", f"the card was dialled {dialled(run)[-1]}, not the emergency number 110")
    run.shot("emergency-call")
    dash.ui.press(dash.panel_control(DIAL_KEY_HANG_UP))
    run.wait_card(lambda c: c.call().get("state") == "idle", 20, "the emergency call to end")
    for _ in "110":  # the typed number stays after the call
        dash.ui.press(dash.panel_control(DIAL_KEY_CANCEL))
    dial(dash, "5550123")
    dash.answer("ok", text(TEXT_LOCKED_EMERGENCY_ONLY, run.language))
    check(dialled(run) == before + ["110"], f"locked, the card was dialled {dialled(run)[len(before):]}")


def emergency_call_locked(run):
    # A locked dashboard (everything locked) may call only the card's
    # emergency numbers (EN): locked at once from the Setting menu, then
    # started locked.
    dash = start_dashboard(run)
    lock_everything(run, dash, "4821")
    wait_for(lambda: dash.shown_panel_control(CONNECT) is None, 10, "the connect panel to hide once locked")
    check(text(TEXT_UNLOCK_HINT, run.language) in text_of(dash.toolbar(UNLOCK_HINT)),
          "the locked window does not say how to unlock")
    run.shot("locked")
    emergency_only(run, dash)
    close_dashboard(run, dash)
    # The dashboard powered the card off as it ended: plugged in again.
    run.card.ask("power on")

    dash = Dashboard(run, run.start("CardDash")).wait_started(locked=True)
    run.shot("started-locked")
    check(dash.shown_panel_control(CONNECT) is None, "the dashboard started locked shows its connect panel")
    emergency_only(run, dash)
    close_dashboard(run, dash)
