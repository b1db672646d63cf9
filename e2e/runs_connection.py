"""Connecting, disconnecting and connecting again, with messages arriving
before, during and after each connection: every one must be announced (the
read panel comes up and lists it) and listed once, whatever the service
object the dashboard holds by then. A busy dial keeps its error.
"""
import time

from dashboard import CLOSE, CONNECT, INBOX_LIST, READ_MESSAGE, TOOLBAR_CONNECT, Dashboard
from facts import check, lock_is_free, wait_for
from texts import text


def start_dashboard(run):
    return Dashboard(run, run.start("CardDash")).wait_started()


def close_dashboard(run, dash, connected=False):
    """Closes with the window's close button; the program must end cleanly."""
    dash.press_toolbar(CLOSE)
    if connected:
        dash.answer("ok")
    dash.program.expect_exit(20, 0, "CardDash after its close button")
    check(lock_is_free(run.instance_lock), "CardDash ended but its one-instance lock is still held")


def expect_announced(run, dash, number, text, timeout=20):
    """A message arrives on the card: the dashboard brings up its read panel
    and lists it, once."""
    run.card.inject(number, text)
    wait_for(lambda: dash.shown_panel_control(INBOX_LIST), timeout,
             f"the read panel to come up for the message '{text}'")
    wait_for(lambda: dash.inbox_holds(text) == 1, timeout, f"the message '{text}' to be listed once")


def connect_reconnect(run, during_online=True):
    dash = start_dashboard(run)
    run.shot("started")
    expect_announced(run, dash, "5550101", "E2E-before-connecting")
    run.shot("message-before")

    for session in (1, 2):
        dash.press_toolbar(TOOLBAR_CONNECT)
        dash.connect()
        dash.stay_connected(2)  # long enough to leave a record
        run.shot(f"connected-{session}")
        if during_online:
            expect_announced(run, dash, "5550102", f"E2E-online-{session}")
            dash.press_toolbar(TOOLBAR_CONNECT)
        else:
            run.card.inject("5550102", f"E2E-online-{session}")
        dash.disconnect()
        run.shot(f"disconnected-{session}")
        if not during_online:
            # Out of reach while online: listed once the card is read again.
            dash.press_toolbar(READ_MESSAGE)
            wait_for(lambda: dash.inbox_holds(f"E2E-online-{session}") == 1, 20,
                     f"the message that arrived online ({session}) to be listed after the disconnect")
        expect_announced(run, dash, "5550103", f"E2E-after-{session}")
        run.shot(f"message-after-{session}")

    dial = run.card.dial()
    check(dial.get("calls") == "2", f"the card saw {dial.get('calls')} data calls, not 2")
    records = run.connection_records()
    check(len(records) >= 2, f"ConnectRecord.txt holds {len(records)} records after two connections")
    for text in ["E2E-before-connecting", "E2E-online-1", "E2E-after-1", "E2E-online-2", "E2E-after-2"]:
        count = dash.inbox_holds(text)
        check(count == 1, f"the message '{text}' is listed {count} times at the end")
    dash.press_toolbar(TOOLBAR_CONNECT)
    dash.connect_panel_button(CONNECT)
    close_dashboard(run, dash)


def connect_reconnect_if2(run):
    # The service runs on the modem port: while online the card's messages
    # are out of reach, and the dashboard reads them again afterwards.
    connect_reconnect(run, during_online=False)


TEXT_LINE_BUSY = 701


def busy_dial_keeps_its_error(run):
    """A dial the network answers busy: its error, in the user's language,
    stays in the connect panel (nothing redials a dial that never
    connected) until the user acts."""
    dash = start_dashboard(run)
    run.card.ask("dial answer busy")
    dash.ui.press(dash.connect_panel_button(CONNECT))
    busy = text(TEXT_LINE_BUSY, run.language)
    wait_for(lambda: busy in dash.connection_text(), 20, f"the connect panel to say '{busy}'")
    run.shot("busy")
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        shown = dash.connection_text()
        check(busy in shown, f"the busy dial's error gave way to '{shown}'")
        time.sleep(0.2)
    dash.connect_panel_button(CONNECT)  # offered again
    run.shot("busy-10s")
    dial = run.card.dial()
    check(dial.get("calls") == "1", f"the card saw {dial.get('calls')} data calls after a busy dial, not 1")
    close_dashboard(run, dash)
