"""tests/e2e/windows_uia.py: the Windows build read as Narrator and NVDA read it, through UI
Automation: tests/wine/uia_tree.cpp's client (its path comes from CTest) run under the session's
Wine, its tree read back, the board cell by cell as the tree tells it, the messages read out, and
what this Wine's client cannot do.

Where Wine gives no UI Automation client that far, a scenario says why and ends as skipped (the
exit code SKIPPED, which CTest reports as skipped), never as passed."""

import contextlib
import os
import re
import subprocess
import sys

import harness as h
from accessibility import neighbours
from windows_bundle import RT_VERSION, resources, version_strings

SKIPPED = 77  # the tests' SKIP_RETURN_CODE in tests/windows.cmake

# The client's exit codes (tests/wine/uia_tree.cpp), each with a line that gives the HRESULT.
NO_AUTOMATION, NO_PATTERN = 4, 7
REGDB_E_CLASSNOTREG, E_NOTIMPL = "0x80040154", "0x80004001"

BUTTON, COMBO_BOX, EDIT, TEXT, CUSTOM, WINDOW = 50000, 50003, 50004, 50020, 50025, 50032


class Element:
    """One line of the client's tree: its depth and its properties, by name."""

    def __init__(self, line):
        depth, *fields = line.split("\t")
        self.depth = int(depth)
        self.properties = dict(field.split("=", 1) for field in fields)
        self.name = self.text("name")
        self.type = int(self.properties["type"])
        self.description = self.text("description")
        self.enabled, self.offscreen, self.focusable = (self.properties[k] == "1"
                                                         for k in ("enabled", "offscreen", "focusable"))
        # None where the element has no bounds (UI Automation's value for none: "-", or Wine's
        # "not supported", as for an element of no size).
        rect = self.properties["rect"]
        self.rect = tuple(int(v) for v in rect.split()) if re.fullmatch(r"-?\d+( -?\d+){3}", rect) else None

    def text(self, key):
        return re.sub(r"\\(.)", lambda m: {"t": "\t", "n": "\n", "r": "\r"}.get(m.group(1), m.group(1)),
                      self.properties[key])

    def __repr__(self):
        return "<%d %r %d>" % (self.depth, self.name, self.type)


def client(s, *argv, timeout=60):
    """Runs the client under the session's Wine; returns its exit code and what it printed."""
    helper = os.environ.get("TESSELKA_UIA_TREE")
    s.require(helper and os.path.isfile(helper), "the client uia_tree.exe is built (TESSELKA_UIA_TREE=%r)" % helper)
    done = subprocess.run([s.wine, helper] + list(argv), env=s.base_env(), capture_output=True, timeout=timeout)
    return done.returncode, done.stdout.decode("utf-8", errors="replace")


def wine_version(s):
    out = subprocess.run([s.wine, "--version"], capture_output=True, text=True, timeout=30).stdout.strip()
    m = re.match(r"wine-(\d+)\.", out)
    return out, int(m.group(1)) if m else 0


def trees(s):
    """The trees of the windows titled "Tesselka", newest window first; each a list of Elements,
    its root first, in the order of a depth-first walk."""
    code, out = client(s, "Tesselka")
    s.require(code == 0, "the client reads the windows' trees (exit code %d: %s)" % (code, out.strip()))
    out_trees = []
    for line in out.splitlines():
        element = Element(line)
        if element.depth == 0:
            out_trees.append([])
        out_trees[-1].append(element)
    return out_trees


def no_client(s):
    """Why this Wine gives no UI Automation client at all, or None when it gives one. Wine 8
    registers no CUIAutomation class: its uiautomationcore's DllGetClassObject is an unimplemented
    stub. From Wine 10 on the class is there, so its absence fails the test. Asked before the
    game starts, the client finds no window in a Wine that gives it one."""
    s.prepare_wine()
    code, out = client(s, "Tesselka")
    version, major = wine_version(s)
    if code == NO_AUTOMATION and REGDB_E_CLASSNOTREG in out and major < 10:
        return "%s: %s (REGDB_E_CLASSNOTREG: this Wine registers no CUIAutomation class)" % (version, out.strip())
    return None


def skip(s, reason):
    """Ends the scenario as skipped; run() says why in the test's output."""
    s.skipped = reason


