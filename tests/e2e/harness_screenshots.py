"""tests/e2e/harness_screenshots.py: screenshots of an end-to-end session: the whole screen read
from the X server, seen from a window's client area, waited for, and kept as PNG files when a run
fails (or when a test asks)."""

import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import testkit  # noqa: E402  (the tests' shared toolkit, one folder up)
from harness_base import HarnessError  # noqa: E402


class Shot:
    """One screenshot of the whole screen, 8-bit RGB, with an origin that `px` and friends
    are relative to (by default the main window's client area)."""

    def __init__(self, width, height, data, label="", origin=(0, 0)):
        self.width, self.height, self.data = width, height, data
        self.label = label
        self.origin = origin

    def at(self, origin):
        return Shot(self.width, self.height, self.data, self.label, origin)

    def px(self, x, y):
        ax, ay = x + self.origin[0], y + self.origin[1]
        if not (0 <= ax < self.width and 0 <= ay < self.height):
            raise HarnessError("pixel (%d, %d) lies off the screen" % (ax, ay))
        i = 3 * (ay * self.width + ax)
        return tuple(self.data[i:i + 3])

    def rows(self, rect):
        """The bytes of `rect` (relative to the origin), row by row, clipped to the screen."""
        x, y, w, h = rect
        ax, ay = x + self.origin[0], y + self.origin[1]
        x0, x1 = max(0, ax), min(self.width, ax + w)
        out = []
        for yy in range(max(0, ay), min(self.height, ay + h)):
            start = 3 * (yy * self.width + x0)
            out.append(bytes(self.data[start:start + 3 * (x1 - x0)]))
        return out

    def region(self, rect):
        """The pixels of `rect` as one bytes object, suitable for equality tests."""
        return b"".join(self.rows(rect))

    def pixels(self, rect):
        for row in self.rows(rect):
            yield from zip(row[0::3], row[1::3], row[2::3])

    def count(self, rect, predicate):
        if isinstance(predicate, tuple):
            colour = predicate
            return sum(1 for p in self.pixels(rect) if p == colour)
        return sum(1 for p in self.pixels(rect) if predicate(p))

    def bounds(self, rect, predicate):
        """Bounding box (x0, y0, x1, y1), relative to the origin, of the pixels in `rect` that
        satisfy `predicate`; None when there are none."""
        x, y, w, h = rect
        found = None
        for dy, row in enumerate(self.rows(rect)):
            for dx, p in enumerate(zip(row[0::3], row[1::3], row[2::3])):
                if predicate(p):
                    px, py = x + dx, y + dy
                    if found is None:
                        found = [px, py, px, py]
                    else:
                        found[0] = min(found[0], px)
                        found[1] = min(found[1], py)
                        found[2] = max(found[2], px)
                        found[3] = max(found[3], py)
        return tuple(found) if found else None

    def png(self):
        return testkit.png(self.width, self.height, self.data)


def parse_ppm(blob):
    m = re.match(rb"P6\s+(?:#[^\n]*\s+)*(\d+)\s+(\d+)\s+(\d+)\s", blob)
    if not m:
        raise HarnessError("screenshot is not a binary PPM")
    width, height, maxval = int(m.group(1)), int(m.group(2)), int(m.group(3))
    if maxval != 255:
        raise HarnessError("screenshot has %d levels per colour, not 256" % (maxval + 1))
    data = blob[m.end():m.end() + 3 * width * height]
    if len(data) != 3 * width * height:
        raise HarnessError("screenshot is cut short")
    return width, height, data


class Screenshots:
    """Needs the session's X tools, `main` (the main window, whose client area a screenshot is
    seen from), `args.keep` and `artifacts`; keeps `shots` (the recent ones) and `kept`."""

    def shot(self, label=None, record=True, keep=False):
        """A screenshot of the whole screen, its origin at the main window's client area."""
        blob = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.base_env(),
                              capture_output=True, timeout=20).stdout
        width, height, data = parse_ppm(blob)
        self._shot_counter += 1
        label = "%03d-%s" % (self._shot_counter, label or "shot")
        if self.main:
            # The window may have moved since it was last looked at (its first-show centring,
            # a move by the test): read its place again.
            self.main = self.window_info(self.main.wid) or self.main
        origin = self.main.origin if self.main else (0, 0)
        s = Shot(width, height, data, label, origin)
        if record:
            self.shots.append(s)
            del self.shots[:-16]
        if keep:
            self.kept.append(s)
        return s

    def wait_shot(self, predicate, timeout, what, label=None):
        """Takes screenshots until `predicate(shot)` holds; returns that screenshot."""
        got = []

        def look():
            s = self.shot(label or what.replace(" ", "-")[:40], record=False)
            got[:] = [s]
            return predicate(s)

        try:
            self.wait_until(look, timeout, what, interval=0.03)
        finally:
            if got:
                self.shots.append(got[0])
                del self.shots[:-16]
        return got[0]

    def save_artifacts(self, failed):
        saved = []
        chosen = list(self.kept) + (list(self.shots) if failed or self.args.keep else [])
        if not chosen and not failed:
            return saved
        os.makedirs(self.artifacts, exist_ok=True)
        seen = set()
        for s in chosen:
            if s.label in seen:
                continue
            seen.add(s.label)
            path = os.path.join(self.artifacts, s.label + ".png")
            with open(path, "wb") as f:
                f.write(s.png())
            saved.append(path)
        if failed:
            for name, _, log in self.processes:
                if os.path.exists(log):
                    target = os.path.join(self.artifacts, name + ".log")
                    shutil.copyfile(log, target)
                    saved.append(target)
        return saved
