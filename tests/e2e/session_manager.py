"""tests/e2e/session_manager.py: a private X session manager for the game to register with.

It speaks XSMP through libSM and libICE, as the session managers of GNOME, KDE and Xfce do: at a
log-off it asks its client whether the session may end (SaveYourself with shutdown, any
interaction), grants the client's request to ask the player, and afterwards either ends the
session (Die) or calls the log-off off (ShutdownCancelled). All its work runs on a thread of its
own; the test asks for steps and reads what the client answered.
"""

import ctypes
import os
import select
import threading

_ice = ctypes.CDLL("libICE.so.6")
_sm = ctypes.CDLL("libSM.so.6")
_libc = ctypes.CDLL(None)

_P = ctypes.c_void_p
SM_SAVE_BOTH = 2
SM_INTERACT_STYLE_ANY = 2
ICE_CONNECT_PENDING = 0
ICE_PROCESS_MESSAGES_SUCCESS = 0

_RegisterClient = ctypes.CFUNCTYPE(ctypes.c_int, _P, _P, _P)
_InteractRequest = ctypes.CFUNCTYPE(None, _P, _P, ctypes.c_int)
_InteractDone = ctypes.CFUNCTYPE(None, _P, _P, ctypes.c_int)
_SaveYourselfRequest = ctypes.CFUNCTYPE(None, _P, _P, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                        ctypes.c_int, ctypes.c_int)
_SaveYourselfPhase2Request = ctypes.CFUNCTYPE(None, _P, _P)
_SaveYourselfDone = ctypes.CFUNCTYPE(None, _P, _P, ctypes.c_int)
_CloseConnection = ctypes.CFUNCTYPE(None, _P, _P, ctypes.c_int, ctypes.POINTER(_P))
_SetProperties = ctypes.CFUNCTYPE(None, _P, _P, ctypes.c_int, ctypes.POINTER(_P))
_DeleteProperties = ctypes.CFUNCTYPE(None, _P, _P, ctypes.c_int, ctypes.POINTER(_P))
_GetProperties = ctypes.CFUNCTYPE(None, _P, _P)


def _entry(proc):
    return type("Entry", (ctypes.Structure,), {"_fields_": [("callback", proc), ("manager_data", _P)]})


class _SmsCallbacks(ctypes.Structure):
    _fields_ = [(name, _entry(proc)) for name, proc in (
        ("register_client", _RegisterClient), ("interact_request", _InteractRequest),
        ("interact_done", _InteractDone), ("save_yourself_request", _SaveYourselfRequest),
        ("save_yourself_phase2_request", _SaveYourselfPhase2Request),
        ("save_yourself_done", _SaveYourselfDone), ("close_connection", _CloseConnection),
        ("set_properties", _SetProperties), ("delete_properties", _DeleteProperties),
        ("get_properties", _GetProperties))]


_NewClient = ctypes.CFUNCTYPE(ctypes.c_int, _P, _P, ctypes.POINTER(ctypes.c_ulong),
                              ctypes.POINTER(_SmsCallbacks), ctypes.POINTER(_P))
_HostBasedAuth = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_char_p)
_IOErrorHandler = ctypes.CFUNCTYPE(None, _P)

for name, restype, argtypes in (
        ("IceListenForConnections", ctypes.c_int, [ctypes.POINTER(ctypes.c_int), ctypes.POINTER(_P),
                                                   ctypes.c_int, ctypes.c_char_p]),
        ("IceComposeNetworkIdList", _P, [ctypes.c_int, _P]),
        ("IceGetListenConnectionNumber", ctypes.c_int, [_P]),
        ("IceSetHostBasedAuthProc", None, [_P, _HostBasedAuth]),
        ("IceSetIOErrorHandler", _P, [_IOErrorHandler]),
        ("IceAcceptConnection", _P, [_P, ctypes.POINTER(ctypes.c_int)]),
        ("IceConnectionNumber", ctypes.c_int, [_P]),
        ("IceConnectionStatus", ctypes.c_int, [_P]),
        ("IceProcessMessages", ctypes.c_int, [_P, _P, _P]),
        ("IceSetShutdownNegotiation", None, [_P, ctypes.c_int]),
        ("IceCloseConnection", ctypes.c_int, [_P]),
        ("IceFreeListenObjs", None, [ctypes.c_int, _P])):
    getattr(_ice, name).restype = restype
    getattr(_ice, name).argtypes = argtypes
