#!/usr/bin/env python3
"""tests/e2e/accessibility.py: the game read and played through AT-SPI alone, as a screen reader
does: what every control says it is, a whole game by Press ("Nova Igra", moves, "Rešenje", OK), the
events that follow the board and the counter, and the exit question's Yes; and, under GNOME, the
game shown once on the bus with GTK's platform theme in its process. What a screen reader finds is
read as it reads it, through libatspi's cache."""

import glob
import random
import time

import atspi
import harness as h


def neighbours(cell):
    """The cells beside `cell`, from the layout's rectangles."""
    x, y, _, _ = h.cell_rect(cell)
    out = set()
    for other in range(1, 50):
        ox, oy, _, _ = h.cell_rect(other)
        if sorted((abs(ox - x), abs(oy - y))) == [0, 60]:
            out.add(other)
    return out


class Game:
    """The main window as AT-SPI shows it: the board is its 49 cells, each holding a tile or none."""

    def __init__(self, a, app):
        self.a = a
        p = a.pyatspi
        self.window = a.window(app, p.ROLE_FRAME, "Tesselka")
        kids = a.children(self.window)
        self.cells = {n: a.one(self.window, p.ROLE_PUSH_BUTTON, "Polje %d" % n) for n in range(1, 50)}
        self.new_game = a.one(self.window, p.ROLE_PUSH_BUTTON, "Nova Igra")
        self.solve = a.one(self.window, p.ROLE_PUSH_BUTTON, "Rešenje")
        self.caption = a.one(self.window, p.ROLE_LABEL, "Slagalica:")
        self.chooser = [k for k in kids if k.getRole() == p.ROLE_COMBO_BOX]
        self.counter = [k for k in kids if k.getRole() == p.ROLE_LABEL and k.description == "proteklo vreme u sekundama"]
        self.separators = [k for k in kids if k.getRole() == p.ROLE_SEPARATOR]
        self.kids = kids

    def placed(self):
        """Where each tile stands by the cells' descriptions: tile -> cell ("Pločica 12, pripada
        polju 12" on cell 30 puts tile 12 there)."""
        out = {}
        for n, cell in self.cells.items():
            words = cell.description.split(",")[0].split()
            if words[:1] == ["Pločica"]:
                out[int(words[1])] = n
        return out

    def empty_cells(self):
        return {n for n, cell in self.cells.items() if cell.description == "prazno"}

    def pressable(self):
        """The tiles on the cells that take a Press."""
        placed = {c: t for t, c in self.placed().items()}
        return {placed.get(n) for n, cell in self.cells.items() if self.a.enabled(cell)}

    def text(self, cell):
        text = self.cells[cell].queryText()
        return text.getText(0, -1)


def check_start(s, a, g):
    p = a.pyatspi
    s.check(len(g.kids) == 49 + 2 + 4 + 1, "the main window has the 49 cells, two frames, four labels and the "
            "chooser as its children, and no tile: they are read through their cells (%d children)" % len(g.kids))
    s.check(len(g.separators) == 2 and not any(a.showing(x) for x in g.separators),
            "the two frames around the commands are separators that are not reported as showing")
    s.check(all(a.showing(c) and a.actions(c) == ["Press"] and not a.enabled(c) for c in g.cells.values()),
            "the 49 cells are push buttons named by their numbers that show, with Press, and before the first game "
            "none holds a tile to move")
    s.check(g.empty_cells() == set(range(1, 50)) and all(g.text(n).strip() == "prazno" for n in g.cells),
            "before the first game every cell says it is empty")
    s.check(a.actions(g.new_game) == ["Press"] and a.enabled(g.new_game), "'Nova Igra' is an enabled push "
            "button with Press")
    s.check(a.actions(g.solve) == ["Press"] and a.showing(g.solve) and not a.enabled(g.solve),
            "'Rešenje' is a push button with Press, disabled until the first game, as it looks")
    s.require(len(g.counter) == 1, "one label says it is the seconds counter")
    counter = g.counter[0]
    s.check(counter.name == "000" and a.value(counter) == 0, "the counter reads '000' with the value 0 "
            "(got %r, %r)" % (counter.name, a.value(counter)))
    s.require(len(g.chooser) == 1, "the chooser is a combo box")
    labelled = [t for kind, t in a.relations(g.chooser[0]) if kind == p.RELATION_LABELLED_BY]
    labels = [t for kind, t in a.relations(g.caption) if kind == p.RELATION_LABEL_FOR]
    s.check([x.name for x in labelled] == ["Slagalica:"] and [x.getRole() for x in labels] == [p.ROLE_COMBO_BOX],
            "the caption 'Slagalica:' is the label for the chooser, and the chooser is labelled by it "
            "(labelled by %s, label for %s)" % ([x.name for x in labelled], [x.getRoleName() for x in labels]))
    parts = a.children(g.chooser[0])
    s.check(len(parts) == 2 and parts[0].getRole() == p.ROLE_LIST and a.actions(g.chooser[0])[:1] == ["ShowMenu"],
            "the chooser keeps its list and its action to open it")
    field = parts[-1]
    s.check(field.getRole() == p.ROLE_TEXT and field.queryText().getText(0, -1) == "Brojevi"
            and a.has_state(g.chooser[0], p.STATE_EDITABLE),
            "the chooser is editable, and its field a text field that reads 'Brojevi' (%s, %r)"
            % (field.getRoleName(), field.queryText().getText(0, -1) if field.getRole() == p.ROLE_TEXT else None))


