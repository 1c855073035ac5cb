"""A window manager that frames each window late, as a busy one does.

It puts every window that comes up into a frame of a single pixel, and lays that frame around the window only a moment
later. Meanwhile a program that measures its frame finds one smaller than the window. Nothing else is managed: no
focus, no stacking, no placement. It runs until the X server goes.
"""
import ctypes
import os
import time

# Long enough for a program to take in the frame's first state before it grows.
LATE_SECONDS = 0.5
# Side borders and a title bar.
LEFT, RIGHT, TOP, BOTTOM = 1, 1, 20, 1

MAP_REQUEST, CONFIGURE_REQUEST, UNMAP_NOTIFY, DESTROY_NOTIFY, CONFIGURE_NOTIFY = 20, 23, 18, 17, 22
STRUCTURE_NOTIFY, SUBSTRUCTURE_NOTIFY, SUBSTRUCTURE_REDIRECT = 1 << 17, 1 << 19, 1 << 20
ATOM, CARDINAL, WINDOW = 4, 6, 33


class Header(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p)]


class MapRequest(ctypes.Structure):
    _fields_ = Header._fields_ + [("parent", ctypes.c_ulong), ("window", ctypes.c_ulong)]


class ConfigureRequest(ctypes.Structure):
    _fields_ = Header._fields_ + [("parent", ctypes.c_ulong), ("window", ctypes.c_ulong), ("x", ctypes.c_int),
                                  ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                                  ("border_width", ctypes.c_int), ("above", ctypes.c_ulong), ("detail", ctypes.c_int),
                                  ("value_mask", ctypes.c_ulong)]


class WindowNotify(ctypes.Structure):
    """Unmap and destroy notices: the window that was told, then the one concerned."""
    _fields_ = Header._fields_ + [("event", ctypes.c_ulong), ("window", ctypes.c_ulong)]


class ConfigureNotify(ctypes.Structure):
    _fields_ = Header._fields_ + [("event", ctypes.c_ulong), ("window", ctypes.c_ulong), ("x", ctypes.c_int),
                                  ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                                  ("border_width", ctypes.c_int), ("above", ctypes.c_ulong),
                                  ("override_redirect", ctypes.c_int)]


class Event(ctypes.Union):
    _fields_ = [("header", Header), ("map", MapRequest), ("configure", ConfigureRequest), ("notice", WindowNotify),
                ("configured", ConfigureNotify), ("room", ctypes.c_long * 24)]


class WindowChanges(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("sibling", ctypes.c_ulong), ("stack_mode", ctypes.c_int)]


x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] + \
    [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                              ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
x.XConfigureWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.POINTER(WindowChanges)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
for name in ("XSelectInput",):
    getattr(x, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
for name in ("XMapWindow", "XUnmapWindow", "XDestroyWindow", "XAddToSaveSet"):
    getattr(x, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XReparentWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int]
x.XMoveResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint]
x.XMoveWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int]
x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XFlush.argtypes = [ctypes.c_void_p]

# Windows go away between any two requests; their errors are no concern of ours.
IGNORE = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, error: 0)
x.XSetErrorHandler(IGNORE)

display = x.XOpenDisplay(os.environ["DISPLAY"].encode())
root = x.XDefaultRootWindow(display)
frames = {}  # window: frame


def atom(name):
    return x.XInternAtom(display, name.encode(), 0)


def put(window, name, kind, values):
    data = (ctypes.c_long * len(values))(*values)
    x.XChangeProperty(display, window, atom(name), kind, 32, 0, data, len(values))


def geometry(window):
    parent, numbers = ctypes.c_ulong(), [ctypes.c_int(), ctypes.c_int()] + [ctypes.c_uint() for _ in range(4)]
    x.XGetGeometry(display, window, ctypes.byref(parent), *(ctypes.byref(number) for number in numbers))
    return [number.value for number in numbers[:4]]


