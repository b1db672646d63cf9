"""One end-to-end run: its folder, its private desktop, its simulated card
and the programs it starts, torn down as a whole whatever happens.
"""
import os
import shutil
import signal
import subprocess
from pathlib import Path

from card import Card
from desktop import Desktop
from facts import RunFailed, check, exit_description, wait_for
from xwin import Pointer

INSTANCE_LOCK = "VelmaritEVDOCard.lock"


class Program:
    """A program of the run, started as a separate process."""

    def __init__(self, run, name, process):
        self.run = run
        self.name = name
        self.process = process
        self.pid = process.pid
        self._ui = None

    @property
    def ui(self):
        """The program on the accessibility bus (attached at first use)."""
        if self._ui is None:
            from ui import App

            self._ui = App(self.pid, self.run.pointer).attach()
        return self._ui

    def alive(self):
        return self.process.poll() is None

    def wait_exit(self, timeout, what=None):
        """The exit code, once the program ended within timeout seconds."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise RunFailed(f"{what or self.name} did not end within {timeout:g} s") from None

    def expect_exit(self, timeout, code=0, what=None):
        got = self.wait_exit(timeout, what)
        if got != code:
            raise RunFailed(f"{self.name} ended ({exit_description(got)}), not with exit code {code}")

    def expect_running(self, what):
        if not self.alive():
            raise RunFailed(f"{self.name} ended ({exit_description(self.process.returncode)}) {what}")

    def signal(self, number=signal.SIGTERM):
        self.process.send_signal(number)

    def windows(self):
        """Titles of the program's windows that are shown."""
        return self.run.desktop.x.windows(self.pid)

    def tray_icons(self):
        return self.run.desktop.x.tray_icons(self.pid)


class Run:
    def __init__(self, name, build: Path, work: Path, shots: Path, language, card_args=(), guide: Path = None):
        self.name = name
        self.build = build
        self.root = work / name
        self.shots = shots
        self.guide = guide
        self.language = language
        self.card_args = list(card_args)
        self.desktop = None
        self.card = None
        self.pointer = None
        self.programs = []
        self._shot_number = 0

    def __enter__(self):
        shutil.rmtree(self.root, ignore_errors=True)
        shutil.rmtree(self.shots / self.name, ignore_errors=True)
        self.root.mkdir(parents=True)
        self.desktop = Desktop(self.root, self.language)
        try:
            self.desktop.start()
            # The runner reads the accessibility bus of this desktop.
            os.environ["DISPLAY"] = self.desktop.env["DISPLAY"]
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.desktop.env["DBUS_SESSION_BUS_ADDRESS"]
            from ui import wait_bus_ready

            wait_bus_ready()
            self.pointer = Pointer(self.desktop.env)
            system = self.root / "system"
            system.mkdir()
            self.desktop.env.update({
                "CARDDASH_SYSTEM_ROOT": str(system),
                "CARDDASH_DEVICE_TABLE": str(self.root / "devices.txt"),
                # The simulated card makes no IP link: dial with AT commands.
                "CARDDASH_RAS": "direct",
            })
            self.card = Card(self.build, self.root, self.card_args)
            self.card.start(self.desktop.spawn)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, kind, value, trace):
        if kind is not None and self.desktop and self.desktop.display:
            self.shot("failed")
        if self.card:
            self.card.stop()
        if self.desktop:
            self.desktop.stop()
        return False

    # ---- programs

    def start(self, program, args=(), env=None):
        name = f"{program}-{len(self.programs) + 1}"
        process = self.desktop.spawn(name, [str(self.build / "bin" / program), *args], env)
        started = Program(self, program, process)
        self.programs.append(started)
        return started

    def ended_programs(self):
        """Which programs ended, and how (for a run that lost one)."""
        return ", ".join(f"{p.name} ended ({exit_description(p.process.returncode)})"
                         for p in self.programs if not p.alive())

    # ---- what the run looks at

    @property
    def env(self):
        return self.desktop.env

    @property
    def data_folder(self):
        """Where the programs keep the user's records and messages."""
        return Path(self.env["XDG_DOCUMENTS_DIR"]) / "Velmarit"

    @property
    def instance_lock(self):
        """The one-instance lock file of the programs (in a folder of the
        runtime folder; a missing file is a lock nobody holds)."""
        runtime = Path(self.env["XDG_RUNTIME_DIR"])
        found = sorted(runtime.glob("**/" + INSTANCE_LOCK))
        return found[0] if found else runtime / "velmarit" / INSTANCE_LOCK

    def record_lines(self, name):
        """The lines of one of the user's files (none when it is missing)."""
        path = self.data_folder / name
        if not path.exists():
            return []
        return [line for line in path.read_bytes().split(b"\n") if line.strip()]

    def connection_records(self):
        """The connections "ConnectRecord.txt" holds (a block each, from its
        "Time:" line)."""
        return [line for line in self.record_lines("ConnectRecord.txt") if line.startswith(b"Time:")]

    def shot(self, step):
        """A screenshot for people to look at: <shots>/<run>/<nn>-<step>.png."""
        self._shot_number += 1
        self.desktop.screenshot(self.shots / self.name / f"{self._shot_number:02d}-{step}.png")

    def guide_shot(self, picture, program, title, alone=True):
        """A picture of the user guide, when the run takes them: the program's
        window of that title alone, as <guide>/<picture>-<language>.png.
        alone: first wait until it is the program's only window (no splash or
        notice in front of it, which would come out black)."""
        if self.guide is None:
            return
        path = self.guide / f"{picture}-{self.language}.png"
        if alone:
            wait_for(lambda: program.windows() == [title], 10, f"'{title}' to be the program's only window")
        window = wait_for(lambda: self.desktop.x.window_id(program.pid, title), 10, f"the window '{title}' to photograph")
        self.desktop.window_screenshot(window, path)
        check(path.exists(), f"the picture {path.name} was not written")

    def wait_card(self, condition, timeout, what):
        return wait_for(lambda: condition(self.card), timeout, what)
