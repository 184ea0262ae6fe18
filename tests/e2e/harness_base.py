"""tests/e2e/harness_base.py: what every part of the end-to-end harness stands on: its two
errors, and the session's checks, notes and waits."""

import time


class Failure(Exception):
    """A check of the program failed."""


class HarnessError(Exception):
    """The test machinery itself could not do its job (a missing tool, a display that never came)."""


class Checks:
    """The session's record of what it checked and noted. Needs `failures`, `notes` and `shots`
    (the recent screenshots, whose last one a failure names)."""

    def wait_until(self, predicate, timeout, what, interval=0.05, explain=None):
        """Waits until `predicate()` holds; a timeout fails, saying what `explain()` then tells."""
        deadline = time.monotonic() + timeout
        while True:
            if predicate():
                return
            if time.monotonic() >= deadline:
                seen = "; %s" % explain() if explain else ""
                raise Failure("timed out after %s s waiting for %s%s" % (timeout, what, seen))
            time.sleep(interval)

    def check(self, condition, message):
        if condition:
            return True
        label = self.shots[-1].label if self.shots else None
        self.failures.append((message, label))
        print("FAILED: %s%s" % (message, "  [screenshot %s]" % label if label else ""))
        return False

    def require(self, condition, message):
        if not self.check(condition, message):
            raise Failure(message)

    def note(self, text):
        self.notes.append(text)
        print("note: %s" % text, flush=True)
