"""Facts a run judges by, and the one bounded wait for a fact to hold.

A fact that the runner can only poll (a file, a lock, the card's state, a
window) is polled every 50 ms until it holds or its bound is over; the bound
names what was waited for, so that a failed run says what did not happen.
"""
import fcntl
import os
import time
from pathlib import Path

POLL_S = 0.05


class RunFailed(Exception):
    """A run's fact did not hold: the message says which."""


def scale_factor():
    """The programs' QT_SCALE_FACTOR (scaled screens), 1 without one."""
    try:
        return max(1.0, float(os.environ.get("QT_SCALE_FACTOR") or 1))
    except ValueError:
        return 1.0


def wait_for(condition, timeout, what):
    """The condition's first true value, polled until timeout seconds passed."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise RunFailed(f"waited {timeout:g} s for {what}")
        time.sleep(POLL_S)


def check(condition, what):
    if not condition:
        raise RunFailed(what)


def lock_is_free(path: Path):
    """True when nobody holds an flock on the file (as `flock -n` tries it)."""
    if not path.exists():
        return True
    fd = os.open(path, os.O_RDONLY | os.O_CLOEXEC)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        fcntl.flock(fd, fcntl.LOCK_UN)
        return True
    except BlockingIOError:
        return False
    finally:
        os.close(fd)


def lock_holders(path: Path):
    """The processes /proc/locks names as holding a lock on the file."""
    if not path.exists():
        return []
    st = path.stat()
    inode = f"{os.major(st.st_dev):02x}:{os.minor(st.st_dev):02x}:{st.st_ino}"
    holders = []
    for line in Path("/proc/locks").read_text().splitlines():
        fields = line.split()
        # "1: FLOCK  ADVISORY  WRITE 1234 00:2a:5678 0 EOF"
        if len(fields) >= 6 and fields[5] == inode:
            holders.append(int(fields[4]))
    return holders


def exit_description(code):
    if code is None:
        return "still running"
    if code < 0:
        return f"killed by signal {-code}"
    return f"exit code {code}"
