"""tests/e2e/atspi.py: the accessibility bus of a test session, and the game read and played through
AT-SPI as a screen reader reads and plays it (Debian's at-spi2-core and python3-pyatspi).

`Accessibility(session).start()` starts a session message bus of the test's own and, on it, the
AT-SPI bus launcher with its registry, both ended with the session; the game started with
`game_env()` then finds them as it would in a desktop session.

A screen reader reads through libatspi's cache: what it read once it keeps, and only the events it
receives change it. `as_screen_reader(read)` reads that way, inside libatspi's own main loop (where
alone the cache answers), with the events that a screen reader listens to: a check of what a screen
reader finds goes through it. Any other read goes to the game itself, for what the game answers now.
"""

import os
import time

import harness as h

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


class Accessibility:
    def __init__(self, session):
        self.s = session
        self.address = None         # the session bus
        self.a11y_address = None    # the accessibility bus
        self.pyatspi = None
        self.GLib = None
        self.events = []            # (type, source name, source role name, detail1, any_data), as received
        self._listening = set()
        self.Atspi = None

    # -- the buses ----------------------------------------------------------------------------

    def start(self, timeout=20):
        """Starts the session bus and the accessibility bus on the session's display; after this the
        test process reads the accessibility bus through pyatspi."""
        if not os.path.exists(LAUNCHER):
            raise h.HarnessError("missing %s (tools/setup.sh installs at-spi2-core)" % LAUNCHER)
        try:
            import gi
            gi.require_version("Atspi", "2.0")
            from gi.repository import Gio, GLib
        except (ImportError, ValueError) as error:
            raise h.HarnessError("no PyGObject with Atspi (tools/setup.sh installs python3-pyatspi): %s" % error)
        self.GLib = GLib
        self.address = self.s.start_bus("session-bus")
        # The launcher keeps its settings in memory, so it reads none of the machine's.
        self.s.start_process("at-spi-bus", [LAUNCHER, "--launch-immediately", "--a11y=1"],
                             env=dict(self.s.base_env(), DBUS_SESSION_BUS_ADDRESS=self.address,
                                      GSETTINGS_BACKEND="memory"))
        connection = Gio.DBusConnection.new_for_address_sync(
            self.address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

        def call(service, path, interface, method, reply):
            # No auto-start: the bus would launch an accessibility bus of its own otherwise.
            return connection.call_sync(service, path, interface, method, None, GLib.VariantType(reply),
                                        Gio.DBusCallFlags.NO_AUTO_START, 2000, None).unpack()[0]

        def launcher_up():
            try:
                return call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames",
                            "(as)").count("org.a11y.Bus") == 1
            except GLib.Error:
                return False

        self.s.wait_until(launcher_up, timeout, "the AT-SPI bus launcher to take its name")
        self.a11y_address = call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", "(s)")
        connection.close_sync(None)
        # libatspi finds the bus here, before anything else.
        os.environ["AT_SPI_BUS_ADDRESS"] = self.a11y_address
        import pyatspi
        self.pyatspi = pyatspi
        self.Atspi = pyatspi.Atspi
        # The events by which a screen reader's cache follows the game. Qt's bridge sends a name,
        # description or value change only to a listener of that very kind.
        self.listen("object:state-changed", "object:property-change:accessible-name",
                    "object:property-change:accessible-description", "object:property-change:accessible-value",
                    "object:children-changed", "window:activate")
        self.s.note("accessibility bus at %s" % self.a11y_address)

    def game_env(self):
        """What the game needs in its environment to find the accessibility bus as in a desktop session:
        the session bus that names it. AT_SPI_BUS_ADDRESS, which the test process reads the bus by, stays
        out: Qt 6.4 takes the bus from it but then never turns its bridge on."""
        return {"DBUS_SESSION_BUS_ADDRESS": self.address, "AT_SPI_BUS_ADDRESS": None}

    # -- finding the game ---------------------------------------------------------------------

    def application(self, pid, timeout=10):
        """The game's application object on the accessibility bus, found by process id; the game
        must show there once, as Qt's (another toolkit's bridge in its process would show it twice)."""
        desktop = self.pyatspi.Registry.getDesktop(0)
        found = []

        def look():
            apps = [desktop.getChildAtIndex(index) for index in range(desktop.childCount)]
            found[:] = [app for app in apps if app is not None and app.get_process_id() == pid]
            return any(app.get_toolkit_name() == "Qt" for app in found)

        self.s.wait_until(look, timeout, "the game to appear on the accessibility bus")
        self.s.check(len(found) == 1, "the game shows once on the accessibility bus (%d applications of its "
                     "process, by toolkit: %s)" % (len(found), ", ".join(app.get_toolkit_name() for app in found)))
        return next(app for app in found if app.get_toolkit_name() == "Qt")

    def as_screen_reader(self, read):
        """Runs `read()` as a screen reader reads: inside libatspi's main loop, once the events that
        have come are taken in, with what its cache holds; returns what `read` returns."""
        result, errors = [], []

        def run():
            try:
                result.append(read())
            except BaseException as error:  # raised again outside the loop
                errors.append(error)
            finally:
                self.Atspi.event_quit()
            return False

        self.GLib.idle_add(run, priority=self.GLib.PRIORITY_LOW)
        self.Atspi.event_main()
        if errors:
            raise errors[0]
        return result[0]

    def window(self, app, role, name, timeout=10):
        """The application's top-level window of the role (a pyatspi ROLE_ constant) and name,
        once it shows."""
        found = []

        def look():
            for index in range(app.childCount):
                child = app.getChildAtIndex(index)
                if child is not None and child.getRole() == role and child.name == name and self.showing(child):
                    found[:] = [child]
                    return True
            return False

        self.s.wait_until(look, timeout, "a showing %s %r" % (self.pyatspi.Atspi.Role(role).value_nick, name))
        return found[0]

    def children(self, node):
        return [node.getChildAtIndex(i) for i in range(node.childCount)]

    def find(self, root, role, name):
        """The descendants of `root` with the role and name."""
        out = []
        for child in self.children(root):
            if child is None:
                continue
            if child.getRole() == role and child.name == name:
                out.append(child)
            out.extend(self.find(child, role, name))
        return out

    def one(self, root, role, name):
        found = self.find(root, role, name)
        self.s.require(len(found) == 1, "exactly one %s named %r (found %d)"
                       % (self.pyatspi.Atspi.Role(role).value_nick, name, len(found)))
        return found[0]

    # -- what a node says ---------------------------------------------------------------------

    def has_state(self, node, state):
        return node.getState().contains(state)

    def showing(self, node):
        return self.has_state(node, self.pyatspi.STATE_SHOWING)

    def enabled(self, node):
        return self.has_state(node, self.pyatspi.STATE_ENABLED) and self.has_state(node, self.pyatspi.STATE_SENSITIVE)

    def actions(self, node):
        try:
            action = node.queryAction()
        except NotImplementedError:
            return []
        return [action.getName(i) for i in range(action.nActions)]

    def value(self, node):
        try:
            return node.queryValue().currentValue
        except NotImplementedError:
            return None

    def relations(self, node):
        """(relation type, target) pairs."""
        out = []
        for relation in node.getRelationSet():
            for index in range(relation.getNTargets()):
                out.append((relation.getRelationType(), relation.getTarget(index)))
        return out

    def press(self, node):
        """The node's Press, as a screen reader asks for it; returns once the game has answered the call."""
        names = self.actions(node)
        self.s.require("Press" in names, "%r offers Press (offers %s)" % (node.name, names))
        self.s.require(node.queryAction().doAction(names.index("Press")), "Press on %r is answered" % node.name)

    # -- events -------------------------------------------------------------------------------

    def listen(self, *kinds):
        """Registers for events ("object:property-change:accessible-value", "object:state-changed", ...), as a
        screen reader does; they are collected in `events` while `pump` runs. A kind within one already
        registered for is left out, so that each event is collected once."""
        for kind in kinds:
            if not any(kind == known or kind.startswith(known + ":") for known in self._listening):
                self.pyatspi.Registry.registerEventListener(self._received, kind)
                self._listening.add(kind)

    def _received(self, event):
        try:
            source = event.source
            name, role = source.name, source.getRoleName()
        except Exception:  # the source may be gone already
            name, role = None, None
        self.events.append((event.type, name, role, event.detail1, event.any_data))

    def pump(self, seconds):
        """Delivers the events that arrive within `seconds`."""
        context = self.GLib.MainContext.default()
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if not context.iteration(False):
                time.sleep(0.01)

    def wait_event(self, predicate, timeout, what, since=0):
        """Pumps until an event (as stored in `events`) from index `since` on satisfies `predicate`;
        returns it."""
        deadline = time.monotonic() + timeout
        while True:
            for event in self.events[since:]:
                if predicate(event):
                    return event
            if time.monotonic() >= deadline:
                raise h.Failure("timed out after %s s waiting for %s" % (timeout, what))
            self.pump(0.05)
