#!/usr/bin/env python3
"""bench/startup.py: start-up time and resident memory of Tesselka against two reference programs.

On a display server of its own (Xvfb with openbox), it starts four programs in
interleaved rounds, each round beginning with the next program (A, B, C, D, then
B, C, D, A, ...):

  a) tesselka, the game;
  b) minimal_qt_window, a bare Qt Widgets window of the game's client size;
  c) the Fifteen puzzle of Debian's sgt-puzzles, a GTK program;
  d) minimal_qt_window --with-text, the same bare window with one QLabel: the
     floor of any Qt window that shows text (it brings up the font system);
  e) with --compare, other builds of the game, to time a change before and after
     in the same rounds.

For each start it measures the wall time from just before the process is
started until its main window is mapped and drawn, and the resident memory
(VmRSS) one second after that. The window is looked for among the window
manager's clients (_NET_CLIENT_LIST) by its _NET_WM_PID, about 0.5 ms a look.
"Drawn" is judged from screenshots of the window taken 2 ms apart over a
connection of our own to the display (python-xlib; about 2 ms each, 0.4 ms more
than a client of our own over the raw socket took): for Tesselka, all 49 board cells show their
colour RGB(0, 49, 98) over their whole 60 x 60 square; for the minimal window,
every pixel shows its background RGB(0, 64, 128); for the others, the content is
not a single colour and then stays the same for a while (the time reported is
that of the first screenshot showing the final content). Every time is read
when the screenshot that proves it has been taken, so it errs late by at most
one poll (the poll interval is printed).

In every Tesselka round it then plays all three picture sets the way a player
does (types the set's name into the chooser, clicks "Nova Igra") and reads the
resident memory again one second after the last set is shown.

Python 3 and Debian's python3-xlib; the rest comes from Debian too: xvfb, openbox,
and xdotool to type and click like a player.
"""

from __future__ import annotations

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field

sys.dont_write_bytecode = True   # no __pycache__ left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests"))
import testkit  # noqa: E402  (the private display and PNG writer the tests use too)

try:
    from Xlib import X, display as xdisplay, error as xerror
except ImportError as missing:  # pragma: no cover - depends on the machine
    raise SystemExit("startup.py needs python3-xlib (tools/setup.sh installs it) for this python: %s" % missing)

WINDOW_COLOUR = (0, 64, 128)
CELL_COLOUR = (0, 49, 98)
CELL_SIZE = 60
SET_NAMES = ("Brojevi", "Zorvela", "Nerimo")
CHOOSER_POINT = (370, 28)    # inside the chooser's text field, client (312,18)-(451,39)
NEW_GAME_POINT = (135, 26)   # "Nova Igra"