def check_board(s, a, g, what):
    """The cells' descriptions place every tile on a cell of its own and leave one cell empty, each
    cell reads its tile in one word, and exactly the cells of the tiles beside the empty cell offer
    a Press. Returns (tile -> cell, empty cell)."""
    placed = g.placed()
    empty = g.empty_cells()
    s.require(sorted(placed) == list(range(1, 49)) and len(set(placed.values())) == 48 and len(empty) == 1
              and empty.isdisjoint(placed.values()),
              "%s: the cells hold the 48 tiles, one each, and the one other cell says it is empty "
              "(placed %s, empty %s)" % (what, placed, empty))
    (hole,) = empty
    expected = {t for t, c in placed.items() if c in neighbours(hole)}
    s.check(g.pressable() == expected, "%s: exactly the cells of the tiles beside the empty cell %d are enabled for "
            "Press (tiles enabled %s, beside it %s)" % (what, hole, sorted(g.pressable()), sorted(expected)))
    homes = [t for t, c in placed.items() if (t == c) != g.cells[c].description.endswith("na svom mestu")]
    s.check(not homes, "%s: a cell says its tile is in its place exactly when it is its home cell %s" % (what, homes))
    words = {n: g.text(n) for n in g.cells}
    wrong = {n: w for n, w in words.items()
             if w.split() != [str(t) for t, c in placed.items() if c == n] + (["prazno"] if n == hole else [])}
    s.check(not wrong and len({len(w) for w in words.values()}) == 1,
            "%s: each cell's text is its tile's number in one word, or 'prazno', all of one length (wrong %s)"
            % (what, wrong))
    return placed, hole


def events_since(a, start, kind, name=None):
    return [e for e in a.events[start:] if e[0] == kind and (name is None or e[1] == name)]


def announced(a, start):
    """What the game announced since event `start`: as Qt 6.8's own announcements, or before 6.8
    as a notification shown anew."""
    return [e[4] if e[0] == "object:announcement" else e[1] for e in a.events[start:]
            if e[0] == "object:announcement"
            or (e[0] == "object:state-changed:showing" and e[2] == "notification" and e[3] == 1)]