def tell_place(window, left, top, width, height):
    """What a window manager owes a window it has moved inside its frame: its place on the screen."""
    event = Event()
    told = event.configured
    told.type, told.event, told.window = CONFIGURE_NOTIFY, window, window
    told.x, told.y, told.width, told.height = left, top, width, height
    x.XSendEvent(display, window, 0, STRUCTURE_NOTIFY, ctypes.byref(event))


def frame(window):
    left, top, width, height = geometry(window)
    box = x.XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0)
    frames[window] = box
    # The window's own moves then come to us, as they do to any window manager.
    x.XSelectInput(display, box, SUBSTRUCTURE_REDIRECT)
    x.XSelectInput(display, window, STRUCTURE_NOTIFY)
    x.XAddToSaveSet(display, window)
    x.XReparentWindow(display, window, box, 0, 0)
    x.XMapWindow(display, window)
    x.XMapWindow(display, box)
    tell_place(window, 0, 0, width, height)
    x.XSync(display, 0)
    time.sleep(LATE_SECONDS)
    # Told before the window is drawn in its frame, as the program may look at it only then.
    put(window, "_NET_FRAME_EXTENTS", CARDINAL, [LEFT, RIGHT, TOP, BOTTOM])
    x.XMoveResizeWindow(display, box, left - LEFT, top - TOP, width + LEFT + RIGHT, height + TOP + BOTTOM)
    x.XMoveWindow(display, window, LEFT, TOP)
    tell_place(window, left, top, width, height)
    x.XFlush(display)


def unframe(window, destroyed):
    box = frames.pop(window, None)
    if box is not None:
        if not destroyed:
            left, top, _, _ = geometry(box)
            x.XReparentWindow(display, window, root, left + LEFT, top + TOP)
        x.XDestroyWindow(display, box)
        x.XFlush(display)


def configure(request):
    box = frames.get(request.window)
    if box is None:
        changes = WindowChanges(request.x, request.y, request.width, request.height, request.border_width,
                                request.above, request.detail)
        x.XConfigureWindow(display, request.window, request.value_mask, ctypes.byref(changes))
    else:
        left, top, width, height = geometry(request.window)
        box_left, box_top, _, _ = geometry(box)
        left, top = box_left + LEFT, box_top + TOP
        mask = request.value_mask
        left, top = request.x if mask & 1 else left, request.y if mask & 2 else top
        width, height = request.width if mask & 4 else width, request.height if mask & 8 else height
        x.XMoveResizeWindow(display, box, left - LEFT, top - TOP, width + LEFT + RIGHT, height + TOP + BOTTOM)
        x.XMoveResizeWindow(display, request.window, LEFT, TOP, width, height)
        tell_place(request.window, left, top, width, height)
    x.XFlush(display)


def announce():
    """Says that frames are told, and that there is one desktop, which is all that programs and the tests ask."""
    check = x.XCreateSimpleWindow(display, root, -1, -1, 1, 1, 0, 0, 0)
    put(check, "_NET_SUPPORTING_WM_CHECK", WINDOW, [check])
    put(root, "_NET_SUPPORTING_WM_CHECK", WINDOW, [check])
    put(root, "_NET_SUPPORTED", ATOM, [atom("_NET_FRAME_EXTENTS"), atom("_NET_SUPPORTING_WM_CHECK")])
    put(root, "_NET_NUMBER_OF_DESKTOPS", CARDINAL, [1])
    x.XSync(display, 0)


def main():
    x.XSelectInput(display, root, SUBSTRUCTURE_REDIRECT | SUBSTRUCTURE_NOTIFY)
    announce()
    event = Event()
    while True:
        x.XNextEvent(display, ctypes.byref(event))
        kind = event.header.type
        if kind == MAP_REQUEST:
            frame(event.map.window)
        elif kind == CONFIGURE_REQUEST:
            configure(event.configure)
        elif kind == UNMAP_NOTIFY and event.notice.event == event.notice.window and not event.header.send_event:
            unframe(event.notice.window, destroyed=False)
        elif kind == DESTROY_NOTIFY and event.notice.event == event.notice.window:
            unframe(event.notice.window, destroyed=True)


if __name__ == "__main__":
    main()
