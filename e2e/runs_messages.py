"""Messages under pressure: a burst of arrivals with the read panel open,
a deletion confirmed while another message arrives, and a burst read in
part before a restart.
"""
import pyatspi

from dashboard import DELETE_MESSAGES, INBOX_LIST, READ_MESSAGE, SMS_COUNTER
from facts import RunFailed, check, wait_for
from runs_connection import close_dashboard, start_dashboard
from ui import App, text_of

# The deletion confirmation's "do not ask again" box: it marks the dialog.
DELETE_CONFIRM_CHECK = 1203


def open_read_panel(dash):
    dash.press_toolbar(READ_MESSAGE)
    # The card's messages are read first, behind a progress window.
    wait_for(lambda: dash.shown_panel_control(INBOX_LIST), 30, "the read panel")
    wait_for(lambda: len(dash.ui.windows()) == 1, 30, "the card's messages to be loaded")


def burst_with_read_panel(run):
    dash = start_dashboard(run)
    open_read_panel(dash)
    texts = [f"E2E-burst-{k:02d}" for k in range(1, 21)]
    for k, text in enumerate(texts):
        run.card.inject(f"55503{k:02d}", text)
    on_card = run.card.messages("MT")
    check(len(on_card) == 20, f"the card holds {len(on_card)} of the 20 messages")

    def all_listed():
        rows = dash.inbox_rows()
        return all(sum(1 for row in rows if any(t in cell for cell in row)) == 1 for t in texts)

    try:
        wait_for(all_listed, 60, "all 20 messages to be listed once")
    except RunFailed:
        rows = dash.inbox_rows()
        counts = {t: sum(1 for row in rows if any(t in cell for cell in row)) for t in texts}
        missing = [t for t, n in counts.items() if n != 1]
        run.shot("burst-incomplete")
        raise RunFailed(f"{len(missing)} of 20 messages not listed exactly once: "
                        + ", ".join(f"{t} x{counts[t]}" for t in missing)) from None
    run.shot("burst-listed")
    close_dashboard(run, dash)


def delete_while_message_arrives(run):
    for number, text in (("5550401", "E2E-keep-first"), ("5550402", "E2E-delete-me"),
                         ("5550403", "E2E-keep-last")):
        run.card.inject(number, text)
    doomed = next(i for i, (_, n) in run.card.messages("MT").items() if n == "5550402")
    dash = start_dashboard(run)
    open_read_panel(dash)
    wait_for(lambda: len(dash.inbox_rows()) == 3, 20, "the three messages of the card to be listed")

    rows = dash.inbox_rows()
    row = next(r for r, cells in enumerate(rows) if any("E2E-delete-me" in c for c in cells))
    App.select_row(dash.panel_control(INBOX_LIST), row)
    delete = dash.panel_control(DELETE_MESSAGES)
    wait_for(lambda: delete.getState().contains(pyatspi.STATE_ENABLED), 10,
             "the Delete button to be enabled by the selection")
    dash.ui.press(delete)
    confirm = dash.ui.window_with_control(DELETE_CONFIRM_CHECK)
    run.shot("confirmation")

    # A message arrives while the user reads the question.
    arrived = run.card.inject("5550404", "E2E-arrived-during")
    run.wait_card(lambda c: c.messages("MT").get(arrived, ("",))[0] == "read", 20,
                  "the dashboard to read the message that arrived")
    try:
        # Today's dashboard lists it at once, under the open question.
        wait_for(lambda: dash.inbox_holds("E2E-arrived-during") == 1, 5, "the arrival to be listed")
    except RunFailed:
        pass  # a dashboard that applies it after the question is right too
    run.shot("arrived-during-confirmation")
    dash.ui.press(dash.ui.control(confirm, 1))

    # One message goes from the card: it must be the one selected.
    left = wait_for(lambda: (lambda m: m if len(m) == 3 else None)(run.card.messages("MT")), 20,
                    "a message to be deleted from the card")
    numbers = sorted(n for _, n in left.values())
    check(doomed not in left and numbers == ["5550401", "5550403", "5550404"],
          f"the card holds {numbers} after the delete: the selected message (5550402) must be the one gone")
    wait_for(lambda: sorted(c for r in dash.inbox_rows() for c in r if c.startswith("E2E-"))
             == ["E2E-arrived-during", "E2E-keep-first", "E2E-keep-last"], 20,
             "the list to show the two kept messages and the new one")
    run.shot("after-delete")
    close_dashboard(run, dash)


def burst_restart_unread(run):
    """A burst arrives, the user opens two; closed and started again, the
    other four are still unread (the card marked every one read when the
    dashboard read it)."""
    dash = start_dashboard(run)
    open_read_panel(dash)
    texts = [f"E2E-unread-{k}" for k in range(1, 7)]
    for k, text in enumerate(texts):
        run.card.inject(f"55502{k:02d}", text)
    wait_for(lambda: all(dash.inbox_holds(t) == 1 for t in texts), 60, "the burst of six to be listed")
    for text in ("E2E-unread-2", "E2E-unread-5"):
        rows = dash.inbox_rows()
        row = next(r for r, cells in enumerate(rows) if any(text in c for c in cells))
        # Opened: the one row selected.
        table = dash.panel_control(INBOX_LIST).queryTable()
        for selected in [r for r in range(table.nRows) if table.isRowSelected(r)]:
            table.removeRowSelection(selected)
        App.select_row(dash.panel_control(INBOX_LIST), row)
        wait_for(lambda: counter(dash).startswith(f"{4 if text.endswith('5') else 5}/6/"), 10,
                 f"the counter to count '{text}' read")
    run.shot("two-opened")
    statuses = {status for status, _ in run.card.messages("MT").values()}
    check(statuses == {"read"}, f"the card calls its messages {statuses}")
    close_dashboard(run, dash)
    run.card.ask("power on")

    dash = start_dashboard(run)
    open_read_panel(dash)
    wait_for(lambda: len(dash.inbox_rows()) == 6, 20, "the six messages to be listed after the restart")
    shown = counter(dash)
    run.shot("after-restart")
    check(shown.startswith("4/6/"), f"after the restart the inbox counter reads '{shown}', not 4/6/..")
    close_dashboard(run, dash)


def counter(dash):
    return text_of(dash.panel_control(SMS_COUNTER))