for name, restype, argtypes in (
        ("SmsInitialize", ctypes.c_int, [ctypes.c_char_p, ctypes.c_char_p, _NewClient, _P, _HostBasedAuth,
                                         ctypes.c_int, ctypes.c_char_p]),
        ("SmsGenerateClientID", _P, [_P]),
        ("SmsRegisterClientReply", ctypes.c_int, [_P, _P]),
        ("SmsSaveYourself", None, [_P, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_int]),
        ("SmsSaveYourselfPhase2", None, [_P]),
        ("SmsInteract", None, [_P]),
        ("SmsDie", None, [_P]),
        ("SmsShutdownCancelled", None, [_P]),
        ("SmsReturnProperties", None, [_P, ctypes.c_int, _P]),
        ("SmsGetIceConnection", _P, [_P]),
        ("SmsCleanUp", None, [_P]),
        ("SmFreeProperty", None, [_P]),
        ("SmFreeReasons", None, [ctypes.c_int, _P])):
    getattr(_sm, name).restype = restype
    getattr(_sm, name).argtypes = argtypes
_libc.free.argtypes = [_P]


class SessionManager:
    """One session manager per test process; `address` goes into the game's SESSION_MANAGER."""

    def __init__(self):
        self.client = None               # the SmsConn of the registered client
        self.registered = False
        self.interact_requests = 0
        self.interactions_done = []      # the cancel-shutdown flag of each InteractDone
        self.saves_done = []             # the success flag of each SaveYourselfDone
        self.closed = False
        self._lock = threading.Lock()
        self._steps = []
        self._connections = []
        self._stop = False
        self._keep = []                  # callbacks that C holds on to
        self._wake_read, self._wake_write = os.pipe()

        def keep(proc, fn):
            f = proc(fn)
            self._keep.append(f)
            return f

        self._io_error = keep(_IOErrorHandler, lambda conn: None)  # the default one exits the process
        _ice.IceSetIOErrorHandler(self._io_error)
        self._accept_all = keep(_HostBasedAuth, lambda host: 1)
        self._callbacks = {
            "register_client": keep(_RegisterClient, self._on_register),
            "interact_request": keep(_InteractRequest, self._on_interact_request),
            "interact_done": keep(_InteractDone, self._on_interact_done),
            "save_yourself_request": keep(_SaveYourselfRequest, lambda *a: None),
            "save_yourself_phase2_request": keep(_SaveYourselfPhase2Request,
                                                 lambda conn, data: _sm.SmsSaveYourselfPhase2(conn)),
            "save_yourself_done": keep(_SaveYourselfDone, self._on_save_done),
            "close_connection": keep(_CloseConnection, self._on_close),
            "set_properties": keep(_SetProperties, self._on_set_properties),
            "delete_properties": keep(_DeleteProperties, self._on_delete_properties),
            "get_properties": keep(_GetProperties, lambda conn, data: _sm.SmsReturnProperties(conn, 0, None)),
        }
        self._new_client = keep(_NewClient, self._on_new_client)
        error = ctypes.create_string_buffer(256)
        if not _sm.SmsInitialize(b"tesselka-tests", b"1.0", self._new_client, None, self._accept_all, 256, error):
            raise RuntimeError("SmsInitialize failed: %s" % error.value.decode(errors="replace"))
        count, objs = ctypes.c_int(), _P()
        if not _ice.IceListenForConnections(ctypes.byref(count), ctypes.byref(objs), 256, error):
            raise RuntimeError("IceListenForConnections failed: %s" % error.value.decode(errors="replace"))
        self._listen_count, self._listen_objs = count.value, objs
        array = ctypes.cast(objs, ctypes.POINTER(_P))
        self._listeners = {}
        for i in range(count.value):
            _ice.IceSetHostBasedAuthProc(array[i], self._accept_all)
            self._listeners[_ice.IceGetListenConnectionNumber(array[i])] = array[i]
        ids = _ice.IceComposeNetworkIdList(count.value, objs)
        self.address = ctypes.string_at(ids).decode()
        _libc.free(ids)
        self._thread = threading.Thread(target=self._run, name="session-manager", daemon=True)
        self._thread.start()

    # -- steps the test asks for ------------------------------------------------------------

    def end_session(self):
        """Asks the client whether the session may end, as a log-off does."""
        self._do(lambda: _sm.SmsSaveYourself(self.client, SM_SAVE_BOTH, 1, SM_INTERACT_STYLE_ANY, 0))

    def cancel_end(self):
        """Calls the log-off off, as another program or the user does after the client agreed."""
        self._do(lambda: _sm.SmsShutdownCancelled(self.client))

    def die(self):
        """Ends the session: the client is to end now."""
        self._do(lambda: _sm.SmsDie(self.client))

    def stop(self):
        self._stop = True
        os.write(self._wake_write, b"x")
        self._thread.join(5)

    def _do(self, step):
        if not self.client:
            raise RuntimeError("no client has registered with the session manager")
        with self._lock:
            self._steps.append(step)
        os.write(self._wake_write, b"x")

    # -- the manager's own thread -----------------------------------------------------------

    def _run(self):
        while not self._stop:
            watched = [self._wake_read] + list(self._listeners) + [_ice.IceConnectionNumber(c) for c in self._connections]
            ready, _, _ = select.select(watched, [], [], 0.5)
            for fd in ready:
                if fd == self._wake_read:
                    os.read(self._wake_read, 64)
                    with self._lock:
                        steps, self._steps = self._steps, []
                    for step in steps:
                        step()
                elif fd in self._listeners:
                    status = ctypes.c_int()
                    conn = _ice.IceAcceptConnection(self._listeners[fd], ctypes.byref(status))
                    if conn:
                        self._connections.append(conn)
                else:
                    for conn in list(self._connections):
                        if _ice.IceConnectionNumber(conn) == fd:
                            self._process(conn)

    def _process(self, conn):
        if _ice.IceProcessMessages(conn, None, None) != ICE_PROCESS_MESSAGES_SUCCESS:
            self._connections.remove(conn)
            self.closed = True
            _ice.IceSetShutdownNegotiation(conn, 0)
            _ice.IceCloseConnection(conn)

    def _on_new_client(self, sms_conn, data, mask, callbacks, failure):
        for name, proc in self._callbacks.items():
            getattr(callbacks.contents, name).callback = proc
            getattr(callbacks.contents, name).manager_data = None
        mask[0] = (1 << 10) - 1
        self.client = sms_conn
        return 1

    def _on_register(self, sms_conn, data, previous_id):
        if previous_id:
            _libc.free(previous_id)
        _sm.SmsRegisterClientReply(sms_conn, _sm.SmsGenerateClientID(sms_conn))
        self.registered = True
        return 1

    def _on_interact_request(self, sms_conn, data, dialog_type):
        self.interact_requests += 1
        _sm.SmsInteract(sms_conn)

    def _on_interact_done(self, sms_conn, data, cancel):
        self.interactions_done.append(bool(cancel))

    def _on_save_done(self, sms_conn, data, success):
        self.saves_done.append(bool(success))
        if self.interactions_done and self.interactions_done[-1]:
            # The client called the log-off off: every client hears that it is off.
            _sm.SmsShutdownCancelled(sms_conn)

    def _on_close(self, sms_conn, data, count, reasons):
        _sm.SmFreeReasons(count, reasons)
        self.closed = True

    def _on_set_properties(self, sms_conn, data, count, props):
        for i in range(count):
            _sm.SmFreeProperty(props[i])
        _libc.free(props)

    def _on_delete_properties(self, sms_conn, data, count, names):
        for i in range(count):
            _libc.free(names[i])
        _libc.free(names)

