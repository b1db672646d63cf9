"""Starting the dashboard: with damaged files whose notices the user answers
late, after QuickDial ended and left the card off, and again while it (or
QuickDial) runs.
"""
import time

from dashboard import CLOSE, Dashboard
from facts import check, lock_is_free, wait_for
from runs_connection import close_dashboard, start_dashboard
from texts import text
from ui import App, text_of, walk

TEXT_FILE_KEPT_ASIDE = 593
TEXT_CARD_NOT_ANSWERING = 718

# A first line that does not match what follows: read in part, kept aside.
DAMAGED = {
    "ConnectRecord.txt": b"1\r\nTime:2008-05-06 09:05:03\r\nDuration:3600\r\nSend:1536\r\nReceive:2048\r\n\r\n"
                         b"Time:2008-04-06 09:05:03\r\nDuration:60\r\nSend:1\r\nReceive:2\r\n\r\n",
    "callrecord.txt": b"in :\"1\",\"2008-05-14 09:03:07\",5\r\r\nthis line is not a call\r\r\n",
}


def shows(program, fragment):
    """Whether one of the program's windows shows the text."""
    return any(fragment in " ".join(text_of(a) for a in walk(w)) for w in program.ui.windows())


def overlapping(places):
    """Pairs of the windows (title, x, y, w, h) that cover each other."""
    out = []
    for i, (a, ax, ay, aw, ah) in enumerate(places):
        for b, bx, by, bw, bh in places[i + 1:]:
            if ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah:
                out.append((a or "(untitled)", b or "(untitled)"))
    return out


def damaged_file_notice_answered_late(run):
    run.data_folder.mkdir(parents=True, exist_ok=True)
    for name, content in DAMAGED.items():
        (run.data_folder / name).write_bytes(content)
    dash = Dashboard(run, run.start("CardDash")).wait_started()
    # Each notice comes over the running window; the user reads it for a
    # while before answering (the start-up crashed when that took a second).
    said = text(TEXT_FILE_KEPT_ASIDE, run.language).split("%s")[1]
    left = list(DAMAGED)
    for k in range(len(DAMAGED)):
        name = wait_for(lambda: next((n for n in left if shows(dash.program, said) and shows(dash.program, n)), None),
                        30, f"notice {k + 1} about a damaged file")
        left.remove(name)
        check(any(App.find_control(w, CLOSE) is not None for w in dash.ui.windows()),
              "a notice about a damaged file came before the main window")
        run.shot(f"notice-{k + 1}")
        time.sleep(2)
        dash.program.expect_running(f"while the notice about {name} was up")
        dash.answer("ok", name)
    time.sleep(2)
    dash.program.expect_running("after the notices were answered")
    kept = sorted(p.name for p in run.data_folder.glob("*.unreadable-*"))
    check(len(kept) == 2, f"the damaged files were not both kept aside: {kept}")
    run.shot("running")
    close_dashboard(run, dash)


def start_after_quickdial_card_left_off(run):
    quick = run.start("QuickDial")
    run.wait_card(lambda c: c.dial().get("state") == "online", 45, "QuickDial to bring the card online")
    wait_for(lambda: not quick.windows(), 15, "QuickDial's window to hide once connected")
    Dashboard(run, quick).tray_menu(255)  # Disconnect
    quick.expect_exit(20, 0, "QuickDial after its tray Disconnect")
    check(run.card.status().get("power") == "off", "QuickDial left the card powered on")

    # The card is left off: the dashboard says so, and what to do.
    dash = run.start("CardDash")
    places = wait_for(lambda: (lambda p: p if len(p) >= 2 else None)(run.desktop.x.window_places(dash.pid)), 20,
                      "the splash and the start-up's progress window")
    run.shot("starting")
    check(not overlapping(places), f"start-up windows cover each other: {overlapping(places)} in {places}")
    said = text(TEXT_CARD_NOT_ANSWERING, run.language).split("\n")[0]
    board = Dashboard(run, dash)
    wait_for(lambda: shows(dash, said), 60, "the start-up to say that the card does not answer")
    run.shot("card-off")
    board.answer("ok", said)
    dash.expect_exit(20, 0, "CardDash after the card-off message")
    check(lock_is_free(run.instance_lock), "the one-instance lock is held after the start-up ended")


def second_start_brings_window_forward(run):
    dash = start_dashboard(run)
    dash.minimise()
    run.shot("in-tray")
    second = run.start("CardDash")
    code = second.wait_exit(10, "a second CardDash")
    check(code == 0, f"a second CardDash ended with exit code {code}")
    log = (run.root / "logs" / "CardDash-2.log").read_text(errors="replace").strip().splitlines()
    check(len(log) == 1 and "CardDash" in log[0], f"a second CardDash wrote {log} on standard error")
    wait_for(lambda: dash.program.windows(), 10, "the running dashboard's window to come back from the tray")
    run.shot("brought-forward")
    check(not second.windows(), "the second CardDash showed a window of its own")
    dash.program.expect_running("when a second one started")
    close_dashboard(run, dash)
    run.card.ask("power on")

    # QuickDial runs in the tray: the dashboard started again shows it.
    quick = run.start("QuickDial")
    run.wait_card(lambda c: c.dial().get("state") == "online", 45, "QuickDial to bring the card online")
    wait_for(lambda: not quick.windows(), 15, "QuickDial's window to hide once connected")
    third = run.start("CardDash")
    code = third.wait_exit(10, "CardDash while QuickDial runs")
    check(code == 0, f"CardDash started while QuickDial runs ended with exit code {code}")
    wait_for(lambda: quick.windows(), 10, "QuickDial's window to come back from the tray")
    run.shot("quickdial-brought-forward")
    Dashboard(run, quick).tray_menu(255)  # Disconnect
    quick.expect_exit(20, 0, "QuickDial after its tray Disconnect")
