#!/usr/bin/env python3
"""tests/e2e/drop_stalled.py: drops of a file whose reads wait in the system, as a file on a
network share that has stopped answering (a library loaded into the game, stalled_reads.cpp, makes
every read of that one file wait in the system, uninterruptibly, until the test writes a byte). The drop is
answered with a box at the time limit; until the system lets the read go, the game holds that one
thread and refuses every drag, of that file or another; once it goes, drags are taken again and a
picture plays. An answer that comes while the completion dialog is open, a picture or a refusal,
is played or shown once OK has closed it. Yes to "Izlaz ?", a log-off that goes ahead and Yes
after the frame's close button each end the game with exit code 0 at once while a read waits."""

import os
import time

import drop_hostile as dh
import drop_picture as dp
import harness as h
import xdnd
from session_manager import SessionManager

LIMIT = 2.0  # the game's time limit for a drop, in seconds


def threads(s):
    return len(os.listdir("/proc/%d/task" % s.app.pid))


def waiting_in_the_system(s):
    """How many of the game's threads sleep uninterruptibly (state D), as one waiting on a share does."""
    count = 0
    for task in os.listdir("/proc/%d/task" % s.app.pid):
        try:
            with open("/proc/%d/task/%s/stat" % (s.app.pid, task)) as stat:
                count += stat.read().rsplit(")", 1)[1].split()[0] == "D"
        except OSError:
            pass  # a thread that has just ended
    return count


def stall(s, picture, what):
    """Drops the stalled file and waits for its box at the time limit; closes the box. Returns the
    game's threads while the read waits."""
    before = threads(s)
    dropped = time.monotonic()
    result = dp.drop(s, [xdnd.file_uri(picture)])
    s.require(result.accepted and result.performed, "%s: the stalled file's drop is taken (%r)" % (what, result))
    s.wait_until(lambda: dp.other_windows(s), LIMIT + 8, "%s: a box at the time limit" % what)
    waited = time.monotonic() - dropped
    s.note("%s: the box opened %.2f s after the drop" % (what, waited))
    s.check(waited >= LIMIT - 0.1, "%s: the box waits for the time limit (%.2f s)" % (what, waited))
    s.shot("box-" + what.replace(" ", "-"))
    s.key("Return")
    s.wait_until(lambda: not dp.other_windows(s), 5, "%s: the box to close" % what)
    during = threads(s)
    s.note("%s: %d threads before the drop, %d while its read waits" % (what, before, during))
    s.check(waiting_in_the_system(s) == 1, "%s: the read waits in the system, uninterruptibly (%d threads in state D)"
            % (what, waiting_in_the_system(s)))
    s.check(during == before + 1, "%s: one thread reads the file (%d threads before the drop, %d while it waits)"
            % (what, before, during))
    return during


def refused_while_waiting(s, uris, during, what):
    for attempt in range(3):
        for uri in uris:
            result = dp.drop(s, [uri])
            s.check(not result.accepted, "%s: a drag is refused while the read waits (%s, %r)" % (what, uri, result))
    s.check(not dp.other_windows(s), "%s: no box opens for the refused drags" % what)
    now = threads(s)
    s.check(now == during, "%s: no thread more after the refused drags (%d, %d before)" % (what, now, during))


def ends_at_once(s, what):
    started = time.monotonic()
    code = h.expect_exit(s, timeout=10)
    s.note("%s: the game ended with exit code %s %.2f s after the answer, its read still waiting"
           % (what, code, time.monotonic() - started))


def answers_under_the_dialog(s, picture, gate_end, baseline):
    """A drop answered while "Rešenje"'s dialog is open: the picture read once the dialog shows,
    then the refusal at the time limit; each waits for OK."""
    dropped = time.monotonic()
    result = dp.drop(s, [xdnd.file_uri(picture)])
    s.require(result.accepted and result.performed, "the drop before \"Rešenje\" is taken (%r)" % result)
    dialog = h.solve(s)
    opened = time.monotonic() - dropped
    s.note("the completion dialog opened %.2f s after the drop" % opened)
    s.require(opened < LIMIT - 0.5, "the completion dialog opened well within the time limit of the drop "
              "(%.2f s after it), so that the read can end under it" % opened)
    os.write(gate_end, b"gg")  # the system answers both reads, to the end: the picture is read under the dialog
    s.wait_until(lambda: threads(s) == baseline, 5, "the reading thread to end under the dialog")
    time.sleep(0.3)
    s.check([w.wid for w in dp.other_windows(s)] == [dialog.wid], "no box and no game under the dialog")
    solved = s.shot("solved-under-dialog")
    h.close_dialog(s, dialog)
    s.wait_shot(lambda sh: dp.shows_dropped_game(sh) and sh.region(h.BOARD) != solved.region(h.BOARD), 10,
                "the picture read under the dialog to be played after OK", label="played-after-dialog")

    dropped = time.monotonic()
    result = dp.drop(s, [xdnd.file_uri(picture)])
    s.require(result.accepted and result.performed, "the second drop before \"Rešenje\" is taken (%r)" % result)
    dialog = h.solve(s)
    s.wait_until(lambda: time.monotonic() - dropped > LIMIT + 0.5, LIMIT + 5, "the time limit to pass under the dialog")
    s.check([w.wid for w in dp.other_windows(s)] == [dialog.wid], "the refusal waits for the dialog to close")
    h.close_dialog(s, dialog)
    s.wait_until(lambda: dp.other_windows(s), 5, "the refusal's box once OK has closed the dialog")
    s.shot("box-after-dialog")
    s.key("Return")
    s.wait_until(lambda: not dp.other_windows(s), 5, "the refusal's box to close")
    os.write(gate_end, b"g")
    s.wait_until(lambda: threads(s) == baseline, 5, "the reading thread to end")


