"""The card goes away (pulled out while online, or during a call), goes
quiet (the window must still answer), or has no R-UIM (only emergency
numbers may be called, and they must reach the card).
"""
import time

from dashboard import CONNECT, DIAL_DIGITS, DIAL_KEY_CALL, RECORDS, TOOLBAR_CONNECT, VOICE
from facts import check, exit_description, lock_is_free, wait_for
from runs_connection import close_dashboard, start_dashboard

RECORDS_LIST = 1025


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


def emergency_call_without_ruim(run):
    dash = start_dashboard(run)
    # Without an R-UIM only the card's emergency numbers (EN) may be called.
    dial(dash, "110")
    run.wait_card(lambda c: "110" in c.call().get("dialled", "").split(","), 20, "the card to be dialled 110")
    run.shot("emergency-call")
    close_dashboard(run, dash)
