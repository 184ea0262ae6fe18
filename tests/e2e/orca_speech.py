#!/usr/bin/env python3
"""tests/e2e/orca_speech.py: a game played with Debian's Orca screen reader as a blind player plays
it: Orca started first, with its speech on and its cache on, then the game, driven by Orca's own
keys alone (sent through XTEST), and heard through what Orca says (its debug log keeps every line it
speaks; there is no synthesizer). Flat review finds and clicks "Nova Igra"; each move goes from one
move's message to the next by the direction that the message gives and a click; "Rešenje" brings
"Slagalica kompletna !", whose OK flat review finds and clicks; and flat review reads the main window
again. The keys spent from one move's message to the next are counted over ten moves of tiles
chosen at random among those that the messages name. Orca, the game and the accessibility bus all
run on the test's private display and message bus, so a screen reader of the tester's own is never
reached."""

import random
import re

import atspi
import harness as h
import orca_session

# At most this many keys from one move's message to the next, on average: a move is cheap by ear.
KEYS_PER_MOVE = 8
MOVES = 10

# The keys that move Orca's review to the cell on that side of the one under review: the word
# before or after it on its line, or the line above or below at its place (Orca+keypad 4 and 6).
DIRECTION_KEYS = {"levo": "KP_Left", "desno": "KP_Right", "gore": "Insert+KP_Left", "dole": "Insert+KP_Right"}
NEXT_LINE, CLICK, FLAT_REVIEW = "KP_Page_Up", "KP_Divide", "KP_Subtract"

MESSAGE = re.compile(r"(?:notification )?(?:Nova igra|Pločica \d+ [^:]*), prazno je polje (\d+): (.*?)\.?$")
SIDE = re.compile(r"(gore|levo|desno|dole) (\d+)")


def heard_words(lines):
    """What Orca said of the board or the windows, its echo of the keys left out."""
    return [line.strip() for line in lines if line.strip() and line not in ("dash ", "slash ")]


class Player:
    """Orca's keys, counted, and what Orca said after each."""

    def __init__(self, s, orca):
        self.s, self.orca = s, orca
        self.keys = 0

    def press(self, key, answer=3.0):
        """Presses one key and returns what Orca said after it."""
        self.keys += 1
        return heard_words(self.orca.press(key, settle=0.3, answer=answer))

    def press_until(self, key, word, most, what):
        """Presses the key until Orca says `word`, at most `most` times."""
        for _ in range(most):
            if word in self.press(key):
                return
        self.orca.keep_log()
        raise h.Failure("Orca's key %s never reached %s" % (key, what))

    def click_for_message(self, what):
        """Clicks what is under review and returns the message that Orca says after it."""
        mark = len(self.orca.heard())
        self.press(CLICK, answer=0)
        index = self.orca.says(lambda line: bool(MESSAGE.match(line)), what, timeout=15, since=mark)
        return self.orca.heard()[index - 1]


def move_beside(s, player, message, side, tile):
    """From the empty cell under review, goes to the tile on that side of it, as the message names
    it, and clicks it; returns the next message. Orca's line above or below aims at the place that
    the review last moved along a line to: if Orca says another tile, the review goes along the
    line to the right one."""
    empty, _ = movable(message)
    said = player.press(DIRECTION_KEYS[side])
    if not said or said[-1] != tile:
        s.note("%s of cell %d Orca said %s, not %s: along the line" % (side, empty, said, tile))
        for key in ["KP_Left"] * 2 + ["KP_Right"] * 4:
            said = player.press(key)
            if said and said[-1] == tile:
                break
    if not (said and said[-1] == tile):
        player.orca.keep_log()
    s.require(said and said[-1] == tile, "Orca finds tile %s %s of the empty cell %d (said %s)"
              % (tile, side, empty, said))
    message = player.click_for_message("the move of tile %s" % tile)
    s.require(message.removeprefix("notification ").startswith("Pločica %s na polju %d," % (tile, empty)),
              "Orca says that tile %s moved into cell %d (%r)" % (tile, empty, message))
    return message


def movable(message):
    """The empty cell and the tiles that may move, by side, that a message names."""
    match = MESSAGE.match(message)
    return int(match.group(1)), SIDE.findall(match.group(2))


