"""A walk through the dashboard in one language, photographed at every step
for people to look at (the screenshots target runs it in both languages):
start-up, connect (with the connected icon's tray menu), the records,
disconnect, the dial pad and a call being placed, call records, messages,
the phonebook, the tray menu, close. It checks that what the user reads is
in the run's language. With the runner's --guide it also takes the user
guide's pictures of the windows (the guide_pictures target).
"""
from dashboard import (CALL_RECORDS, CONNECT, CONNECTION_TEXT, DIAL_KEY_HANG_UP, DISCONNECT, INBOX_LIST, PHONEBOOK,
                       READ_MESSAGE, RECORDS, TEXT_ASK_DISCONNECT, TEXT_CLOSE, TEXT_DISCONNECT, TOOLBAR_CONNECT, VOICE,
                       WRITE_MESSAGE)
from facts import check, wait_for
from runs_card import dial
from runs_connection import close_dashboard, start_dashboard
from texts import text
from ui import text_of

TEXT_CONNECT = 442
TEXT_NOT_CONNECTED = 211
TEXT_RESTORE = 224
TEXT_MINIMISE = 204
TEXT_APP_TITLE = 561


def expect_text(acc, number, language, what):
    want = text(number, language).strip()
    got = text_of(acc).strip()
    check(want and want in got, f"{what} reads '{got}', not the {language} text {number} '{want}'")


# The PC phonebook the tour finds, in the run's language.
CONTACTS = {
    "zh": [("张伟", "13912345678", "zhangwei@example.cn"), ("王芳", "13800138000", ""), ("李娜", "02887654321", "")],
    "en": [("Alice Wang", "13912345678", "alice@example.com"), ("Bob Chen", "13800138000", ""),
           ("Carol Li", "02887654321", "")],
}


def write_phonebook(run):
    """The PC phonebook file ("Phonebook.txt", code page 936) with a few contacts."""
    contacts = CONTACTS[run.language]
    text = f"{len(contacts)}\r\n" + "".join(
        f"Name:{name}\r\nMobile:{mobile}\r\nHome:\r\nOffice:\r\nRemark:\r\nEmail:{email}\r\n\r\n"
        for name, mobile, email in contacts)
    run.data_folder.mkdir(parents=True, exist_ok=True)
    (run.data_folder / "Phonebook.txt").write_bytes(text.encode("gbk"))


def tour(run):
    lang = run.language
    run.card.inject("5550601", "E2E-tour-message")
    write_phonebook(run)
    dash = start_dashboard(run)
    check(dash.main.name == text(TEXT_APP_TITLE, lang),
          f"the main window is titled '{dash.main.name}', not text {TEXT_APP_TITLE} in {lang}")
    expect_text(dash.connect_panel_button(CONNECT), TEXT_CONNECT, lang, "the Connect button")
    expect_text(dash.panel_control(CONNECTION_TEXT), TEXT_NOT_CONNECTED, lang, "the connection text")
    run.shot("started")
    title = dash.main.name
    run.guide_shot("main-started", dash.program, title)

    dash.connect()
    # The card sends 4000 bytes a second: a few seconds of traffic to show.
    run.wait_card(lambda c: int(c.dial().get("sent", "0")) > 12000, 20, "a few seconds of traffic")
    run.shot("connected")
    run.guide_shot("main-connected", dash.program, title)
    # The connected icon's menu: the main icon's, with Disconnect; the window
    # is in sight, so Restore is greyed.
    entries = dash.open_tray_menu(icon=1)
    run.shot("tray-menu-connected")
    check(dash.entry_enabled(dash.entry(entries, TEXT_DISCONNECT)), "the connected icon's menu has no Disconnect")
    check(not dash.entry_enabled(dash.entry(entries, TEXT_RESTORE)), "Restore is offered for a window in sight")
    dash.ui.pointer.key("Escape")
    dash.press_toolbar(RECORDS)
    run.shot("records-while-online")
    dash.press_toolbar(TOOLBAR_CONNECT)
    dash.ui.press(dash.connect_panel_button(DISCONNECT))
    asked = dash.answer("yes", text(TEXT_ASK_DISCONNECT, lang))
    check(text(TEXT_ASK_DISCONNECT, lang) in asked, "the disconnect question is not in the run's language")
    run.wait_card(lambda c: c.dial().get("state") == "idle", 30, "the card's data call to end")
    dash.connect_panel_button(CONNECT)
    run.shot("disconnected")
    dash.press_toolbar(RECORDS)
    wait_for(lambda: dash.panel_control(1025) is not None, 10, "the connection records")
    run.shot("records")
    run.guide_shot("main-records", dash.program, title)

    dash.press_toolbar(VOICE)
    run.shot("dial-pad")
    # A call being placed: the network does not answer until it is hung up.
    run.card.ask("call connect-delay off")
    dial(dash, "5550100")
    run.wait_card(lambda c: c.call().get("state") == "dialling", 20, "the card to be dialling 5550100")
    run.shot("calling")
    run.guide_shot("call-dialing", dash.program, title)
    dash.ui.press(dash.panel_control(DIAL_KEY_HANG_UP))
    run.wait_card(lambda c: c.call().get("state") == "idle", 20, "the call to end")

    for button, step in ((CALL_RECORDS, "call-records"), (WRITE_MESSAGE, "write-message")):
        dash.press_toolbar(button)
        run.shot(step)
    run.guide_shot("main-sms-write", dash.program, title)
    dash.press_toolbar(READ_MESSAGE)
    wait_for(lambda: dash.shown_panel_control(INBOX_LIST), 30, "the read panel")
    wait_for(lambda: dash.inbox_holds("E2E-tour-message") == 1, 30, "the card's message to be listed")
    # The card's messages read (its progress dialog gone): the list with
    # whole names and numbers; then a row chosen and the list scrolled to its
    # end: whole dates and times, and the text.
    wait_for(lambda: not [w for w in dash.ui.windows() if w is not dash.main], 30, "the card's messages to be read")
    run.shot("read-messages")
    run.guide_shot("main-sms-read", dash.program, title)
    inbox = dash.panel_control(INBOX_LIST)
    dash.ui.click(inbox.queryTable().getAccessibleAt(0, 0))
    dash.ui.pointer.key("End")
    run.shot("read-messages-dates")

    dash.press_toolbar(PHONEBOOK)
    book = wait_for(lambda: [w for w in dash.ui.windows() if w is not dash.main and w.name], 20,
                    "the phonebook window")[0]
    run.shot("phonebook")
    run.guide_shot("phonebook-pc", dash.program, book.name, alone=False)
    dash.ui.pointer.key("Escape")
    wait_for(lambda: book not in dash.ui.windows(), 10, "the phonebook window to close")

    # To the tray and back through its menu, which speaks the language too.
    dash.minimise()
    entries = dash.open_tray_menu()
    run.shot("tray-menu")
    for number in (TEXT_MINIMISE, TEXT_CLOSE):
        dash.entry(entries, number)
    check(not dash.entry_enabled(dash.entry(entries, TEXT_MINIMISE)), "Minimise is offered for a window in the tray")
    dash.ui.click(dash.entry(entries, TEXT_RESTORE))
    wait_for(lambda: dash.program.windows(), 10, "the main window to come back from the tray")
    dash.press_toolbar(TOOLBAR_CONNECT)
    run.shot("before-close")
    close_dashboard(run, dash)
