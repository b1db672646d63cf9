"""The simulated card of a run: the cardsim program with its ports, device
table and control socket in the run's folder, and what the card says about
itself (what it received, its messages, its data and voice calls).
"""
import os
import select
import socket
import time
from pathlib import Path

from facts import RunFailed


def _fields(answer):
    """`key=value` words of an answer as a dict (values without spaces)."""
    out = {}
    for word in answer.split():
        if "=" in word:
            key, value = word.split("=", 1)
            out[key] = value
    return out


class Card:
    def __init__(self, build: Path, root: Path, args=()):
        self.program = build / "bin" / "cardsim"
        self.root = root
        self.args = list(args)
        self.table = root / "devices.txt"
        self.control = root / "card.ctl"
        self.process = None
        self._socket = None
        self._buffer = b""

    def start(self, spawn):
        """Starts the card through spawn(name, argv) and waits for its ports."""
        argv = [str(self.program), "--dir", str(self.root / "ports"), "--control", str(self.control),
                "--device-table", str(self.table), *self.args]
        self.process = spawn("cardsim", argv)
        deadline = time.monotonic() + 15
        while not self.control.exists() or not self.table.exists():
            if self.process.poll() is not None:
                raise RunFailed(f"cardsim ended at its start (exit code {self.process.returncode})")
            if time.monotonic() > deadline:
                raise RunFailed("cardsim did not open its control socket within 15 s")
            time.sleep(0.05)
        self._socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._socket.connect(str(self.control))
        # The socket exists before the ports: the card is ready when it says so.
        self.wait_status(lambda s: s.get("inserted") == "1", 15, "the card's ports")

    def stop(self):
        if self._socket:
            try:
                self.ask("quit")
            except (RunFailed, OSError):
                pass
            self._socket.close()
            self._socket = None

    # ---- control lines

    def ask(self, line, timeout=10):
        """Sends one control line; answers the text after OK, or raises on ERROR."""
        self._socket.sendall(line.encode() + b"\n")
        deadline = time.monotonic() + timeout
        while b"\n" not in self._buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self._socket], [], [], left)[0]:
                raise RunFailed(f"the card did not answer '{line}' within {timeout} s")
            chunk = self._socket.recv(65536)
            if not chunk:
                raise RunFailed("the card's control socket closed")
            self._buffer += chunk
        answer, self._buffer = self._buffer.split(b"\n", 1)
        answer = answer.decode("utf-8", "replace").strip()
        if answer.startswith("ERROR"):
            raise RunFailed(f"the card refused '{line}': {answer}")
        return answer[3:] if answer.startswith("OK ") else ""

    def status(self):
        return _fields(self.ask("status"))

    def wait_status(self, condition, timeout, what):
        deadline = time.monotonic() + timeout
        while not condition(self.status()):
            if time.monotonic() > deadline:
                raise RunFailed(f"waited {timeout:g} s for {what}")
            time.sleep(0.05)

    def dial(self):
        """The data call: state (idle, dialling, online, command), calls, ..."""
        return _fields(self.ask("dial status"))

    def call(self):
        """The voice call: state, number, dialled list, ..."""
        return _fields(self.ask("call status"))

    def received(self, port):
        return int(self.ask(f"received {port}"))

    def messages(self, storage="MT"):
        """{index: (status, number)} of a message storage."""
        words = self.ask(f"sms list {storage}").split()
        out = {}
        for word in words[1:]:
            index, status, number = word.split(":", 2)
            out[int(index)] = (status, number)
        return out

    def inject(self, number, text, storage="MT"):
        """A message arrives: answers its index on the card."""
        return int(self.ask(f"sms inject {storage} {number} {text}"))


def cardsim_exists(build: Path):
    return os.access(build / "bin" / "cardsim", os.X_OK)
