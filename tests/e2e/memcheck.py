#!/usr/bin/env python3
"""tests/e2e/memcheck.py: one whole run under valgrind's memcheck (start, a new game, a move,
Yes to the exit question): no memory error and no definite leak may come from our own code."""

import os
import re
import time

import harness as h

STARTUP_TIMEOUT = 60


def parse_records(log):
    """Valgrind's error and leak records: a list of (headline, [frames]); frames as printed."""
    records, current = [], None
    for line in log.splitlines():
        m = re.match(r"==\d+== (.*)$", line)
        if not m:
            continue
        text = m.group(1)
        if not text.strip():
            if current:
                records.append(current)
            current = None
            continue
        frame = re.match(r"\s+(?:at|by) 0x[0-9A-Fa-f]+: (.*)$", text)
        if frame and current is not None:
            current[1].append(frame.group(1))
        elif not text.startswith(" "):
            if current:
                records.append(current)
            current = (text, [])
    if current:
        records.append(current)
    return records


def ours(frame, roots, exe):
    """A frame of our own code: a source file under the project's or the build's folder, or,
    without line information, a function in our executable."""
    located = re.search(r"\((/[^:()]+):\d+\)$", frame)
    if located:
        return any(located.group(1).startswith(root + os.sep) for root in roots)
    return ("(in %s)" % exe) in frame


def where(frame):
    """'ours', 'library' or 'neutral' (inlined headers, valgrind's own wrappers, the C library's
    string routines), for telling whose code an error happened in."""
    located = re.search(r"\(([^()]+):\d+\)$", frame)
    if located:
        path = located.group(1)
        if not path.startswith("/") or path.startswith("/usr/include/"):
            return "neutral"
        return path
    return "neutral" if "/valgrind/" in frame or "/libc.so" in frame else "library"


def error_is_ours(frames, roots, exe):
    for frame in frames:
        if ours(frame, roots, exe):
            return True
        if where(frame) != "neutral":
            return False
    return False


def scenario(s):
    valgrind = s.args.valgrind
    s.require(valgrind and os.access(valgrind, os.X_OK), "valgrind is installed")
    log_path = os.path.join(s.tmp, "memcheck.log")
    suppressions = os.path.join(h.HERE, "valgrind.supp")
    build_root = os.path.dirname(os.path.dirname(s.exe))  # <build>/app/tesselka
    wrapper = [valgrind, "--tool=memcheck", "--leak-check=full", "--errors-for-leak-kinds=definite",
               "--show-leak-kinds=definite", "--num-callers=40", "--fullpath-after=", "--child-silent-after-fork=yes",
               "--suppressions=%s" % suppressions, "--gen-suppressions=all", "--log-file=%s" % log_path]

    started = time.monotonic()
    s.start_game(wrapper=wrapper, timeout=STARTUP_TIMEOUT)
    s.note("the window showed after %.1f s under valgrind" % (time.monotonic() - started))
    shot = h.new_game(s, timeout=30)
    tile1 = h.cell(shot, 1)
    s.click(*h.centre(h.cell_rect(1)))
    s.wait_shot(lambda sh: h.cell(sh, 49) == tile1 and h.is_empty(sh, 1), 30, "tile 1 to move up", label="moved")
    box = h.ask_to_close(s, timeout=30)
    yes, _ = h.question_buttons(s, box)
    s.click(*h.centre(yes), window=box)
    code = s.wait_exit(max(20.0, 110.0 - (time.monotonic() - started)))  # valgrind checks leaks at exit
    s.note("the game ended after %.1f s under valgrind" % (time.monotonic() - started))
    s.check(code == 0, "the game ends with exit code 0 under valgrind (got %s)" % code)

    with open(log_path, encoding="utf-8", errors="replace") as f:
        log = f.read()
    kept = os.path.join(s.artifacts, "memcheck.log")
    os.makedirs(s.artifacts, exist_ok=True)
    with open(kept, "w", encoding="utf-8") as f:
        f.write(log)
    print("valgrind's log: %s" % kept)

    s.require("ERROR SUMMARY" in log, "valgrind wrote its summary")
    summary = re.search(r"definitely lost: ([\d,]+) bytes in ([\d,]+) blocks", log)
    s.note("definitely lost, outside the suppressions: %s" % (summary.group(0) if summary else "nothing"))
    roots = [s.source_dir, build_root]
    own_leaks, own_errors = [], []
    for headline, frames in parse_records(log):
        if not frames:
            continue
        if "definitely lost" in headline:
            if any(ours(f, roots, s.exe) for f in frames):
                own_leaks.append("%s\n      %s" % (headline, "\n      ".join(frames[:16])))
        elif "lost in loss record" not in headline and error_is_ours(frames, roots, s.exe):
            own_errors.append("%s\n      %s" % (headline, "\n      ".join(frames[:16])))
    s.check(not own_leaks, "no definite leak comes from our code:\n  %s" % "\n  ".join(own_leaks))
    s.check(not own_errors, "valgrind finds no memory error in our code:\n  %s" % "\n  ".join(own_errors))


if __name__ == "__main__":
    h.run("memcheck", scenario, __doc__)
