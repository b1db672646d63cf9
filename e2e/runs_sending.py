"""Sending messages through the write panel: the card pulled out while a
text goes to three recipients (what the card took is what "SMSSend.txt"
calls sent, the rest waits there unsent), and the card's outbox after a
restart (it shows what the card holds beside its received messages).
"""
import os
import stat

from dashboard import (DIALOG_OK, OUTBOX_LIST, SMS_BOX_LIST, SMS_COUNTER, WRITE_MESSAGE,
                       RECIPIENT_NEW, SEND_MESSAGE, SENDER_NUMBER, WRITE_TEXT)
from facts import check, wait_for
from runs_card import expect_removal_end
from runs_connection import close_dashboard, start_dashboard
from runs_messages import open_read_panel
from texts import text
from ui import App, text_of, walk

TEXT_UNSENT_KEPT = 665
STATE_SENT, STATE_UNSENT = 2, 3
PROGRESS_BAR = 1162  # of the progress window of a card operation


def progress_shown(dash):
    return any(App.find_control(w, PROGRESS_BAR) is not None for w in dash.ui.windows())


def outbox_file(run):
    """(number, state) of each message "SMSSend.txt" holds, in file order."""
    path = run.data_folder / "SMSSend.txt"
    if not path.exists():
        return []
    out, number = [], None
    for line in path.read_bytes().decode("gbk", "replace").splitlines():
        line = line.rstrip("\r")
        if line.startswith("Number:"):
            number = line[len("Number:"):].strip()
        elif line.startswith("State:") and number is not None:
            out.append((number, int(line[len("State:"):].strip() or 0)))
            number = None
    return out


def card_sent(run):
    return int(run.card.ask("sms sent"))


def write(run, dash, numbers, message):
    """The write panel with these recipients (typed with New) and text."""
    dash.press_toolbar(WRITE_MESSAGE)
    for number in numbers:
        dash.ui.press(dash.panel_control(RECIPIENT_NEW))
        dialog = dash.ui.window_with_control(SENDER_NUMBER)
        dash.ui.click(dash.ui.control(dialog, SENDER_NUMBER))
        run.pointer.type_text(number)
        dash.ui.press(dash.ui.control(dialog, DIALOG_OK))
        wait_for(lambda: App.find_control(dialog, SENDER_NUMBER) is None, 10, "the number dialog to close")
    dash.ui.click(dash.panel_control(WRITE_TEXT))
    run.pointer.type_text(message)
    wait_for(lambda: message in text_of(dash.panel_control(WRITE_TEXT)), 10, "the text to be typed")


def pull_while_sending(run):
    dash = start_dashboard(run)
    numbers = ["5550701", "5550702", "5550703"]
    write(run, dash, numbers, "E2E pulled while sending")
    run.shot("written")
    dash.ui.press(dash.panel_control(SEND_MESSAGE))
    run.wait_card(lambda c: card_sent(run) == 1, 30, "the card to send the first message")
    run.shot("sending")
    run.card.ask("remove")  # while it waits to send the second

    # The end box names what went and what did not; the progress window has
    # gone with the send.
    kept_text = text(TEXT_UNSENT_KEPT, run.language)
    wait_for(lambda: any(kept_text in " ".join(text_of(a) for a in walk(w)) for w in dash.ui.windows()), 30,
             "the box that tells what did not go")
    check(not progress_shown(dash), "the progress window stays beside the box at the end of the send")
    run.shot("told")
    said = dash.answer("ok", kept_text)
    expect_removal_end(run, dash, "while sending")
    on_card = sorted(number for _, number in run.card.messages("MO").values())
    kept = outbox_file(run)
    sent = sorted(number for number, state in kept if state == STATE_SENT)
    unsent = sorted(number for number, state in kept if state == STATE_UNSENT)
    # New puts each number first: the list, and the sending, run backwards.
    first, rest = numbers[-1], sorted(numbers[:-1])
    check(on_card == [first], f"the card took {on_card}, not only {first}")
    check(sent == on_card, f"SMSSend.txt calls {sent} sent, the card took {on_card}")
    check(unsent == rest, f"SMSSend.txt keeps {unsent} unsent, not {rest}")
    check("1" in said and "2" in said, f"the end box says '{said}', not that 1 went and 2 did not")
    mode = stat.S_IMODE(os.stat(run.data_folder / "SMSSend.txt").st_mode)
    check(mode == 0o600, f"SMSSend.txt has mode {mode:o}")


def switch_to_card_outbox(run, dash):
    """The read panel's folder list to the outbox (the card stays chosen)."""
    dash.ui.click(dash.panel_control(SMS_BOX_LIST))
    run.pointer.key("Down", "Return")
    wait_for(lambda: dash.shown_panel_control(OUTBOX_LIST), 10, "the outbox list")


def card_outbox_after_restart(run):
    for k in range(3):
        run.card.inject(f"555090{k}", f"E2E-received-{k}")
    dash = start_dashboard(run)
    numbers = ["5550801", "5550802"]
    write(run, dash, numbers, "E2E kept on the card")
    dash.ui.press(dash.panel_control(SEND_MESSAGE))
    run.wait_card(lambda c: card_sent(run) == 2, 40, "the card to send both messages")
    # The progress window goes once the last pause after the send is over.
    wait_for(lambda: not progress_shown(dash) and not text_of(dash.panel_control(WRITE_TEXT)), 20,
             "the send to end with the text box emptied")
    run.shot("sent")
    on_card = sorted(number for _, number in run.card.messages("MO").values())
    check(on_card == numbers, f"the card's outbox holds {on_card}")
    close_dashboard(run, dash)
    # The dashboard powered the card off as it ended: plugged in again.
    run.card.ask("power on")

    dash = start_dashboard(run)
    open_read_panel(dash)
    switch_to_card_outbox(run, dash)
    wait_for(lambda: len(App.table_rows(dash.panel_control(OUTBOX_LIST))) == 2, 20,
             "the card outbox to list the two messages the card holds")
    counter = text_of(dash.panel_control(SMS_COUNTER))
    check(counter.startswith("0/2/"), f"the card outbox's counter reads '{counter}', not 0/2/..")
    run.shot("card-outbox-after-restart")
    close_dashboard(run, dash)