def scenario(s):
    a = atspi.Accessibility(s)
    a.start()
    s.start_game(env=a.game_env())
    a.listen("window:activate", "object:announcement")
    g = Game(a, a.application(s.app.pid))
    sr = a.as_screen_reader
    sr(lambda: check_start(s, a, g))
    before = s.shot("start")

    # A new game by Press: it is announced, the board is described, and the counter ticks.
    mark = len(a.events)
    a.press(g.new_game)
    board = s.wait_shot(lambda shot: h.fresh_game_board(shot) and shot.region(h.BOARD) != before.region(h.BOARD),
                        10, "the new game's board", label="new-game")
    started = time.monotonic()
    a.wait_event(lambda e: announced(a, mark), 5, "the new game's announcement", since=mark)
    notes = announced(a, mark)
    s.check(notes[-1:] == ["Nova igra, prazno je polje 49: dole 1"], "the new game is announced with the one tile "
            "that may move (%s)" % notes)
    s.check(sr(lambda: a.enabled(g.solve)) and events_since(a, mark, "object:state-changed:enabled", "Rešenje"),
            "'Rešenje' is enabled by the new game, with a state-change event")
    placed, hole = sr(lambda: check_board(s, a, g, "new game"))
    s.check(hole == 49 and placed[1] == 1, "the new game leaves cell 49 empty with tile 1 on cell 1")
    s.check(sr(lambda: all(a.showing(c) and a.has_state(c, a.pyatspi.STATE_VISIBLE) for c in g.cells.values())),
            "through a screen reader's cache every cell shows and is visible once the game has begun")

    # The counter's value and its events follow the ticks, one a second, as the screen does.
    counter = g.counter[0]
    picture = board.region(h.COUNTER_AREA)
    game_mark = mark
    for tick in (1, 2, 3):
        a.wait_event(lambda e: len(events_since(a, game_mark, "object:property-change:accessible-value")) >= tick, 3,
                     "the counter's value event %d" % tick, since=game_mark)
        seen = s.wait_shot(lambda shot: shot.region(h.COUNTER_AREA) != picture, 1.5, "the counter to change on screen",
                           label="tick-%d" % tick)
        picture = seen.region(h.COUNTER_AREA)
        value, name, text = sr(lambda: (a.value(counter), counter.name, counter.queryText().getText(0, -1)))
        s.check(value >= tick and name == "%d" % value and text.strip() == name,
                "tick %d: the counter's value, name and text agree (value %r, name %r, text %r)"
                % (tick, value, name, text))
    elapsed = time.monotonic() - started
    s.check(2.0 <= elapsed <= 4.5, "three ticks take about three seconds (%.1f s)" % elapsed)

    # Moves by Press on the cells. A cell whose tile cannot move does nothing; one whose tile can
    # moves it into the empty cell, and the screen shows it where the cells say.
    rng = random.Random(17)
    for move in range(6):
        placed, hole = sr(lambda: check_board(s, a, g, "move %d" % move))
        movable = sr(g.pressable)
        stuck = rng.choice(sorted(set(placed) - movable))
        tile = rng.choice(sorted(movable))
        mark = len(a.events)
        shot = s.shot("before-move-%d" % move)
        a.press(g.cells[placed[stuck]])
        a.press(g.cells[placed[tile]])
        origin = placed[tile]
        moved = s.wait_shot(lambda sh: h.is_empty(sh, origin) and h.is_covered(sh, hole), 5,
                            "tile %d to move from cell %d to %d" % (tile, origin, hole), label="move-%d" % move)
        s.check(h.cell(moved, hole) == h.cell(shot, origin), "move %d: the pressed tile's picture moved" % move)
        a.wait_event(lambda e: any(note.startswith("Pločica %d " % tile) for note in announced(a, mark)), 5,
                     "the move's announcement", since=mark)
        after = sr(g.placed)
        s.check(after[stuck] == placed[stuck] and after[tile] == hole and
                {t: c for t, c in after.items() if t != tile} == {t: c for t, c in placed.items() if t != tile},
                "move %d: Press on the cell of tile %d moved nothing; Press on tile %d's moved it alone, from cell %d "
                "to %d" % (move, stuck, tile, origin, hole))
        described = {e[1] for e in events_since(a, mark, "object:property-change:accessible-description")}
        s.check(described == {"Polje %d" % origin, "Polje %d" % hole},
                "move %d: description changes come from the two cells alone (%s)" % (move, sorted(described)))
        now = {c for t, c in after.items() if t in sr(g.pressable)}
        toggled = {e[1] for e in events_since(a, mark, "object:state-changed:enabled")}
        before_move = {c for c in neighbours(hole)} - {hole}
        s.check(toggled == {"Polje %d" % c for c in now ^ before_move},
                "move %d: state changes come from the cells whose Press came or went (%s)" % (move, sorted(toggled)))
    last, _ = sr(lambda: check_board(s, a, g, "after the moves"))
    shuffled = s.shot("shuffled")

    # "Rešenje": the completion dialog is an alert that holds the keyboard focus itself, as no
    # control of it takes it, and says its message.
    mark = len(a.events)
    a.press(g.solve)
    app = a.application(s.app.pid)
    alert = a.window(app, a.pyatspi.ROLE_ALERT, "Slagalica kompletna !")
    dialog = h.open_dialog(s)
    s.check(dialog.name == "Tesselka", "the dialog's title stays 'Tesselka' (%r)" % dialog.name)
    message = [k.name for k in a.children(alert) if k.getRole() == a.pyatspi.ROLE_LABEL]
    s.check(message == ["Slagalica kompletna !"], "the alert's message is its one label (%s)" % message)
    ok = a.one(alert, a.pyatspi.ROLE_PUSH_BUTTON, "OK")
    a.wait_event(lambda e: e[0] == "window:activate" and e[2] == "alert", 5, "the alert's activation", since=mark)
    a.wait_event(lambda e: e[0] == "object:state-changed:focused" and e[2] == "alert" and e[3] == 1, 5,
                 "the alert to take the focus", since=mark)
    # Its message is also announced, once it holds the focus, as the moves are.
    focus = next(i for i in range(mark, len(a.events)) if a.events[i][0] == "object:state-changed:focused"
                 and a.events[i][2] == "alert" and a.events[i][3] == 1)
    a.wait_event(lambda e: announced(a, focus), 5, "the completion's announcement", since=focus)
    s.check(announced(a, focus) == ["Slagalica kompletna !"] and announced(a, mark)[-1:] == ["Slagalica kompletna !"],
            "the completion is announced once after the alert took the focus (%s)" % announced(a, mark))
    focused = sr(lambda: [k.name for k in [alert] + a.children(alert) if a.has_state(k, a.pyatspi.STATE_FOCUSED)])
    s.check(focused == ["Slagalica kompletna !"] and not a.has_state(ok, a.pyatspi.STATE_FOCUSABLE),
            "the alert holds the focus itself and no control in it takes it: no key stands for OK (focused: %s)"
            % focused)
    s.check(sr(lambda: a.actions(ok) == ["Press"] and a.enabled(ok) and a.showing(ok)),
            "OK is a push button with Press that shows")
    # While it shows, the main window takes no Press, as it takes no click.
    under = s.shot("under-dialog")
    a.press(g.new_game)
    a.press(g.cells[1])
    time.sleep(1.0)
    s.check(s.shot("pressed-under-dialog").region(h.BOARD) == under.region(h.BOARD) and g.placed()[1] == 1,
            "Press on 'Nova Igra' or a cell does nothing while the dialog shows")
    frozen = a.value(counter)
    a.pump(1.2)
    values = events_since(a, game_mark, "object:property-change:accessible-value")
    s.check(a.value(counter) == frozen and len(values) == frozen,
            "the counter stopped at %s, and it sent one value event a tick since the new game (%d)"
            % (frozen, len(values)))
    a.press(ok)
    s.wait_window_gone("Tesselka", h.DIALOG_SIZE, 5)
    solved = s.wait_shot(lambda sh: all(h.is_covered(sh, n) for n in range(1, 49)) and h.is_empty(sh, 49), 5,
                         "the solved board", label="solved")
    placed, hole = sr(lambda: check_board(s, a, g, "after OK"))
    s.check(all(placed[t] == t for t in placed), "after 'Rešenje' every cell says its tile stands at home")
    s.check(sr(lambda: [k.name for k in a.children(app)]) == ["Tesselka"],
            "the hidden dialog is no longer among the game's windows")
    # What the cells said before, checked against the pictures: each tile's picture stood on the
    # cell that said it held it.
    shown = h.arrangement(shuffled, h.board_cells(solved))
    wrong = [t for t, c in last.items() if shown[c] != t]
    s.check(not wrong, "before 'Rešenje' each tile's picture stood on the cell that said it held it "
            "(wrong for tiles %s)" % wrong)

    # The exit question is a stock box, answered by Press on its Yes.
    h.ask_to_close(s)
    question = a.window(app, a.pyatspi.ROLE_ALERT, "Confirm")
    a.press(a.one(question, a.pyatspi.ROLE_PUSH_BUTTON, "Yes"))
    h.expect_exit(s)
    shown_once_under_gnome(s, a)


def shown_once_under_gnome(s, a):
    """Under GNOME Qt loads GTK's platform theme where it is installed, as a desktop's Qt brings
    it, and GTK starts inside the game: the game still shows once on the accessibility bus."""
    if not glob.glob("/usr/lib/*/qt6/plugins/platformthemes/libqgtk3.so"):
        s.note("Qt's GTK platform theme (qt6-gtk-platformtheme) is not installed: under GNOME the game "
               "is read with Qt's own theme")
    s.start_game(env=dict(a.game_env(), XDG_CURRENT_DESKTOP="GNOME", XDG_SESSION_DESKTOP="gnome",
                          DESKTOP_SESSION="gnome"), name="tesselka-gnome")
    a.window(a.application(s.app.pid), a.pyatspi.ROLE_FRAME, "Tesselka")
    h.ask_to_close(s, how="delete-window")
    s.key("y")
    h.expect_exit(s)


if __name__ == "__main__":
    h.run("accessibility", scenario, __doc__)
