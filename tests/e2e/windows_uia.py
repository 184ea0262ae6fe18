"""tests/e2e/windows_uia.py: the Windows build read as Narrator and NVDA read it, through UI
Automation: tests/wine/uia_tree.cpp's client (its path comes from CTest) run under the session's
Wine, its tree read back, the board as the tree tells it, and what this Wine's client cannot do.

Where Wine gives no UI Automation client that far, a scenario says why and ends as skipped (the
exit code SKIPPED, which CTest reports as skipped), never as passed."""

import os
import re
import subprocess
import sys

import harness as h
from accessibility import neighbours

SKIPPED = 77  # the tests' SKIP_RETURN_CODE in tests/windows.cmake

# The client's exit codes (tests/wine/uia_tree.cpp), each with a line that gives the HRESULT.
NO_AUTOMATION, NO_PATTERN = 4, 7
REGDB_E_CLASSNOTREG, E_NOTIMPL = "0x80040154", "0x80004001"

BUTTON, COMBO_BOX, EDIT, TEXT, WINDOW = 50000, 50003, 50004, 50020, 50032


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
        self.rect = tuple(int(v) for v in self.properties["rect"].split()) if self.properties["rect"] != "-" else None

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
    """The main window's tree as the board's controls: the tiles and cells by number, the
    commands, the counter and the chooser."""

    def __init__(self, s, tree):
        self.root = tree[0]
        named = {}
        for element in tree[1:]:
            named.setdefault(element.name, []).append(element)

        def one(name, kind):
            found = [e for e in named.get(name, []) if e.type == kind]
            s.require(len(found) == 1, "one %d element named %r (found %s)" % (kind, name, named.get(name)))
            return found[0]

        self.tiles = {n: one("Pločica %d" % n, BUTTON) for n in range(1, 49)}
        self.cells = {n: one("Polje %d" % n, TEXT) for n in range(1, 50)}
        self.new_game = one("Nova Igra", BUTTON)
        self.solve = one("Rešenje", BUTTON)
        self.caption = one("Slagalica:", TEXT)
        self.chooser = one("Slagalica:", COMBO_BOX)
        self.counter = [e for e in tree if e.description == "proteklo vreme u sekundama"]
        self.elements = tree

    def placed(self):
        """Where each tile says it stands: tile -> cell, from its description."""
        out = {}
        for n, tile in self.tiles.items():
            words = tile.description.split(",")[0].split()
            out[n] = int(words[-1]) if words[:2] == ["na", "polju"] else None
        return out

    def empty_cells(self):
        return {n for n, cell in self.cells.items() if cell.description == "prazno"}

    def enabled_tiles(self):
        return {n for n, tile in self.tiles.items() if tile.enabled}


def main_board(s, all_trees):
    """The main window's Board among the windows' trees: the root of the client area's size."""
    mains = [t for t in all_trees if t[0].type == WINDOW and t[0].rect and t[0].rect[2:] == h.CLIENT_SIZE]
    s.require(len(mains) == 1, "one window of 494 x 451 among the trees (roots %s)"
              % [(t[0].name, t[0].rect) for t in all_trees])
    return Board(s, mains[0])


def screen_rect(s, rect):
    """A rectangle of the main window's client area on the screen, where UI Automation tells it."""
    return (s.main.x + rect[0], s.main.y + rect[1], rect[2], rect[3])


def check_board(s, board, what):
    """The tiles stand on 48 different cells, the other cell says it is empty, exactly the tiles
    beside it are enabled, a tile says it is home exactly on its home cell, and each tile is where
    the screen shows its cell. Returns (tile -> cell, empty cell)."""
    placed = board.placed()
    empty = board.empty_cells()
    s.require(None not in placed.values() and len(set(placed.values())) == 48 and len(empty) == 1
              and empty.isdisjoint(placed.values()),
              "%s: the tiles stand on 48 different cells and the one other cell says it is empty (placed %s, "
              "empty %s)" % (what, placed, empty))
    (hole,) = empty
    beside = {t for t, c in placed.items() if c in neighbours(hole)}
    s.check(board.enabled_tiles() == beside, "%s: exactly the tiles beside the empty cell %d are enabled (enabled "
            "%s, beside it %s)" % (what, hole, sorted(board.enabled_tiles()), sorted(beside)))
    homes = [t for t, c in placed.items() if (t == c) != board.tiles[t].description.endswith("na svom mestu")]
    s.check(not homes, "%s: a tile says it is in its place exactly when it stands on its home cell %s" % (what, homes))
    astray = {t: board.tiles[t].rect for t, c in placed.items()
              if board.tiles[t].offscreen or board.tiles[t].rect != screen_rect(s, h.cell_rect(c))}
    s.check(not astray, "%s: every tile shows, with the bounds of the cell it names on the screen (not so: %s)"
            % (what, astray))
    return placed, hole