def run(name, scenario, description):
    """h.run, with a scenario that called skip() and failed nothing reported to CTest as skipped."""
    sessions = []

    def recorded(s):
        sessions.append(s)
        s.skipped = None
        scenario(s)

    try:
        h.run(name, recorded, description)
    except SystemExit as end:
        if end.code == 0 and sessions and sessions[0].skipped:
            print("%s: SKIPPED, nothing of it was checked: %s" % (name, sessions[0].skipped))
            sys.exit(SKIPPED)
        raise


class Board:
    """The main window's tree as the board's controls: the 49 cells by number, the commands, the
    counter, the chooser, and on a Qt before 6.8 the window's message element."""

    def __init__(self, s, tree):
        self.root = tree[0]
        named = {}
        for element in tree[1:]:
            named.setdefault(element.name, []).append(element)

        def one(name, kind):
            found = [e for e in named.get(name, []) if e.type == kind]
            s.require(len(found) == 1, "one %d element named %r (found %s)" % (kind, name, named.get(name)))
            return found[0]

        self.cells = {n: one("Polje %d" % n, BUTTON) for n in range(1, 50)}
        self.new_game = one("Nova Igra", BUTTON)
        self.solve = one("Rešenje", BUTTON)
        self.caption = one("Slagalica:", TEXT)
        self.chooser = one("Slagalica:", COMBO_BOX)
        self.counter = [e for e in tree if e.description == "proteklo vreme u sekundama"]
        self.messages = [e for e in tree[1:] if e.type == CUSTOM]
        self.elements = tree

    def empty_cells(self):
        return {n for n, cell in self.cells.items() if cell.description == "prazno"}


def main_board(s, all_trees, size=h.CLIENT_SIZE):
    """The main window's Board among the windows' trees: the root of the client area's size."""
    mains = [t for t in all_trees if t[0].type == WINDOW and t[0].rect and t[0].rect[2:] == tuple(size)]
    s.require(len(mains) == 1, "one window of %d x %d among the trees (roots %s)"
              % (size[0], size[1], [(t[0].name, t[0].rect) for t in all_trees]))
    return Board(s, mains[0])


def screen_rect(s, rect):
    """A rectangle of the main window's client area on the screen, where UI Automation tells it."""
    return (s.main.x + rect[0], s.main.y + rect[1], rect[2], rect[3])


def said_of(tile, cell):
    """What a cell says of the tile on it: tile N belongs on cell N, in every picture set."""
    return "Pločica %d, %s" % (tile, "na svom mestu" if tile == cell else "pripada polju %d" % tile)


def check_contents(s, board, what, messages=0):
    """The window holds its 49 cells and two commands, the caption, the counter, the chooser with
    its field and `messages` message elements, and nothing else: no tile, since the tiles are read
    through their cells, and no control hidden or left over."""
    field = [e for e in board.elements if e.type == EDIT and e.depth == board.chooser.depth + 1]
    known = [*board.cells.values(), board.new_game, board.solve, board.caption, board.chooser, *board.counter,
             *field, *board.messages]
    others = [e for e in board.elements[1:] if all(e is not k for k in known)]
    s.check(not others and len(board.counter) == 1 and len(field) == 1 and len(board.messages) == messages,
            "%s: the window holds the 49 cells, the two commands, the caption, the counter, the chooser with its "
            "field and %d message element(s), and nothing else: no tile, as the cells tell the tiles (besides: %s; "
            "counters %s, fields %s, messages %s)" % (what, messages, others, board.counter, field, board.messages))