def cell_places():
    """Top-left corners of cells 1 to 49, in the main window's client coordinates."""
    places = [(6 + 60 * ((n - 1) % 8), 84 + 60 * ((n - 1) // 8)) for n in range(1, 49)]
    places.append((6, 24))
    return places


CELLS = cell_places()


# --- Screenshots ---------------------------------------------------------------

class XConnection:
    """The few X11 requests the benchmark polls with, on a connection of its own: a process's
    viewable windows, a window's pixels (depth 24, 32 bits a pixel) and a property of the root."""

    def __init__(self, name: str):
        self.d = xdisplay.Display(name)
        self.root = self.d.screen().root
        self._atoms: dict[str, int] = {}

    def atom(self, name: str) -> int:
        if name not in self._atoms:
            self._atoms[name] = self.d.intern_atom(name)
        return self._atoms[name]

    def property_card32(self, window, name: str):
        """The first 32-bit value of a window's property, or None when it has none."""
        reply = window.get_full_property(self.atom(name), X.AnyPropertyType)
        return reply.value[0] if reply is not None and reply.format == 32 and len(reply.value) else None

    def visible_windows(self, pid: int):
        """The viewable windows of the window manager's clients (_NET_CLIENT_LIST) whose
        _NET_WM_PID is `pid`: three requests a client, where walking the window tree would
        ask about every frame and child on the screen."""
        found = []
        clients = self.root.get_full_property(self.atom("_NET_CLIENT_LIST"), X.AnyPropertyType)
        for wid in (clients.value if clients is not None else ()):
            window = self.d.create_resource_object("window", wid)
            try:
                if (self.property_card32(window, "_NET_WM_PID") == pid
                        and window.get_attributes().map_state == X.IsViewable):
                    found.append(window)
            except xerror.XError:
                continue    # the window went away while being looked at
        return found

    def pixels(self, window):
        """(width, height, stride, data) of the window's pixels as the screen shows them."""
        geometry = window.get_geometry()
        reply = window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF)
        if reply.depth != 24:
            raise ValueError(f"window depth {reply.depth}; run the display at depth 24")
        data = reply.data
        stride = len(data) // geometry.height if geometry.height else 0
        if stride < 4 * geometry.width:
            raise ValueError("the display does not store 32 bits per pixel")
        return geometry.width, geometry.height, stride, data

    def channel_offsets(self):
        """Byte offsets of red, green and blue within a 32-bit pixel."""
        screen = self.d.screen()
        visual = next(v for depth in screen.allowed_depths for v in depth.visuals
                      if v.visual_id == screen.root_visual)
        lsb_first = self.d.display.info.image_byte_order == X.LSBFirst

        def offset(mask: int) -> int:
            shift = (mask & -mask).bit_length() - 1
            return shift // 8 if lsb_first else 3 - shift // 8
        return tuple(offset(m) for m in (visual.red_mask, visual.green_mask, visual.blue_mask))

    def close(self):
        self.d.close()


class Shot:
    """One window's pixels, 32 bits per pixel."""

    def __init__(self, width: int, height: int, stride: int, data: bytes, offsets):
        self.width, self.height, self.stride, self.data = width, height, stride, data
        self.offsets = offsets      # of red, green and blue within a pixel

    def area_is(self, x: int, y: int, w: int, h: int, rgb) -> bool:
        """Whether every pixel of the rectangle has colour `rgb`."""
        if x < 0 or y < 0 or x + w > self.width or y + h > self.height:
            return False
        expected = [bytes([c]) * w for c in rgb]
        for row in range(y, y + h):
            begin = row * self.stride + 4 * x
            line = self.data[begin:begin + 4 * w]
            for channel, offset in enumerate(self.offsets):
                if line[offset::4] != expected[channel]:
                    return False
        return True

    def is_single_colour(self) -> bool:
        return all(self.data[o::4] == self.data[o:o + 1] * (len(self.data) // 4) for o in self.offsets)

    def content(self) -> bytes:
        """The colour channels alone, for comparing two screenshots."""
        return b"".join(self.data[o::4] for o in self.offsets)

    def rgb(self) -> bytes:
        """The pixels as 8-bit RGB, row by row."""
        out = bytearray(3 * self.width * self.height)
        r, g, b = self.offsets
        for y in range(self.height):
            line = self.data[y * self.stride:y * self.stride + 4 * self.width]
            row = out[3 * self.width * y:3 * self.width * (y + 1)]
            row[0::3], row[1::3], row[2::3] = line[r::4], line[g::4], line[b::4]
            out[3 * self.width * y:3 * self.width * (y + 1)] = row
        return bytes(out)


class Display:
    """An Xvfb server with openbox, and the X tools pointed at it."""

    def __init__(self, size: str = "1280x1024"):
        self.width, self.height = (int(v) for v in size.split("x"))
        self.server, self.name = testkit.start_xvfb((self.width, self.height))
        self.runtime_dir = tempfile.mkdtemp(prefix="tesselka-bench-")
        self.env = self._environment()
        self.conn = None
        self.window_manager = None
        try:
            self.conn = XConnection(self.name)
            self.offsets = self.conn.channel_offsets()
            self.window_manager = subprocess.Popen(testkit.WINDOW_MANAGERS["openbox"][0], env=self.env,
                                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.monotonic() + 10
            while self.conn.property_card32(self.conn.root, "_NET_SUPPORTING_WM_CHECK") is None:
                if time.monotonic() > deadline:
                    raise RuntimeError("openbox did not come up")
                time.sleep(0.05)
        except BaseException:
            self.close()
            raise

    def _environment(self) -> dict:
        env = dict(os.environ)
        # The same plain X11 session for every program: no Wayland, no session
        # manager, no user's session bus, a private runtime folder.
        for name in ("WAYLAND_DISPLAY", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM",
                     "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR", "GDK_SCALE"):
            env.pop(name, None)
        env.update(DISPLAY=self.name, XDG_RUNTIME_DIR=self.runtime_dir, QT_QPA_PLATFORM="xcb", GDK_BACKEND="x11")
        return env

    def x(self, argv) -> str:
        result = subprocess.run(argv, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        return result.stdout.decode(errors="replace")

    def visible_windows(self, pid: int):
        return self.conn.visible_windows(pid)

    def park_pointer(self):
        self.x(["xdotool", "mousemove", str(self.width - 1), str(self.height - 1)])

    def capture(self, window: int):
        """The window's pixels, or None while it cannot be read (not viewable, or gone)."""
        try:
            return Shot(*self.conn.pixels(window), self.offsets)
        except xerror.XError:
            return None

    def save_png(self, window: int, path: str):
        shot = self.capture(window)
        if shot is not None:
            with open(path, "wb") as out:
                out.write(testkit.png(shot.width, shot.height, shot.rgb()))

    def close(self):
        if self.conn is not None:
            self.conn.close()
        for process in (self.window_manager, self.server):
            if process is not None:
                testkit.stop(process)
        shutil.rmtree(self.runtime_dir, ignore_errors=True)


# --- One start ------------------------------------------------------------------

@dataclass
class Program:
    key: str
    title: str
    argv: list
    drawn: object          # Shot -> bool, or None for "not one colour, then unchanged"


@dataclass
class Start:
    mapped_ms: float
    drawn_ms: float
    rss_kib: int
    rss_detail: dict
    after_sets_kib: int | None = None
    poll_ms: list = field(default_factory=list)


def memory(pid: int) -> dict:
    return {field: testkit.proc_status(pid, field) for field in ("VmRSS", "RssAnon", "RssFile", "RssShmem")}


def tesselka_drawn(shot: Shot) -> bool:
    return all(shot.area_is(x, y, CELL_SIZE, CELL_SIZE, CELL_COLOUR) for x, y in CELLS)


def minimal_drawn(shot: Shot) -> bool:
    return shot.area_is(0, 0, shot.width, shot.height, WINDOW_COLOUR)


STABLE_FOR_S = 0.3   # how long unchanged content must stay to count as final
# A pause between polls. Polling flat out kept the X server so busy that the
# programs' own requests waited: the bare window measured 40 ms instead of 34.
POLL_PAUSE_S = 0.002


class Timeout(Exception):
    pass


def wait_drawn(display: Display, process: subprocess.Popen, program: Program, started: float,
               timeout: float):
    """Returns (window, mapped time, drawn time, final shot, poll intervals)."""
    deadline = started + timeout
    window = None
    while window is None:
        if process.poll() is not None:
            raise RuntimeError(f"{program.title} exited with code {process.returncode} before showing a window")
        if time.perf_counter() > deadline:
            raise Timeout(f"{program.title} showed no window in {timeout} s")
        candidates = display.visible_windows(process.pid)
        if not candidates:
            time.sleep(POLL_PAUSE_S)
        else:
            shots = [(w, display.capture(w)) for w in candidates]
            shots = [(w, s) for w, s in shots if s is not None]
            if shots:
                window = max(shots, key=lambda ws: ws[1].width * ws[1].height)[0]
    mapped = time.perf_counter()

    polls = []
    previous_time = None
    run_start = None        # (time, content) of the first shot of the current unchanged run
    while True:
        if time.perf_counter() > deadline:
            raise Timeout(f"{program.title} was not drawn in {timeout} s")
        shot = display.capture(window)
        now = time.perf_counter()
        if previous_time is not None:
            polls.append((now - previous_time) * 1000)
        previous_time = now
        if shot is None:
            time.sleep(POLL_PAUSE_S)
            continue
        if program.drawn is not None:
            if program.drawn(shot):
                return window, mapped, now, shot, polls
            time.sleep(POLL_PAUSE_S)
            continue
        if shot.is_single_colour():
            run_start = None
        else:
            content = shot.content()
            if run_start is None or run_start[1] != content:
                run_start = (now, content)
            elif now - run_start[0] >= STABLE_FOR_S:
                return window, mapped, run_start[0], shot, polls
        time.sleep(POLL_PAUSE_S)


def play_all_sets(display: Display, window: int, pid: int, timeout: float):
    """Starts one game with each picture set, as a player would, and checks each was shown.
    Returns the resident memory (KiB) half a second after each set was shown."""
    before = display.capture(window).content()
    resident = {}
    for name in SET_NAMES:
        display.x(["xdotool", "mousemove", "--window", str(window.id), *map(str, CHOOSER_POINT), "click", "1"])
        display.x(["xdotool", "key", "--clearmodifiers", "ctrl+a", "BackSpace"])
        display.x(["xdotool", "type", "--delay", "5", name])
        display.x(["xdotool", "mousemove", "--window", str(window.id), *map(str, NEW_GAME_POINT), "click", "1"])
        deadline = time.monotonic() + timeout
        while True:
            shot = display.capture(window)
            # A new game shows tiles on the block of 48 cells and leaves cell 49 empty.
            if (shot is not None and shot.content() != before
                    and shot.area_is(*CELLS[48], CELL_SIZE, CELL_SIZE, CELL_COLOUR)
                    and not any(shot.area_is(x, y, CELL_SIZE, CELL_SIZE, CELL_COLOUR) for x, y in CELLS[:48])):
                before = shot.content()
                break
            if time.monotonic() > deadline:
                raise Timeout(f'the game with "{name}" never showed')
            time.sleep(0.02)
        time.sleep(0.5)
        resident[name] = memory(pid)["VmRSS"]
    return resident


def measure(display: Display, program: Program, play_sets: bool, timeout: float, keep_shot: str | None):
    # Every program starts with the pointer in the same place, outside any window.
    display.park_pointer()
    started = time.perf_counter()
    process = subprocess.Popen(program.argv, env=display.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, cwd=display.runtime_dir)
    try:
        window, mapped, drawn, shot, polls = wait_drawn(display, process, program, started, timeout)
        time.sleep(max(0.0, drawn + 1.0 - time.perf_counter()))
        detail = memory(process.pid)
        start = Start(mapped_ms=(mapped - started) * 1000, drawn_ms=(drawn - started) * 1000,
                      rss_kib=detail["VmRSS"], rss_detail=detail, poll_ms=polls)
        if keep_shot:
            display.save_png(window, keep_shot)
        if play_sets:
            per_set = play_all_sets(display, window, process.pid, timeout)
            time.sleep(0.5)     # one second after the last set was shown
            after = memory(process.pid)
            start.after_sets_kib = after["VmRSS"]
            start.rss_detail.update({f"after {k}": v for k, v in after.items()})
            start.rss_detail.update({f"VmRSS after {k}": v for k, v in per_set.items()})
            if keep_shot:
                display.save_png(window, keep_shot.replace(".png", "-after-sets.png"))
        return start
    finally:
        testkit.stop(process, grace=3)


# --- Report ---------------------------------------------------------------------

def summary(values):
    return testkit.median(values), min(values), max(values)


def fmt(value, digits=1):
    return f"{value:.{digits}f}"


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tesselka", required=True, help="the game's executable")
    parser.add_argument("--minimal", required=True, help="the minimal_qt_window executable")
    parser.add_argument("--fifteen", default="/usr/games/sgt-fifteen", help="the peer's executable")
    parser.add_argument("--rounds", type=int, default=10, help="measured rounds (at least 10 for the report)")
    parser.add_argument("--timeout", type=float, default=30.0, help="seconds allowed for one start")
    parser.add_argument("--in-process-json", help="tesselka_bench's --benchmark_out file, for the move goals")
    parser.add_argument("--screenshots", help="folder for a PNG of each program as first drawn")
    parser.add_argument("--json-out", help="write every sample here")
    parser.add_argument("--sections", help="the tesselka_startup_sections executable: also time each start-up step")
    parser.add_argument("--fix-estimates", action="store_true",
                        help="with --sections, also time the game's start-up with single steps left out")
    parser.add_argument("--callgrind", action="store_true",
                        help="with --sections, also count each mode's instructions under valgrind --tool=callgrind")
    parser.add_argument("--compare", action="append", default=[], metavar="TITLE=EXE",
                        help="another build of the game, started in the same rounds: a change before and after")
    args = parser.parse_args()

    for tool in ("Xvfb", "openbox", "xdotool"):
        if not shutil.which(tool):
            print(f"startup.py: {tool} is missing (Debian: xvfb openbox xdotool)", file=sys.stderr)
            return 2
    compared = [entry.partition("=")[::2] for entry in args.compare]
    for path in (args.tesselka, args.minimal, args.fifteen, *(exe for _, exe in compared)):
        if not os.access(path, os.X_OK):
            print(f"startup.py: cannot run {path}", file=sys.stderr)
            return 2

    programs = [
        Program("tesselka", "Tesselka", [os.path.abspath(args.tesselka)], tesselka_drawn),
        Program("minimal", "Minimal Qt window", [os.path.abspath(args.minimal)], minimal_drawn),
        Program("fifteen", "Fifteen (sgt-puzzles)", [args.fifteen], None),
        Program("text", "Minimal Qt window + one label", [os.path.abspath(args.minimal), "--with-text"], None),
    ]
    programs += [Program(f"compare {i}", title, [os.path.abspath(exe)], tesselka_drawn)
                 for i, (title, exe) in enumerate(compared)]
    if args.screenshots:
        os.makedirs(args.screenshots, exist_ok=True)

    display = Display()
    samples = {p.key: [] for p in programs}
    try:
        # One round first, not counted: it fills the font and file caches that
        # every later start finds warm.
        for program in programs:
            measure(display, program, False, args.timeout, None)
        sections = (run_sections(display, args.sections, args.rounds, args.timeout, args.fix_estimates)
                    if args.sections else None)
        instructions = (count_instructions(display, args.sections, args.timeout, args.fix_estimates)
                        if args.sections and args.callgrind else None)
        for round_number in range(args.rounds):
            # Each round starts with another program, so that none is always the first.
            shift = round_number % len(programs)
            for program in programs[shift:] + programs[:shift]:
                keep = (os.path.join(args.screenshots, f"{program.key}.png")
                        if args.screenshots and round_number == 0 else None)
                start = measure(display, program, program.key == "tesselka", args.timeout, keep)
                samples[program.key].append(start)
                print(f"round {round_number + 1:2d} {program.title:24s} mapped {start.mapped_ms:7.1f} ms"
                      f"  drawn {start.drawn_ms:7.1f} ms  VmRSS {start.rss_kib / 1024:6.1f} MiB"
                      + (f"  after sets {start.after_sets_kib / 1024:6.1f} MiB" if start.after_sets_kib else ""),
                      file=sys.stderr, flush=True)
    finally:
        display.close()

    if args.json_out:
        with open(args.json_out, "w") as out:
            json.dump({k: [s.__dict__ for s in v] for k, v in samples.items()}, out, indent=1)

    report(programs, samples, args)
    if sections:
        report_sections(sections, args.rounds, instructions)
    return 0


def report(programs, samples, args):
    drawn = {k: summary([s.drawn_ms for s in v]) for k, v in samples.items()}
    mapped = {k: summary([s.mapped_ms for s in v]) for k, v in samples.items()}
    rss = {k: summary([s.rss_kib / 1024 for s in v]) for k, v in samples.items()}
    after = summary([s.after_sets_kib / 1024 for s in samples["tesselka"]])
    polls = [p for v in samples.values() for s in v for p in s.poll_ms]

    print(f"### Start-up: {args.rounds} interleaved rounds on Xvfb + openbox\n")
    print("Times run from just before the process is started to the first screenshot that shows the window "
          "drawn; VmRSS is read from /proc one second after that.\n")
    print("| program | window mapped, ms (median / min / max) | drawn, ms (median / min / max) "
          "| VmRSS 1 s after drawn, MiB (median / min / max) |")
    print("|---|---|---|---|")
    for p in programs:
        m, d, r = mapped[p.key], drawn[p.key], rss[p.key]
        print(f"| {p.title} | {fmt(m[0])} / {fmt(m[1])} / {fmt(m[2])} | {fmt(d[0])} / {fmt(d[1])} / {fmt(d[2])} "
              f"| {fmt(r[0])} / {fmt(r[1])} / {fmt(r[2])} |")
    print(f"| Tesselka after all three sets played | | | {fmt(after[0])} / {fmt(after[1])} / {fmt(after[2])} |")
    print(f"\nScreenshot poll interval: median {fmt(testkit.median(polls))} ms, "
          f"max {fmt(max(polls))} ms (each time errs late by at most one poll).")

    report_memory(samples, rss)

    t_min = drawn["tesselka"][0] / drawn["minimal"][0]
    t_peer = drawn["tesselka"][0] / drawn["fifteen"][0]
    t_text = drawn["tesselka"][0] / drawn["text"][0]
    m_min = rss["tesselka"][0] / rss["minimal"][0]
    m_peer = rss["tesselka"][0] / rss["fifteen"][0]
    m_text = rss["tesselka"][0] / rss["text"][0]
    a_min = after[0] / rss["minimal"][0]
    a_text = after[0] / rss["text"][0]
    print("\n| ratio (of medians) | time to drawn | VmRSS after start-up | VmRSS after all three sets |")
    print("|---|---|---|---|")
    print(f"| Tesselka / minimal Qt window | {t_min:.2f} | {m_min:.2f} | {a_min:.2f} |")
    print(f"| Tesselka / Fifteen | {t_peer:.2f} | {m_peer:.2f} | |")
    print(f"| Tesselka / minimal Qt window + one label | {t_text:.2f} | {m_text:.2f} | {a_text:.2f} |")
    print(f"| minimal Qt window + one label / minimal Qt window | {drawn['text'][0] / drawn['minimal'][0]:.2f} "
          f"| {rss['text'][0] / rss['minimal'][0]:.2f} | |")
    for p in programs:
        if p.key.startswith("compare"):
            print(f"| {p.title} / Fifteen | {drawn[p.key][0] / drawn['fifteen'][0]:.2f} "
                  f"| {rss[p.key][0] / rss['fifteen'][0]:.2f} | |")
            print(f"| {p.title} / minimal Qt window + one label | {drawn[p.key][0] / drawn['text'][0]:.2f} "
                  f"| {rss[p.key][0] / rss['text'][0]:.2f} | |")

    goals = [
        ("drawn within 1.15 x the minimal Qt window's time", t_min <= 1.15, f"{t_min:.3f} x"),
        ("drawn within 0.75 x Fifteen's time", t_peer <= 0.75, f"{t_peer:.3f} x"),
        ("VmRSS after start-up within 1.15 x the minimal Qt window's", m_min <= 1.15, f"{m_min:.3f} x"),
        ("VmRSS after all three sets within 1.5 x the minimal Qt window's", a_min <= 1.5, f"{a_min:.3f} x"),
    ]
    if args.in_process_json:
        goals += move_goals(args.in_process_json)
    print("\n| goal | measured | result |")
    print("|---|---|---|")
    for text, met, figure in goals:
        print(f"| {text} | {figure} | {'met' if met else 'missed'} |")


def report_memory(samples, rss):
    """Tesselka's resident memory step by step as the sets are played, beside the references'."""
    def median_of(key, field):
        return fmt(testkit.median([s.rss_detail[field] / 1024 for s in samples[key]]))

    tesselka = samples["tesselka"]
    print("\n| VmRSS of | MiB (median / min / max) | RssAnon, MiB (median) | RssFile, MiB (median) |")
    print("|---|---|---|---|")
    first = summary([s.rss_kib / 1024 for s in tesselka])
    print(f"| Tesselka, 1 s after drawn | {fmt(first[0])} / {fmt(first[1])} / {fmt(first[2])} "
          f"| {median_of('tesselka', 'RssAnon')} | {median_of('tesselka', 'RssFile')} |")
    for name in SET_NAMES:
        step = summary([s.rss_detail[f"VmRSS after {name}"] / 1024 for s in tesselka])
        print(f'| Tesselka, 0.5 s after "{name}" was shown | {fmt(step[0])} / {fmt(step[1])} / {fmt(step[2])} | | |')
    last = summary([s.after_sets_kib / 1024 for s in tesselka])
    print(f"| Tesselka, 1 s after the last set was shown | {fmt(last[0])} / {fmt(last[1])} / {fmt(last[2])} "
          f"| {median_of('tesselka', 'after RssAnon')} | {median_of('tesselka', 'after RssFile')} |")
    for key, title in (("minimal", "Minimal Qt window"), ("fifteen", "Fifteen"),
                       ("text", "Minimal Qt window + one label")):
        r = rss[key]
        print(f"| {title}, 1 s after drawn | {fmt(r[0])} / {fmt(r[1])} / {fmt(r[2])} "
              f"| {median_of(key, 'RssAnon')} | {median_of(key, 'RssFile')} |")


def move_goals(path):
    with open(path) as source:
        runs = {b["name"]: b for b in json.load(source)["benchmarks"] if b.get("run_type", "iteration") == "iteration"}
    goals = []
    move = runs.get("BM_Move_WithRepaint")
    if move:
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[move.get("time_unit", "ns")]
        cpu_ms = move["cpu_time"] * scale
        goals.append(("a move with its repaint under 1 ms of CPU", cpu_ms < 1.0, f"{cpu_ms * 1000:.1f} us"))
    area = next((b for n, b in runs.items() if n.startswith("BM_Move_RepaintedArea")), None)
    if area:
        only = area["outside_px"] == 0 and area["unpainted_moves"] == 0
        goals.append(("a move repaints only the moved tile's squares", only,
                      f"{area['painted_px']:.0f} px painted, {area['outside_px']:.0f} px outside, "
                      f"{area['paints']:.1f} paint events per move"))
    return goals


SECTION_MODES = {
    "game": [],
    "minimal": ["--minimal"],
    "minimal-text": ["--minimal-text"],
}
# The game's start-up with one step left out or made smaller: what each would save.
VARIANT_MODES = {
    "without verifyPictures": ["--without-verify"],
    "without the window icon": ["--without-icon"],
    "without TForm2 at start-up": ["--without-dialog"],
    "without held messages": ["--without-held-messages"],
    "without the platform choice": ["--without-platform-choice"],
    "with shared-memory images (no MIT-SHM switch)": ["--with-shared-memory-images"],
    "without the destroyed-window watch": ["--without-destroyed-window-watch"],
    "all of: no verifyPictures, no TForm2": ["--without-verify", "--without-dialog"],
}


# The game after drawing plays all three sets and reports its heap after each.
MEMORY_MODES = {
    "as it is": ["--play-sets"],
}
SECTION_ROUNDS = 20   # at least: a single step's saving is a few ms in a noisy total


def run_sections(display: Display, probe: str, rounds: int, timeout: float, variants: bool):
    """Runs the section probe in every mode, interleaved, and returns
    {mode: {section: [value, ...]}}, sections in the order they were printed."""
    modes = dict(SECTION_MODES, **(VARIANT_MODES if variants else {}))
    modes.update({f"memory: {m}": a for m, a in MEMORY_MODES.items()} if variants else {})
    results = {mode: {} for mode in modes}
    order = list(modes.items())
    for round_number in range(max(rounds, SECTION_ROUNDS)):
        # Each round starts with another mode: in a fixed order the first mode of each round
        # ran 3 to 4 ms slower than modes that differ from it by no instruction.
        shift = round_number % len(order)
        for mode, extra in order[shift:] + order[:shift]:
            display.park_pointer()
            argv = [os.path.abspath(probe), *extra, "--launched-at", str(time.monotonic_ns())]
            out = subprocess.run(argv, env=display.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                 timeout=timeout, cwd=display.runtime_dir, check=True).stdout.decode()
            for line in out.splitlines():
                name, value = line[:34].strip(), float(line[34:].split()[0])
                results[mode].setdefault(name, []).append(value)
    return results


def count_instructions(display: Display, probe: str, timeout: float, variants: bool):
    """Instructions each mode runs until drawn, counted by callgrind: steady where
    times are not. Returns {mode: count}."""
    modes = dict(SECTION_MODES, **(VARIANT_MODES if variants else {}))
    counts = {}
    for mode, extra in modes.items():
        process = subprocess.Popen(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                                    os.path.abspath(probe), *extra],
                                   env=display.env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                   cwd=display.runtime_dir)
        _, err = process.communicate(timeout=timeout * 10)
        # Only the probe's own process: a child forked before an exec reports a count too.
        for line in err.decode(errors="replace").splitlines():
            if line.startswith(f"=={process.pid}==") and "Collected :" in line:
                counts[mode] = int(line.rsplit(":", 1)[1].strip())
    return counts


def report_sections(sections, rounds: int, instructions=None):
    runs = len(sections["game"]["total"])
    print(f"\n### Where start-up time goes (tesselka_startup_sections, median of {runs} runs; ms, the last row MiB)\n")
    print("| step | Tesselka | minimal Qt window | minimal window with one text label |")
    print("|---|---|---|---|")
    names = list(sections["game"])
    names += [n for n in sections["minimal-text"] if n not in names]
    tail = ["total", "CPU time when drawn", "VmRSS when drawn"]
    names = [n for n in names if n not in tail]
    for name in names + tail:
        cells = []
        for mode in SECTION_MODES:
            values = sections[mode].get(name)
            cells.append(fmt(testkit.median(values), 2) if values else "")
        print(f"| {name} | {' | '.join(cells)} |")

    variants = [v for v in VARIANT_MODES if v in sections]
    if not variants:
        return
    def medians(mode):
        return tuple(testkit.median(sections[mode][n]) for n in tail) + (min(sections[mode]["total"]),)

    instructions = instructions or {}

    def millions(mode):
        return f"{instructions[mode] / 1e6:.1f}" if mode in instructions else ""

    def saved_millions(mode):
        if mode in instructions and "game" in instructions:
            return f"{(instructions['game'] - instructions[mode]) / 1e6:.1f}"
        return ""

    if instructions:
        print(f"\nInstructions until drawn (callgrind, one run each): Tesselka {millions('game')} M, "
              f"minimal Qt window {millions('minimal')} M, with one text label {millions('minimal-text')} M.")

    base_time, base_cpu, base_rss, base_min = medians("game")
    print(f"\n### What leaving a start-up step out would save (same probe, interleaved, median of {runs} runs)\n")
    print("Wall and CPU time are noisy on a shared machine; callgrind's instruction count is the steady "
          "measure of what a step costs.\n")
    print("| Tesselka's start-up | wall to drawn, ms (median / min) | CPU time, ms (median) "
          "| instructions, M | saved, M | VmRSS when drawn, MiB | saved, MiB |")
    print("|---|---|---|---|---|---|---|")
    print(f"| as it is | {fmt(base_time, 1)} / {fmt(base_min, 1)} | {fmt(base_cpu, 1)} | {millions('game')} | "
          f"| {fmt(base_rss, 2)} | |")
    for mode in variants:
        t, c, m, lo = medians(mode)
        print(f"| {mode} | {fmt(t, 1)} / {fmt(lo, 1)} | {fmt(c, 1)} | {millions(mode)} | {saved_millions(mode)} "
              f"| {fmt(m, 2)} | {fmt(base_rss - m, 2)} |")

    memory_modes = [m for m in MEMORY_MODES if f"memory: {m}" in sections]
    if not memory_modes:
        return
    print(f"\n### Memory as the three sets are played (same probe, glibc's heap figures, median of {runs} runs, MiB)\n")
    print("| after | " + " | ".join(f"VmRSS ({m}) | heap in use | heap free, kept | mmapped" for m in memory_modes) + " |")
    print("|---|" + "---|---|---|---|" * len(memory_modes))
    for when in ("before", *(f"after {name}" for name in SET_NAMES)):
        cells = []
        for m in memory_modes:
            values = sections[f"memory: {m}"]
            for figure in ("VmRSS", "heap in use", "heap free, kept", "mmapped blocks"):
                cells.append(fmt(testkit.median(values[f"{figure} {when}"]), 2))
        label = "drawn (no set yet)" if when == "before" else when.replace("after ", "")
        print(f"| {label} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    sys.exit(main())
