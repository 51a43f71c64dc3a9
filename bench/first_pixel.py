"""The first pixel a program puts on the screen, by the X Damage extension: a watch on every
window made at the root from the moment it is set up, reporting the monotonic time of the first
damage to a window whose _NET_WM_PID is the program's and which then shows something other than
black. The window manager's frames carry no such property, so their painting does not count, and
the black that a video window is cleared to when it maps is not yet a frame."""
import ctypes
import ctypes.util
import os
import select
import threading
import time

# Xlib's event and mask numbers, and the Damage extension's report level and event offset.
CREATE_NOTIFY = 16
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
DAMAGE_REPORT_NON_EMPTY = 3
DAMAGE_NOTIFY = 0
XA_CARDINAL = 6
Z_PIXMAP = 2


class _XAnyWindowEvent(ctypes.Structure):
    # The shape shared by CreateNotify (parent, window) and DamageNotify (drawable, damage):
    # type, serial, send_event, display, then two XIDs.
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("first", ctypes.c_ulong),
                ("second", ctypes.c_ulong)]


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class _XEvent(ctypes.Union):
    _fields_ = [("any", _XAnyWindowEvent), ("pad", ctypes.c_long * 24)]


def _libraries():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    damage = ctypes.CDLL(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
    x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
        ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_void_p)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)]
    x11.XGetGeometry.argtypes += [ctypes.POINTER(ctypes.c_int)] * 2
    x11.XGetGeometry.argtypes += [ctypes.POINTER(ctypes.c_uint)] * 4
    x11.XGetImage.restype = ctypes.POINTER(_XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]

    x11.XSetErrorHandler.restype = ctypes.c_void_p
    damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                             ctypes.POINTER(ctypes.c_int)]
    damage.XDamageCreate.restype = ctypes.c_ulong
    damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
    return x11, damage


# A window can go before its damage watch or property is read; such errors are not failures.
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)


class FirstPixel:
    """Watches from its making; `pid` is set once the program has started, and `wait()` gives
    the monotonic time of the program's first painted pixel."""

    def __init__(self):
        self.x11, self.damage = _libraries()
        self.display = self.x11.XOpenDisplay(os.environb[b"DISPLAY"])
        if not self.display:
            raise RuntimeError("cannot open the display")
        self.x11.XSetErrorHandler(_ERROR_HANDLER)
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not self.damage.XDamageQueryExtension(self.display, ctypes.byref(event_base),
                                                 ctypes.byref(error_base)):
            raise RuntimeError("the X server has no Damage extension")
        self.damage_notify = event_base.value + DAMAGE_NOTIFY
        self.pid_atom = self.x11.XInternAtom(self.display, b"_NET_WM_PID", 0)
        self.x11.XSelectInput(self.display, self.x11.XDefaultRootWindow(self.display),
                              SUBSTRUCTURE_NOTIFY_MASK)
        self.x11.XSync(self.display, 0)
        self.pid = None
        self.seen = None
        self._stop = False
        self._thread = threading.Thread(target=self._watch, daemon=True)
        self._thread.start()

    def _window_pid(self, window):
        kind, form = ctypes.c_ulong(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = self.x11.XGetWindowProperty(
            self.display, window, self.pid_atom, 0, 1, 0, XA_CARDINAL, ctypes.byref(kind),
            ctypes.byref(form), ctypes.byref(count), ctypes.byref(after), ctypes.byref(data))
        pid = None
        if status == 0 and data.value:
            if count.value == 1 and form.value == 32:
                pid = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0]
            self.x11.XFree(data)
        return pid

    def _shows_something(self, window):
        """Whether the window holds a pixel that is not black."""
        root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = (ctypes.c_uint() for _ in range(4))
        if not self.x11.XGetGeometry(self.display, window, ctypes.byref(root), ctypes.byref(x),
                                     ctypes.byref(y), ctypes.byref(width), ctypes.byref(height),
                                     ctypes.byref(border), ctypes.byref(depth)):
            return False
        image = self.x11.XGetImage(self.display, window, 0, 0, width.value, height.value,
                                   0xFFFFFF, Z_PIXMAP)
        if not image:
            return False
        data = ctypes.string_at(image.contents.data,
                                image.contents.bytes_per_line * image.contents.height)
        self.x11.XFree(image.contents.data)
        self.x11.XFree(image)
        return data.count(0) != len(data)

    def _watch(self):
        event = _XEvent()
        fd = self.x11.XConnectionNumber(self.display)
        while not self._stop and self.seen is None:
            if not self.x11.XPending(self.display):
                select.select([fd], [], [], 0.05)
                continue
            self.x11.XNextEvent(self.display, ctypes.byref(event))
            moment = time.monotonic()
            if event.any.type == CREATE_NOTIFY:
                self.damage.XDamageCreate(self.display, event.any.second, DAMAGE_REPORT_NON_EMPTY)
                self.x11.XFlush(self.display)
            elif event.any.type == self.damage_notify and self.pid is not None:
                window = event.any.first
                if self._window_pid(window) == self.pid and self._shows_something(window):
                    self.seen = moment

    def wait(self, timeout=20):
        self._thread.join(timeout)
        if self.seen is None:
            raise RuntimeError("no pixel of the program was painted")
        return self.seen

    def close(self):
        self._stop = True
        self._thread.join(1)
        self.x11.XCloseDisplay(self.display)
