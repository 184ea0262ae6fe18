#!/usr/bin/env python3
"""tests/e2e/atspi_field.py: the chooser's text field as an assistive tool sees it, over AT-SPI.

On a private session message bus (the session's own, from Session.start_bus), on which the
accessibility bus starts when first asked for, a listener of our own: a process that registers for
the field's text and caret events (as every screen reader registers) and writes each event, and
what it reads of the field when asked, as a line of JSON. The end-to-end test and the benchmark
of the field's accessibility share it.

As a program it is the listener (`python3 atspi_field.py listen APP`): it needs DISPLAY and
DBUS_SESSION_BUS_ADDRESS, and takes its requests on stdin:
    field          the field's role, name, length, first 40 characters and caret
    text A B       the characters from A to B
    quit"""

import json
import os
import queue
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import testkit  # noqa: E402  (the tests' shared toolkit, one folder up)

# pyatspi is Debian's package of the system's Python (python3-pyatspi).
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
EVENTS = ("object:text-changed", "object:text-caret-moved", "object:text-selection-changed")


class BusError(Exception):
    """The listener could not be brought up."""


def game_env(address):
    """What the game needs to speak to assistive tools on the bus at `address`."""
    return {"DBUS_SESSION_BUS_ADDRESS": address, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "NO_AT_BRIDGE": None}


class Listener:
    """The listener process, started with `env` (DISPLAY and DBUS_SESSION_BUS_ADDRESS set)."""

    def __init__(self, env, log_path, app_name="tesselka", timeout=20):
        self.log_path = log_path
        with open(log_path, "wb") as log:
            self.process = subprocess.Popen([PYTHON, "-B", os.path.abspath(__file__), "listen", app_name],
                                            env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log,
                                            text=True, bufsize=1)
        self.events = []            # every event so far, in order
        self._answers = queue.Queue()
        self._lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()
        ready = self._answer(timeout)
        if ready.get("ready") is not True:
            self.close()
            with open(log_path, errors="replace") as log:
                said = log.read()[-2000:]
            raise BusError("the listener did not find the game's field: %s %s" % (ready, said))

    def _read(self):
        for line in self.process.stdout:
            message = json.loads(line)
            if "event" in message:
                with self._lock:
                    self.events.append(message)
            else:
                self._answers.put(message)
        self._answers.put({"error": "the listener ended"})

    def _answer(self, timeout):
        try:
            return self._answers.get(timeout=timeout)
        except queue.Empty:
            raise BusError("the listener did not answer in %s s" % timeout)

    def ask(self, *request, timeout=20):
        self.process.stdin.write(" ".join(str(part) for part in request) + "\n")
        self.process.stdin.flush()
        return self._answer(timeout)

    def field(self):
        return self.ask("field")

    def text(self, start, end):
        return self.ask("text", start, end)["text"]

    def mark(self):
        """The number of events so far, to read those after it."""
        with self._lock:
            return len(self.events)

    def since(self, mark):
        with self._lock:
            return list(self.events[mark:])

    def wait_events(self, mark, predicate, timeout=10):
        """Waits until the events after `mark` satisfy `predicate`; returns them."""
        deadline = time.monotonic() + timeout
        while True:
            events = self.since(mark)
            if predicate(events) or time.monotonic() > deadline:
                return events
            time.sleep(0.05)

    def close(self):
        """Asks the listener to quit, and stops it when it does not."""
        if self.process.poll() is None:
            try:
                self.process.stdin.write("quit\n")
                self.process.stdin.flush()
                self.process.wait(5)
            except (OSError, subprocess.TimeoutExpired):
                testkit.stop(self.process)


def describe_event(event):
    """An event as a short line: its kind, offsets and the length of the text it carries."""
    return "%s %d %d (%d characters)" % (event["event"], event["detail1"], event["detail2"], event["characters"])


# -- the listener process -----------------------------------------------------------------------

def _listen(app_name):
    import pyatspi
    from gi.repository import GLib

    def write(message):
        sys.stdout.write(json.dumps(message) + "\n")
        sys.stdout.flush()

    def find_field():
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None or app.name != app_name:
                continue
            found = pyatspi.findDescendant(
                app, lambda node: node is not None and node.getRole() in (pyatspi.ROLE_TEXT,
                                                                          pyatspi.ROLE_PASSWORD_TEXT,
                                                                          pyatspi.ROLE_ENTRY))
            if found is not None:
                return found
        return None

    def on_event(event):
        text = event.any_data if isinstance(event.any_data, str) else ""
        write({"event": event.type, "detail1": event.detail1, "detail2": event.detail2,
               "characters": len(text), "head": text[:40], "time": time.monotonic()})

    field = None
    deadline = time.monotonic() + 15
    while field is None and time.monotonic() < deadline:
        try:
            field = find_field()
        except Exception:  # the game's bridge may not be up yet
            field = None
        if field is None:
            time.sleep(0.2)
    if field is None:
        write({"ready": False, "error": "no text field in %s" % app_name})
        return
    pyatspi.Registry.registerEventListener(on_event, *EVENTS)

    def answer(source, condition):
        line = sys.stdin.readline()
        if not line or line.strip() == "quit":
            pyatspi.Registry.stop()
            return False
        request = line.split()
        try:
            text = field.queryText()
            if request[0] == "field":
                write({"role": field.getRoleName(), "name": field.name, "characters": text.characterCount,
                       "head": text.getText(0, 40), "caret": text.caretOffset,
                       "states": [str(state) for state in field.getState().getStates()]})
            elif request[0] == "text":
                write({"text": text.getText(int(request[1]), int(request[2]))})
            else:
                write({"error": "unknown request %s" % request[0]})
        except Exception as error:  # a broken answer is still an answer
            write({"error": repr(error)})
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, answer)
    write({"ready": True})
    pyatspi.Registry.start()


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "listen":
        _listen(sys.argv[2])
    else:
        sys.exit(__doc__)
