"""tests/e2e/late_window_manager.py: a small reparenting window manager of the test's own, in a
thread of the test, that is slow to place a window as it maps it, as a window manager on a busy
machine is: it frames the window at once (the window is its frame's child, and its frame's size
can be read), then waits, and only then places the frame, kept on the screen as openbox keeps a
dialog, and maps it. Later requests to move or size a window it carries out at once. It sets no
_NET_FRAME_EXTENTS, so that a program reads its frame from the window tree."""

import select
import threading
import time

from Xlib import X, display as xdisplay
from Xlib.error import BadWindow
from Xlib.protocol import event as xevent

# The frame's borders: left, top (the caption), right, bottom.
BORDERS = (3, 20, 3, 3)


class LateWindowManager(threading.Thread):
    def __init__(self, display_name, hold):
        super().__init__(daemon=True)
        self.hold = hold
        self.d = xdisplay.Display(display_name)
        self.root = self.d.screen().root
        self.screen = (self.d.screen().width_in_pixels, self.d.screen().height_in_pixels)
        self.frames = {}  # a client window's id -> its frame
        self.mapped = []  # (client id, frame place) as each was mapped
        self.running = True
        self.d.set_error_handler(lambda error, request: None)  # a window that went meanwhile
        self.root.change_attributes(event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.d.sync()  # raises BadAccess where another window manager runs

    def stop(self):
        self.running = False
        self.join(5)

    def run(self):
        while self.running:
            if not self.d.pending_events():
                select.select([self.d.fileno()], [], [], 0.1)
                continue
            ev = self.d.next_event()
            try:
                if ev.type == X.MapRequest:
                    self._map(ev.window)
                elif ev.type == X.ConfigureRequest:
                    self._configure(ev)
                elif ev.type == X.UnmapNotify and ev.window.id in self.frames:
                    self._withdraw(ev.window)
                elif ev.type == X.DestroyNotify:
                    frame = self.frames.pop(ev.window.id, None)
                    if frame is not None:
                        frame.destroy()
                self.d.flush()
            except BadWindow:
                pass  # a window that went meanwhile

    def _map(self, client):
        left, top, right, bottom = BORDERS
        g = client.get_geometry()
        frame = self.frames.get(client.id)
        if frame is None:
            frame = self.root.create_window(g.x - left, g.y - top, g.width + left + right, g.height + top + bottom, 0,
                                            X.CopyFromParent, X.InputOutput, X.CopyFromParent,
                                            background_pixel=self.d.screen().black_pixel,
                                            event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
            client.reparent(frame, left, top)
            self.frames[client.id] = frame
        self.d.sync()
        # Framed, not yet placed: the frame stands where the window asked, off the screen maybe.
        time.sleep(self.hold)
        place = frame.get_geometry()
        x = max(0, min(place.x, self.screen[0] - place.width))
        y = max(0, min(place.y, self.screen[1] - place.height))
        frame.configure(x=x, y=y)
        self._tell_place(client, x, y)
        client.change_property(self.d.intern_atom("WM_STATE"), self.d.intern_atom("WM_STATE"), 32, [1, X.NONE])
        frame.map()
        client.map()
        self.mapped.append((client.id, (x, y)))

    def _configure(self, ev):
        frame = self.frames.get(ev.window.id)
        changes = {}
        if ev.value_mask & X.CWWidth:
            changes["width"] = ev.width
        if ev.value_mask & X.CWHeight:
            changes["height"] = ev.height
        if frame is None:
            if ev.value_mask & X.CWX:
                changes["x"] = ev.x
            if ev.value_mask & X.CWY:
                changes["y"] = ev.y
            ev.window.configure(**changes)
            return
        left, top, right, bottom = BORDERS
        if changes:
            ev.window.configure(**changes)
        place = frame.get_geometry()
        size = ev.window.get_geometry()
        x = ev.x - left if ev.value_mask & X.CWX else place.x
        y = ev.y - top if ev.value_mask & X.CWY else place.y
        frame.configure(x=x, y=y, width=size.width + left + right, height=size.height + top + bottom)
        self._tell_place(ev.window, x, y)

    def _tell_place(self, client, frame_x, frame_y):
        """The client's place on the screen, told as ICCCM has a window manager tell it."""
        left, top, _, _ = BORDERS
        g = client.get_geometry()
        client.send_event(xevent.ConfigureNotify(window=client, event=client, x=frame_x + left, y=frame_y + top,
                                                 width=g.width, height=g.height, border_width=0,
                                                 above_sibling=X.NONE, override=0),
                          event_mask=X.StructureNotifyMask)

    def _withdraw(self, client):
        frame = self.frames.pop(client.id)
        place = frame.get_geometry()
        left, top, _, _ = BORDERS
        client.reparent(self.root, place.x + left, place.y + top)
        frame.destroy()