def scenario(s):
    library = os.path.abspath(s.args.stalled_reads or "")
    s.require(s.args.stalled_reads and os.path.exists(library),
              "the library that stalls reads is given (--stalled-reads %s)" % s.args.stalled_reads)
    picture = os.path.join(s.tmp, "na mreži.png")
    other = os.path.join(s.tmp, "mala.png")
    dh.png_of_pieces(picture, (960, 720))
    dh.png_of_pieces(other, (960, 720))
    gate = os.path.join(s.tmp, "kapija")
    os.mkfifo(gate)
    gate_end = os.open(gate, os.O_RDWR)  # held open, so that the game's side never waits for a writer
    sanitizers = os.environ.get("ASAN_OPTIONS", "")
    env = {"LD_PRELOAD": library, "TESSELKA_STALLED_FILE": picture, "TESSELKA_STALL_GATE": gate,
           # The library comes before AddressSanitizer's in a sanitizer build: let it.
           "ASAN_OPTIONS": sanitizers + (":" if sanitizers else "") + "verify_asan_link_order=0"}
    uris = [xdnd.file_uri(picture), xdnd.file_uri(other)]
    try:
        # Yes to "Izlaz ?", after the read was let go once and a picture played.
        s.start_game(env=env, name="tesselka-yes")
        with open("/proc/%d/maps" % s.app.pid) as maps:
            s.require(library in maps.read(), "the game has loaded the library that stalls reads")
        h.new_game(s)
        answers_under_the_dialog(s, picture, gate_end, threads(s))
        during = stall(s, picture, "the first drop")
        refused_while_waiting(s, uris, during, "the first drop")
        os.write(gate_end, b"g")  # the system answers the read
        probe = [xdnd.file_uri(other)]
        s.wait_until(lambda: xdnd.drag_and_drop(s.display, s.main.wid, dp.DROP_POINT, probe, drop=False).accepted,
                     10, "drags to be taken again once the read has gone", interval=0.2)
        s.wait_until(lambda: threads(s) == during - 1, 5, "the reading thread to end")
        before = s.shot("before-other")
        result = dp.drop(s, [xdnd.file_uri(other)])
        s.check(result.accepted and result.performed, "another picture is taken after the read went (%r)" % result)
        s.wait_shot(lambda sh: dp.shows_dropped_game(sh) and sh.region(h.BOARD) != before.region(h.BOARD), 10,
                    "a new game of the other picture", label="played-after")
        during = stall(s, picture, "the second drop")
        refused_while_waiting(s, uris[:1], during, "the second drop")
        h.ask_to_close(s)
        s.key("y")
        ends_at_once(s, "Yes to 'Izlaz ?'")

        # A log-off that goes ahead.
        sm = SessionManager()
        try:
            s.start_game(env=dict(env, SESSION_MANAGER=sm.address), name="tesselka-log-off")
            s.wait_until(lambda: sm.registered, 10, "the game to register with the session manager")
            stall(s, picture, "a drop before a log-off")
            sm.end_session()
            box = h.wait_for_question(s)
            yes, _ = h.question_buttons(s, box)
            s.click(*h.centre(yes), window=box)
            s.wait_until(lambda: sm.saves_done and sm.saves_done[-1] is True, 5,
                         "the game to let the log-off go ahead")
            sm.die()
            ends_at_once(s, "a log-off")
        finally:
            sm.stop()

        # The frame's close button, answered Yes.
        s.start_game(env=env, name="tesselka-close-button")
        stall(s, picture, "a drop before the close button")
        h.ask_to_close(s, "close-button")
        s.key("y")
        ends_at_once(s, "the close button")
    finally:
        os.close(gate_end)


if __name__ == "__main__":
    h.run("drop_stalled", scenario, __doc__)