def check_board(s, board, what):
    """Each cell but one names the tile on it in the game's words, each of the 48 tiles once, and
    the other says it is empty; exactly the cells beside the empty one take a Press; every cell
    shows, where the screen shows it. Returns (tile -> cell, empty cell)."""
    placed, odd = {}, []
    for n, cell in board.cells.items():
        words = cell.description.split(",")[0].split()
        tile = int(words[1]) if len(words) == 2 and words[0] == "Pločica" and words[1].isdigit() else None
        if tile is not None and cell.description == said_of(tile, n) and tile not in placed:
            placed[tile] = n
        elif cell.description != "prazno":
            odd.append((n, cell.description))
    empty = board.empty_cells()
    s.require(not odd and sorted(placed) == list(range(1, 49)) and len(empty) == 1,
              "%s: 48 cells each name a tile of their own, 'Pločica T, pripada polju T' or at home 'Pločica T, "
              "na svom mestu', and the one other says 'prazno' (not so: %s; empty %s)" % (what, odd, sorted(empty)))
    (hole,) = empty
    enabled = {n for n, cell in board.cells.items() if cell.enabled}
    s.check(enabled == neighbours(hole), "%s: exactly the cells beside the empty cell %d are enabled for Press "
            "(enabled %s, beside it %s)" % (what, hole, sorted(enabled), sorted(neighbours(hole))))
    astray = {n: cell.rect for n, cell in board.cells.items()
              if cell.offscreen or cell.rect != screen_rect(s, h.cell_rect(n))}
    s.check(not astray, "%s: every cell shows, with its bounds on the screen (not so: %s)" % (what, astray))
    return placed, hole


# What the game reads out names the tiles beside the empty cell by their side of it, read from
# the top down and from left to right.
SIDES = (("gore", 0, -1), ("levo", -1, 0), ("desno", 1, 0), ("dole", 0, 1))


def empty_cell_message(placed, hole):
    """'prazno je polje 30: gore 22, levo 29, dole 38': the empty cell and the tile beside it on
    each side, by the layout's places."""
    on = {c: t for t, c in placed.items()}
    x, y, _, _ = h.cell_rect(hole)
    beside = []
    for word, dx, dy in SIDES:
        for n in sorted(neighbours(hole)):
            nx, ny, _, _ = h.cell_rect(n)
            if (nx - x) * dx > 0 or (ny - y) * dy > 0:
                beside.append("%s %d" % (word, on[n]))
    return "prazno je polje %d: %s" % (hole, ", ".join(beside))


# The game's log as Wine's debug output writes a UI Automation notification into it (Wine 10's
# UiaRaiseNotificationEvent is a stub that says what it was given, with WINEDEBUG=fixme+uiautomation).
MESSAGE_LOG = {"WINEDEBUG": "-all,fixme+uiautomation"}
NOTIFICATION = re.compile(r'UiaRaiseNotificationEvent \(\w+, \d+, \d+, L"((?:[^"\\]|\\.)*)"')


def wine_text(quoted):
    """A string as Wine's debug output quotes it, characters outside ASCII as four hex digits."""
    return re.sub(r'\\([0-9a-f]{4}|[nrt"\\])',
                  lambda m: {"n": "\n", "r": "\r", "t": "\t"}.get(m.group(1), m.group(1))
                  if len(m.group(1)) == 1 else chr(int(m.group(1), 16)), quoted)


def qt_version(s):
    """(major, minor) of the Qt in the game's folder, from its Qt6Core.dll's version information."""
    path = os.path.join(os.path.dirname(s.exe), "Qt6Core.dll")
    block = next((v for (kind, _), v in resources(path).items() if kind == RT_VERSION), b"")
    found = tuple(int(part) for part in re.findall(r"\d+", version_strings(block).get("FileVersion", ""))[:2])
    s.require(len(found) == 2, "Qt6Core.dll gives its version (%s)" % (found,))
    return found


def log_mark(s):
    """Where the game's log stands now, for read_out()."""
    return len(s.log_of(s.app))


def read_out(s, board, mark, qt):
    """The messages read out to UI Automation clients since `mark`: from Qt 6.8 on, the
    notifications that Qt raises, as Wine writes them into the game's log; before 6.8 the name of
    the window's message element in `board`, which holds the latest."""
    if qt >= (6, 8):
        return [wine_text(text) for text in NOTIFICATION.findall(s.log_of(s.app)[mark:])]
    return [e.name for e in board.messages]


def check_read_out(s, mark, qt, expected, what):
    """Waits up to 5 s for `expected` to be the last message read out since `mark`, and returns
    the main window's Board as it then stands."""
    now = {}

    def heard():
        now["board"] = main_board(s, trees(s))
        now["said"] = read_out(s, now["board"], mark, qt)
        return now["said"][-1:] == [expected]

    with contextlib.suppress(h.Failure):
        s.wait_until(heard, 5, "the message", interval=0.5)
    s.check(now["said"][-1:] == [expected], "%s: the message read out is %r (read out: %s)"
            % (what, expected, now["said"]))
    return now["board"]
