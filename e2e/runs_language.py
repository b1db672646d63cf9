"""One language everywhere: every text the dashboard shows (its panels,
lists and the Setting menu) is in the run's language, and dates have one
form in the clock and in the lists.
"""
import re

from dashboard import INBOX_LIST, READ_MESSAGE, SETTINGS
from facts import check, wait_for
from runs_connection import close_dashboard, start_dashboard
from texts import text
from ui import text_of, walk

CLOCK = 1099
TEXT_APP_TITLE = 561
# Names and units that stay as they are in Chinese.
LATIN_KEPT = {"Orlinq", "Orvane", "Velmar", "CardDash", "QuickDial", "USB", "CDMA", "EV-DO", "1X", "KB", "KBPS",
              "Kbps", "PIN", "PUK", "UIM", "R-UIM", "SMS", "URL"}
CJK = re.compile(r"[\u3000-\u9fff\uff00-\uffef]")


def foreign_words(texts, language, title):
    """The words of texts that are not in the language."""
    out = set()
    for t in texts:
        t = t.replace(title, "")
        if language == "zh":
            out |= {w for w in re.findall(r"[A-Za-z][A-Za-z0-9-]+", t) if w not in LATIN_KEPT}
        elif CJK.search(t):
            out.add(t)
    return sorted(out)


def date_form(value):
    """The shape of the first date in a text: digits as 9 (12/13/2026 -> 99/99/9999)."""
    found = re.search(r"\d+[-/.]\d+[-/.]\d+", value)
    return re.sub(r"\d", "9", found.group(0)) if found else ""


def language_consistent(run):
    lang = run.language
    run.card.inject("5550701", "E2E-language")
    dash = start_dashboard(run)
    dash.press_toolbar(READ_MESSAGE)
    wait_for(lambda: dash.inbox_holds("E2E-language") == 1, 30, "the card's message to be listed")
    run.shot("read-panel")

    # What the program says, not the message's own text.
    texts = [t for t in (text_of(a) for a in walk(dash.main, limit=8)) if "E2E-" not in t]
    dash.ui.popups.forget()
    dash.press_toolbar(SETTINGS)
    entries = dash.ui.popups.wait_menu(10, "the Setting menu")
    texts += [name for name in dash.ui.menu_entries(entries)]
    run.shot("setting-menu")
    run.pointer.key("Escape")

    foreign = foreign_words(texts, lang, text(TEXT_APP_TITLE, lang))
    clock = text_of(dash.toolbar(CLOCK))
    listed = next(c for row in dash.inbox_rows() for c in row if date_form(c))
    check(not foreign, f"the dashboard shows texts not in {lang}: {foreign}")
    check(date_form(clock) == date_form(listed),
          f"the clock shows dates as '{clock}' but the message list as '{listed}'")
    dash.panel_control(INBOX_LIST)
    close_dashboard(run, dash)
