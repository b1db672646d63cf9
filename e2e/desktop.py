"""A private desktop session for one run: its own X display (Xvfb), a window
manager (openbox), an XEmbed notification area (tint2) and a session D-Bus
(which starts the accessibility bus on demand), with a scratch home.

Every process of the session, and every program the run starts in it, is
put into one process group, so that the session ends as a whole.
"""
import ctypes
import os
import select
import shutil
import signal
import subprocess
import time
from pathlib import Path

from facts import RunFailed, scale_factor, wait_for

# With QT_SCALE_FACTOR (scaled screens, passed to the programs) the screen
# grows by the factor, so that the scaled windows fit it.
SCREEN = "1024x768x24"

TINT2_RC = """\
# A bottom panel with the task list and the notification area.
panel_items = TS
panel_size = 100% 32
panel_position = bottom center horizontal
panel_layer = top
panel_background_id = 0
disable_transparency = 1
taskbar_mode = single_desktop
taskbar_name = 1
systray_padding = 4 2 4
systray_icon_size = 24
systray_sort = left2right
"""


def _end_with_runner():
    """In the child: it gets SIGTERM when the runner dies, however it dies."""
    pr_set_pdeathsig = 1
    ctypes.CDLL(None, use_errno=True).prctl(pr_set_pdeathsig, signal.SIGTERM)


def _read_line(fd, timeout, what):
    """One line from a pipe the child writes, waited for at most timeout s."""
    data = b""
    deadline = time.monotonic() + timeout
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise RunFailed(f"{what} did not start within {timeout} s")
        chunk = os.read(fd, 256)
        if not chunk:
            raise RunFailed(f"{what} ended during its start")
        data += chunk
    os.close(fd)
    return data.decode().strip()


class Desktop:
    """The session: start() brings it up, stop() ends every process in it."""

    def __init__(self, root: Path, language: str):
        self.root = root
        self.language = language
        self.group = 0  # the process group of the session (Xvfb's pid)
        self.processes = []
        self.env = {}
        self.display = None
        self.x = None  # the X connection of the checks (xwin.Screen)

    # ---- start and stop

    def start(self):
        for sub in ("home", "run", "logs"):
            (self.root / sub).mkdir(parents=True, exist_ok=True)
        os.chmod(self.root / "run", 0o700)
        self.display = self._start_x()
        self.env = self._session_env()
        self._spawn("openbox", ["openbox", "--sm-disable"])
        from xwin import Screen

        self.x = Screen(self.display)
        wait_for(self.x.has_window_manager, 15, "the window manager (openbox) to manage the screen")
        rc = self.root / "tint2rc"
        rc.write_text(TINT2_RC)
        self._spawn("tint2", ["tint2", "-c", str(rc)])
        wait_for(lambda: self.x.tray_window() is not None, 15, "the notification area (tint2) to take the tray")
        self._start_bus()

    def _start_x(self):
        read, write = os.pipe()
        with self._log("Xvfb") as log:
            process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write), "-screen", "0", screen_size(), "-nolisten", "tcp", "-noreset"],
                pass_fds=(write,), stdout=log, stderr=subprocess.STDOUT, process_group=0,
                preexec_fn=_end_with_runner)
        os.close(write)
        self.group = process.pid
        self.processes.append(process)
        return ":" + _read_line(read, 20, "Xvfb")

    def _session_env(self):
        home = self.root / "home"
        # Nothing of the caller's desktop; a sanitizer build's options pass.
        env = {k: v for k, v in os.environ.items()
               if k in ("PATH", "USER", "LOGNAME", "SHELL", "TERM", "TZ", "QT_SCALE_FACTOR")
               or k.startswith(("ASAN_", "LSAN_", "UBSAN_", "TSAN_"))}
        env.update({
            "DISPLAY": self.display,
            "HOME": str(home),
            "XDG_CONFIG_HOME": str(home / ".config"),
            "XDG_STATE_HOME": str(home / ".local/state"),
            "XDG_DATA_HOME": str(home / ".local/share"),
            "XDG_CACHE_HOME": str(home / ".cache"),
            "XDG_DOCUMENTS_DIR": str(home / "Documents"),
            "XDG_RUNTIME_DIR": str(self.root / "run"),
            "QT_QPA_PLATFORM": "xcb",
            # The programs' widgets on the accessibility bus, each control
            # with its number (a switch the programs honour for these runs).
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "CARDDASH_ACCESSIBLE_IDS": "1",
            "CARDDASH_LANG": self.language,
            "LANG": "zh_CN.UTF-8" if self.language == "zh" else "en_US.UTF-8",
            # Pages opened after connecting go nowhere.
            "BROWSER": "true",
        })
        for key in ("XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"):
            Path(env[key]).mkdir(parents=True, exist_ok=True)
        return env

    def _start_bus(self):
        read, write = os.pipe()
        self._spawn("dbus", ["dbus-daemon", "--session", "--nofork", "--address",
                             "unix:path=" + str(self.root / "run" / "bus"), "--print-address=" + str(write)],
                    pass_fds=(write,))
        os.close(write)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = _read_line(read, 15, "the session D-Bus")

    def _log(self, name):
        return open(self.root / "logs" / f"{name}.log", "ab")

    def _spawn(self, name, argv, env=None, pass_fds=()):
        with self._log(name) as log:
            process = subprocess.Popen(argv, env=env or self.env, stdin=subprocess.DEVNULL, stdout=log,
                                       stderr=subprocess.STDOUT, pass_fds=pass_fds, process_group=self.group,
                                       preexec_fn=_end_with_runner)
        self.processes.append(process)
        return process

    def spawn(self, name, argv, env_extra=None):
        """A program of the run in the session, its output in logs/<name>.log."""
        env = dict(self.env)
        env.update(env_extra or {})
        return self._spawn(name, argv, env)

    def stop(self):
        if self.x:
            self.x.close()
            self.x = None
        if not self.group:
            return
        # Everything of the session at once: the programs, the bus and what
        # it started, the tray, the window manager, the display.
        for sig, grace in ((signal.SIGTERM, 5), (signal.SIGKILL, 5)):
            try:
                os.killpg(self.group, sig)
            except ProcessLookupError:
                break
            deadline = time.monotonic() + grace
            while time.monotonic() < deadline and self._group_alive():
                for p in self.processes:
                    p.poll()
                time.sleep(0.05)
            if not self._group_alive():
                break
        for p in self.processes:
            try:
                p.wait(timeout=1)
            except subprocess.TimeoutExpired:
                pass
        self.group = 0

    def _group_alive(self):
        try:
            os.killpg(self.group, 0)
            return True
        except ProcessLookupError:
            return False

    # ---- pictures

    def screenshot(self, path: Path):
        """The whole screen as a PNG (ImageMagick's import)."""
        path.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["import", "-display", self.display, "-window", "root", str(path)],
                       check=False, timeout=30, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def window_screenshot(self, window, path: Path):
        """One window as a PNG, without the rest of the screen."""
        path.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["import", "-display", self.display, "-window", hex(window), str(path)],
                       check=False, timeout=30, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def tools_missing():
    """The session's programs that are not installed."""
    return [t for t in ("Xvfb", "openbox", "tint2", "dbus-daemon", "import", "xdotool") if not shutil.which(t)]


def screen_size():
    """The screen's size: SCREEN, times the programs' scale factor."""
    factor = scale_factor()
    width, height, depth = SCREEN.split("x")
    return f"{round(int(width) * factor)}x{round(int(height) * factor)}x{depth}"
