#!/usr/bin/env python3
"""tests/e2e/chooser_accessibility.py: the chooser's field of the real game as an assistive tool
sees it over AT-SPI (a private session bus, the accessibility bus, and a listener of
atspi_field.py's registered for text and caret events, as a screen reader registers): a text
field, not a password field, with its real text; each key told as the characters it changed,
never the whole text again; with a megabyte pasted, a key stays quick; and the window looks the
same, pixel for pixel, as with no assistive tool."""

import os
import time

import atspi_field
import harness as h
from chooser_long_text import TEXT, caret_column, paste_text

CLIENT = (0, 0) + h.CLIENT_SIZE


def typed_look(s):
    """The window after "ab" is typed into the chooser, its caret drawn."""
    s.key("End")
    s.type_text("ab")
    return s.wait_shot(lambda shot: caret_column(shot) is not None, 10, "the caret after typing").region(CLIENT)


def close_game(s):
    h.ask_to_close(s, "alt+F4")
    s.key("y")
    h.expect_exit(s, timeout=20)


def carried(events):
    return sum(event["characters"] for event in events if event["event"].startswith("object:text-changed"))


def scenario(s):
    # The look with no assistive tool, to compare with the look beside one.
    s.start_game()
    plain_look = typed_look(s)
    close_game(s)

    address = s.start_bus("session-bus")
    s.start_game(env=atspi_field.game_env(address))
    listener = atspi_field.Listener(dict(s.base_env(), DBUS_SESSION_BUS_ADDRESS=address),
                                    os.path.join(s.tmp, "listener.log"))
    try:
        field = listener.field()
        s.note("the field: %s" % field)
        s.check(field.get("role") == "text", "the field's role is text (got %s)" % field.get("role"))
        s.check(field.get("characters") == 7 and field.get("head") == "Brojevi",
                "the field's text is the chooser's, \"Brojevi\" (got %s)" % field)

        # Typed keys: each is told as the one character it inserted or removed, and the caret's move.
        mark = listener.mark()
        s.check(typed_look(s) == plain_look, "the window looks the same, pixel for pixel, as with no assistive tool")
        s.key("BackSpace")
        events = listener.wait_events(
            mark, lambda e: sum(1 for x in e if x["event"] == "object:text-changed:delete") >= 1)
        changes = [(x["event"], x["detail1"], x["detail2"], x["head"]) for x in events
                   if x["event"].startswith("object:text-changed")]
        s.note("told of the keys: %s" % changes)
        s.check(changes == [("object:text-changed:insert", 7, 1, "a"), ("object:text-changed:insert", 8, 1, "b"),
                            ("object:text-changed:delete", 8, 1, "b")],
                "each key is told as the character it inserted or removed (got %s)" % changes)
        carets = [x["detail1"] for x in events if x["event"] == "object:text-caret-moved"]
        s.check(carets[-1:] == [8], "the caret's last move is told at 8 (got %s)" % carets)
        field = listener.field()
        s.check(field.get("characters") == 8 and field.get("head") == "Brojevia",
                "the field's text follows the keys (got %s)" % field)

        # A megabyte pasted over all of it is told once, as what it replaced and what came in.
        mark = listener.mark()
        paste_text(s, timeout=30)
        events = listener.wait_events(mark, lambda e: carried(e) >= len(TEXT))
        s.note("told of the paste: %s" % [atspi_field.describe_event(x) for x in events][:6])
        s.check(len(TEXT) <= carried(events) <= len(TEXT) + 8,
                "the paste is told as the characters it changed (%d characters told)" % carried(events))

        # With the megabyte in the field and the listener registered, a key is told as its own
        # character and costs milliseconds.
        time.sleep(0.5)
        mark = listener.mark()
        per_key = s.cpu_per_key()
        events = listener.wait_events(mark, lambda e: len([x for x in e if "text-changed" in x["event"]]) >= 12)
        s.note("a key with the megabyte in the field and a listener: %.1f ms of CPU, %d characters told for 14 keys"
               % (per_key * 1000, carried(events)))
        s.check(carried(events) == 12, "the keys are told as their 12 characters (got %d)" % carried(events))
        s.check(per_key < 0.02, "a key costs under 20 ms of CPU with a megabyte and a listener (got %.1f ms)"
                % (per_key * 1000))
        field = listener.field()
        s.check(field.get("characters") == len(TEXT) + 8 and field.get("head") == TEXT[:40],
                "the field's text is the pasted megabyte and the keys (got %s)"
                % {k: v for k, v in field.items() if k != "states"})
        s.check(listener.text(len(TEXT), len(TEXT) + 8) == "xxxxxxxx", "the field's last characters read back")
    finally:
        listener.close()
    close_game(s)


if __name__ == "__main__":
    h.run("chooser_accessibility", scenario, __doc__)
