#!/usr/bin/env python3
"""bench/chooser_accessibility.py: what a key costs in the chooser with a megabyte in it, when an
assistive tool listens for its text changes, against the same key with the accessibility bridge off.

Each round starts the game on a private Xvfb display under openbox (the end-to-end harness's
session), pastes a megabyte into the chooser and types keys into it (xdotool), reading the game's
CPU time (user and system, /proc) over the keys. "bridge off": no accessibility bus, as on a
desktop with no assistive tool. "listener": a private session bus, QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
and a pyatspi listener of tests/e2e/atspi_field.py's registered for text, caret and selection
events, as a screen reader registers; the characters its events carried are counted too. The two
alternate, round after round; medians are printed.

    python3 bench/chooser_accessibility.py --exe build/bench/app/tesselka [--rounds N]
"""

import argparse
import os
import shutil
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import atspi_field  # noqa: E402
import harness as h  # noqa: E402
from chooser_long_text import paste_text  # noqa: E402
from testkit import median  # noqa: E402

KEYS = 100


def one_round(exe, listening):
    arguments = sys.argv
    sys.argv = [arguments[0], "--exe", exe]  # the session reads its own arguments
    try:
        s = h.Session("chooser_accessibility_bench")
    finally:
        sys.argv = arguments
    listener = None
    try:
        s.start_display()
        env = None
        if listening:
            address = s.start_bus("session-bus")
            env = atspi_field.game_env(address)
        s.start_game(env=env)
        if listening:
            listener = atspi_field.Listener(dict(s.base_env(), DBUS_SESSION_BUS_ADDRESS=address),
                                            os.path.join(s.tmp, "listener.log"))
        paste_text(s, timeout=60)
        time.sleep(1)
        mark = listener.mark() if listener else 0
        per_key = s.cpu_per_key("x" * (KEYS // 2), ["BackSpace"] * (KEYS // 2), settle=1) * 1000
        told = None
        if listener:
            events = listener.wait_events(mark, lambda e: len([x for x in e if "text-changed" in x["event"]]) >= KEYS)
            told = sum(x["characters"] for x in events)
        return per_key, told
    finally:
        if listener:
            listener.close()
        s.stop_all()
        shutil.rmtree(s.tmp, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    off, on, told = [], [], []
    for _ in range(args.rounds):
        off.append(one_round(args.exe, False)[0])
        per_key, characters = one_round(args.exe, True)
        on.append(per_key)
        told.append(characters)
    print("CPU time of the game per key with a megabyte in the chooser, ms (median of %d rounds of %d keys)"
          % (args.rounds, KEYS))
    print()
    print("| bridge off | listener registered | ratio | characters told for %d keys |" % KEYS)
    print("|---|---|---|---|")
    print("| %.2f | %.2f | %.2f × | %d |" % (median(off), median(on), median(on) / median(off), median(told)))
    print()
    print("rounds, bridge off: %s" % ", ".join("%.2f" % x for x in off))
    print("rounds, listener:   %s" % ", ".join("%.2f" % x for x in on))


if __name__ == "__main__":
    main()