def scenario(s):
    a = atspi.Accessibility(s)
    a.start()
    orca = orca_session.Orca(s, a).start()
    s.start_game(env=a.game_env())
    # The chooser holds the keyboard focus: Orca reads it with its caption.
    # Orca 43 says "Slagalica: editable combo box.", Orca 48 "Slagalica: Brojevi editable combo box Brojevi."
    orca.says(lambda x: x.startswith("Slagalica: ") and "editable combo box" in x, "the chooser with its caption")
    player = Player(s, orca)

    # Flat review begins at the chooser, on the line of the two commands; "Nova" is two words left.
    player.press(FLAT_REVIEW)
    player.press_until("KP_Left", "Nova", 4, "'Nova Igra'")
    message = player.click_for_message("the new game with the tile that may move")
    s.check(message.removeprefix("notification ").rstrip(".") == "Nova igra, prazno je polje 49: dole 1",
            "the new game is heard with the one tile that may move, below the empty cell 49 (%r)" % message)

    # Each move: the message names the tiles that may move by their side of the empty cell, where
    # the review stands once its tile has gone; one key takes the review there, Orca says the tile,
    # and the click moves it. The first move comes from the commands' line: two lines down to cell 1.
    rng = random.Random(23)
    costs = []
    for move in range(MOVES):
        keys = player.keys
        side, tile = rng.choice(movable(message)[1])
        if move == 0:
            player.press(NEXT_LINE)
            said = player.press(NEXT_LINE)
            s.check(said and said[-1].split()[:1] == [tile], "two lines down, the board's first row begins with "
                    "tile %s (%s)" % (tile, said))
            message = player.click_for_message("the move of tile %s" % tile)
        else:
            message = move_beside(s, player, message, side, tile)
        costs.append(player.keys - keys)
    average = sum(costs) / len(costs)
    s.note("Orca keys from one move's message to the next, over %d moves: %s, on average %.1f"
           % (MOVES, costs, average))
    s.check(average <= KEYS_PER_MOVE, "a move costs at most %d of Orca's keys on average (%.1f: %s)"
            % (KEYS_PER_MOVE, average, costs))

    # Flat review left and entered again in the middle of a game takes a new picture of the
    # window, with the cells' texts as they are now; one move more, found from the top left by the
    # empty cell's row and column, changes two of them.
    player.press(FLAT_REVIEW)
    player.press(FLAT_REVIEW)
    empty, sides = movable(message)
    row, column = (0, 0) if empty == 49 else ((empty - 1) // 8 + 1, (empty - 1) % 8)
    player.press("Insert+KP_Home")
    for _ in range(2 + row):
        player.press(NEXT_LINE)
    for _ in range(column):
        player.press("KP_Right")
    message = move_beside(s, player, message, *sides[0])

    # Flat review shows the board as it is now, with no refresh: line by line from the top left,
    # the cell above the board and the six rows read the tiles as the game's cells hold them.
    player.press("Insert+KP_Home")
    player.press(NEXT_LINE)
    read = [player.press(NEXT_LINE)[-1].split() for _ in range(7)]
    frame = a.window(a.application(s.app.pid), a.pyatspi.ROLE_FRAME, "Tesselka")
    cells = [a.one(frame, a.pyatspi.ROLE_PUSH_BUTTON, "Polje %d" % n).queryText().getText(0, -1).strip()
             for n in [49] + list(range(1, 49))]
    rows = [cells[:1]] + [cells[1 + 8 * row:9 + 8 * row] for row in range(6)]
    s.check(read == rows and sorted(w for w in cells if w != "prazno") == sorted(str(t) for t in range(1, 49)),
            "flat review reads the 48 tiles where the cells hold them, after the moves, with no refresh "
            "(Orca read %s; the cells hold %s)" % (read, rows))

    # "Rešenje", two words right of "Nova" on the commands' line, below the counter's line at the
    # top left: the completion dialog is heard, and becomes what flat review reads. An Orca that
    # handled its own click only once the dialog was active took the dialog in without a word
    # (Orca 43, on a busy machine): the game's message is heard all the same, and Orca has not
    # left its flat review of the main window, so that the key leaves it, as Orca says, and once
    # more enters it in the dialog.
    player.press("Insert+KP_Home")
    player.press_until(NEXT_LINE, "Nova Igra Rešenje Brojevi", 2, "the commands' line")
    player.press_until("KP_Right", "Rešenje", 3, "'Rešenje'")
    mark = len(orca.heard())
    player.press(CLICK, answer=0)
    orca.says(lambda x: "Slagalica kompletna !" in x, "the completion dialog", since=mark)
    said = player.press(FLAT_REVIEW)
    if "Leaving flat review." in said:
        s.note("Orca was still in flat review of the main window as the dialog opened (%s)" % orca.heard()[mark:])
        said = player.press(FLAT_REVIEW)
    if "OK" not in said:
        player.press_until(NEXT_LINE, "OK", 2, "the dialog's OK")
    mark = len(orca.heard())
    player.press(CLICK, answer=0)
    s.wait_window_gone("Tesselka", h.DIALOG_SIZE, 10)
    # The focus comes back to the chooser, and flat review reads the main window again.
    orca.says(lambda x: x.startswith("Slagalica: ") and "editable combo box" in x, "the chooser again", since=mark)
    player.press(FLAT_REVIEW)
    s.check("Nova Igra Rešenje Brojevi" in player.press("KP_Up"), "flat review reads the main window again")
    orca.stop()
    for line in orca.heard():
        s.note("Orca: %s" % line)
    h.ask_to_close(s)
    s.key("y")
    h.expect_exit(s)


if __name__ == "__main__":
    h.run("orca_speech", scenario, __doc__)
