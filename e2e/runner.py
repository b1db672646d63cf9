#!/usr/bin/python3
"""End-to-end runs of the real CardDash and QuickDial against the simulated
card, each in a private desktop of its own (see README.md).

    runner.py [--build DIR] [--shots DIR] [--work DIR] [--guide DIR] RUN...   run these runs
    runner.py --list [--all]    the runs CTest registers (--all: every run)

--guide DIR: the tours also photograph the windows the user guide shows,
each window alone, as DIR/<picture>-<language>.png (the guide_pictures
target writes them into Localize/help/images/).

A run that fails today because of a known fault (known-failures.txt) is
skipped unless E2E_KNOWN_FAILING=1 is set or it is named with --force.
Exit code: 0 when every run passed, 1 otherwise.
"""
import argparse
import os
import shlex
import signal
import subprocess
import sys
import time
import traceback
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from scenarios import RUNS  # noqa: E402

# A run's own limit, below the CTest time-out (e2e/CMakeLists.txt).
RUN_LIMIT_S = 200


def known_failures():
    """{run: the fault that makes it fail today}."""
    out = {}
    for line in (HERE / "known-failures.txt").read_text().splitlines():
        line = line.strip()
        if line and not line.startswith("#"):
            name, _, fault = line.partition(" ")
            out[name] = fault.strip()
    return out


def run_one(name, args):
    from desktop import tools_missing
    from facts import RunFailed
    from harness import Run

    entry = RUNS[name]
    card = shlex.split(args.card) if args.card is not None else entry.card
    missing = tools_missing()
    if missing:
        print(f"{name}: FAILED: not installed: {', '.join(missing)} (scripts/install-deps.sh)")
        return False
    start = time.monotonic()

    def over_time(*_):
        raise RunFailed(f"the run took longer than its limit of {RUN_LIMIT_S} s")

    # The run ends itself (and its desktop) before CTest's time-out would
    # kill the runner alone.
    signal.signal(signal.SIGALRM, over_time)
    signal.alarm(RUN_LIMIT_S)
    try:
        with Run(name, args.build, args.work, args.shots, entry.language, card, args.guide) as run:
            try:
                entry.body(run)
            except RunFailed:
                raise
            except Exception as error:
                # The bus loses a program that crashed: say so first.
                ended = run.ended_programs()
                if ended:
                    raise RunFailed(f"{ended} ({error})") from error
                raise
    except RunFailed as failure:
        print(f"{name}: FAILED after {time.monotonic() - start:.1f} s: {failure}")
        print(f"  folder: {args.work / name}  screenshots: {args.shots / name}")
        return False
    except Exception:  # a fault of the runner itself, with its trace
        print(f"{name}: ERROR after {time.monotonic() - start:.1f} s")
        traceback.print_exc()
        return False
    finally:
        signal.alarm(0)
    print(f"{name}: passed in {time.monotonic() - start:.1f} s")
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("runs", nargs="*")
    parser.add_argument("--build", type=Path, default=HERE.parent / "build")
    parser.add_argument("--work", type=Path, help="the runs' folders (default: BUILD/e2e-runs)")
    parser.add_argument("--shots", type=Path, help="screenshots (default: BUILD/e2e-shots)")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--all", action="store_true")
    parser.add_argument("--force", action="store_true", help="run known-failing runs too")
    parser.add_argument("--card", help="cardsim's options for these runs instead of their own (shell words)")
    parser.add_argument("--guide", type=Path, help="the user guide's pictures go here (the tours take them)")
    args = parser.parse_args()
    failing = known_failures()
    # SIGTERM (CTest, a user) ends the run through its teardown.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))

    if args.list:
        for name in RUNS:
            if args.all or name not in failing:
                print(name)
        return 0

    args.build = args.build.resolve()
    args.work = (args.work or args.build / "e2e-runs").resolve()
    args.shots = (args.shots or args.build / "e2e-shots").resolve()
    args.guide = args.guide.resolve() if args.guide else None
    unknown = [n for n in args.runs if n not in RUNS]
    if unknown or not args.runs:
        parser.error(f"unknown runs: {', '.join(unknown)}" if unknown else "name the runs (--list shows them)")
    force = args.force or os.environ.get("E2E_KNOWN_FAILING") == "1"
    chosen = []
    for name in args.runs:
        if name in failing and not force:
            print(f"{name}: skipped, known to fail today: {failing[name]}")
        else:
            chosen.append(name)
    if len(chosen) == 1:
        return 0 if run_one(chosen[0], args) else 1
    # The accessibility library binds itself to the bus of the first run it
    # sees in a process: each run gets a runner process of its own.
    passed = True
    for name in chosen:
        command = [sys.executable, str(Path(__file__).resolve()), "--build", str(args.build), "--work",
                   str(args.work), "--shots", str(args.shots), "--force", name]
        if args.card is not None:
            command[2:2] = ["--card", args.card]
        if args.guide is not None:
            command[2:2] = ["--guide", str(args.guide)]
        child = subprocess.Popen(command)
        try:
            code = child.wait()
        except SystemExit:  # SIGTERM: the run ends through its own teardown
            child.terminate()
            child.wait()
            raise
        passed = code == 0 and passed
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
