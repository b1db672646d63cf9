"""The programs' texts by number, in the run's language, read from the
tables the programs read (the Chinese master in UTF-8, the English
translation), so that a run looks for what the user sees.
"""
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent / "Localize"
TABLES = {"zh": SOURCE / "resource" / "resource.utf8.txt", "en": SOURCE / "en" / "resource.txt"}

# The message boxes' own buttons (the window base's standard button texts).
BOX_BUTTONS = {
    "zh": {"ok": "确定", "cancel": "取消", "yes": "是(&Y)", "no": "否(&N)"},
    "en": {"ok": "OK", "cancel": "Cancel", "yes": "&Yes", "no": "&No"},
}

_tables = {}


def text(number, language):
    """The text of a number; '' when the table has none."""
    if language not in _tables:
        table = {}
        for line in TABLES[language].read_text(encoding="utf-8").splitlines():
            key, sep, value = line.partition(";;;")
            if sep and key.strip().isdigit():
                table[int(key)] = value.replace("\\r\\n", "\n").replace("\\n", "\n")
        _tables[language] = table
    return _tables[language].get(number, "")


def menu_text(number, language):
    """A menu entry's text without its mnemonic and accelerator suffix."""
    return text(number, language).split("(&")[0].replace("&", "").strip()
