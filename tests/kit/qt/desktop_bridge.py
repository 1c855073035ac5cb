"""The far side of VirtualDesktop: runs an X server and works its windows through the accessibility bus.

Reads one JSON request a line and answers each with {"result": ...} or {"error": ...}. At the end of its input it ends
everything it started. It must run inside a session bus of its own, under the system's Python.
"""
import ctypes
import json
import os
import signal
import subprocess
import sys
import time

PATIENCE = 60
RETRY_INTERVAL = 0.03
DRAG_STEPS = 8
LABEL_ROLES = ("label", "filler", "panel")
LEAF_ROLES = ("combo box", "label", "push button", "check box", "radio button", "table cell", "text")

children = {}
# Steps that wait in their own way and are not tried again as a whole.
ONCE = ("taken",)


class NotYet(Exception):
    """The screen is not ready for this step; it may be in a moment."""


def spawn(command, **options):
    options.setdefault("stdout", sys.stderr)
    child = subprocess.Popen(command, stdin=subprocess.DEVNULL, start_new_session=True, **options)
    children[child.pid] = child
    return child


def end_children():
    for child in reversed(children.values()):
        try:
            # Xvfb removes its socket only when it is asked politely.
            os.killpg(child.pid, signal.SIGTERM if child.args[0] == "Xvfb" else signal.SIGKILL)
        except ProcessLookupError:
            pass
        child.wait()


def xdotool(*arguments):
    return subprocess.run(["xdotool", *map(str, arguments)], capture_output=True, text=True).stdout.strip()


def patiently(attempt):
    deadline = time.monotonic() + PATIENCE
    while True:
        try:
            return attempt()
        except Exception:  # windows vanish in mid-question, so errors of the bus are worth another try too
            if time.monotonic() > deadline:
                raise
            time.sleep(RETRY_INTERVAL)


def require(condition, otherwise):
    if not condition:
        raise NotYet(otherwise)


window_manager = True


def start_display(size, manager):
    global window_manager
    quiet = {"stderr": subprocess.DEVNULL}
    server = spawn(["Xvfb", "-displayfd", "1", "-screen", "0", size + "x24", "-dpi", "96", "-nolisten", "tcp", "-noreset"],
                   stdout=subprocess.PIPE, **quiet)
    os.environ["DISPLAY"] = ":" + server.stdout.readline().decode().strip()
    # The late framer takes no part in focus or stacking, so the steps treat it as none.
    window_manager = manager == "openbox"
    if manager != "none":
        late_framer = [sys.executable, os.path.join(os.path.dirname(__file__), "late_frame_manager.py")]
        spawn(["openbox"] if window_manager else late_framer, **quiet)
        patiently(window_manager_started)


def window_manager_started():
    """Not by its number of desktops, which xdotool gives as 0 before there is a window manager. Openbox names its
    check window early, then takes in the windows already there: a window that a program asks to show meanwhile never
    comes up. Its last step gives the keyboard to that window."""
    report = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout
    require("#" in report, "the window manager does not start")
    if window_manager:
        focus = xdotool("getwindowfocus")
        require(focus.isdigit() and int(focus) == int(report.rsplit("#", 1)[1], 16),
                "the window manager does not finish its start")


# Finding things

def matches(pattern, name):
    return name.startswith(pattern[:-1]) if pattern.endswith("*") else name == pattern


def has_state(node, state):
    return node.getState().contains(state)


def showing(nodes):
    return (node for node in nodes if node is not None and has_state(node, pyatspi.STATE_SHOWING))


def descendants(node):
    """The visible nodes below `node`, each with its role. Every question is a round trip, so none is asked twice."""
    for child in showing(node):
        role = child.getRoleName()
        yield child, role
        if role not in LEAF_ROLES:
            yield from descendants(child)


def windows():
    return [window for program in pyatspi.Registry.getDesktop(0) if program is not None for window in showing(program)]


def find_window(caption):
    found = [window for window in windows() if matches(caption, window.name)]
    require(found, f"no window {caption!r}")
    return next((window for window in found if has_state(window, pyatspi.STATE_ACTIVE)), found[-1])


def names_of(node, role):
    """A drop-down list gives its current entry as its name, and its own name only through its label or description."""
    if role != "combo box":
        return [node.name]
    labels = [relation.getTarget(0).name for relation in node.getRelationSet() if relation.getNTargets()]
    return [node.name, node.description, *labels]


def search(parent, name):
    label = None
    for node, role in descendants(parent):
        if any(matches(name, its_name) for its_name in names_of(node, role)):
            if role not in LABEL_ROLES:
                return node
            label = label or node
    return label


def open_menus(window):
    return [other for other in showing(window.getApplication()) if other.getRoleName() == "popup menu"]


def find_control(window, name):
    found = (search(place, name) for place in [*open_menus(window), window])
    node = next((node for node in found if node is not None), None)
    if node is None and "/" in name:
        outer, inner = name.split("/", 1)
        node = search(find_control(window, outer), inner)
    require(node is not None, f"no control {name!r}")
    return node


def text_of(window):
    lines = []
    for node, role in descendants(window):
        lines.append(node.name)
        if role == "text":
            lines.append(node.queryText().getText(0, -1))
        elif role not in LEAF_ROLES:
            # A drawn area, such as the viewer's page, tells what it shows here.
            lines.append(node.description)
    return "\n".join(line for line in lines if line)


def extents(node):
    """In the program's own units, which are larger than X pixels when Qt scales its screens."""
    return list(node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS))


scales = {}
current_scale = 1.0  # of the program whose window `active_window` found last
scaling = "QT_SCALE_FACTOR" in os.environ


def scale_of(node):
    """Qt reports places to the bus unscaled, while the mouse and the screenshots work in X pixels."""
    process = node.get_process_id()
    if process not in scales:
        try:
            with open(f"/proc/{process}/environ", "rb") as file:
                variables = dict(entry.split(b"=", 1) for entry in file.read().split(b"\0") if b"=" in entry)
            scales[process] = float(variables.get(b"QT_SCALE_FACTOR", b"1") or 1)
        except (OSError, ValueError):
            scales[process] = 1.0
    return scales[process]


def pixels(node):
    return [round(number * current_scale) for number in extents(node)], current_scale


def is_in_front(window):
    """Asks the window manager too: a program that lost the focus to another one may still call its window active."""
    if not has_state(window, pyatspi.STATE_ACTIVE):
        return False
    if not window_manager:
        return True  # nothing else stacks the windows
    front = xdotool("getactivewindow")
    return bool(front) and xdotool("getwindowname", front) == window.name and \
        xdotool("getwindowpid", front) in ("", str(window.get_process_id()))


def active_window(caption):
    """A window behind a modal dialog cannot become active, so input never goes astray."""
    global current_scale
    window = find_window(caption)
    # Asked before the check of the front, so that nothing slows the click that follows it; and only where some
    # program may be scaled, as each question is a round trip.
    current_scale = scale_of(window) if scaling else 1.0
    if not is_in_front(window):
        for candidate in xdotool("search", "--onlyvisible", "--pid", window.get_process_id()).split():
            if xdotool("getwindowname", candidate) == window.name:
                # Without a window manager the focus is given by the X server alone.
                xdotool("windowactivate" if window_manager else "windowfocus", candidate)
        raise NotYet(f"{caption!r} stays behind")
    return window


def usable_control(caption, name):
    node = find_control(active_window(caption), name)
    require(has_state(node, pyatspi.STATE_ENABLED), f"{name!r} is disabled")
    return node


def position(node, point=None):
    (x, y, width, height), scale = pixels(node)
    if point:
        return x + round(point[0] * scale), y + round(point[1] * scale)
    if node.getRoleName() in ("check box", "radio button"):
        width = min(width, height)
    return x + width // 2, y + height // 2


def click_node(node):
    xdotool("mousemove", *position(node), "click", 1)


# Steps. Each is tried again until it succeeds, so it acts only after its last check.

def step_start(command, environment):
    global scaling
    scaling = scaling or "QT_SCALE_FACTOR" in environment
    return spawn(command, env={**os.environ, **environment}).pid


def step_exit_code(process):
    require(children[process].poll() is not None, "the program does not end")
    return children[process].returncode


def step_signal(process, number):
    children[process].send_signal(number)


def step_signal_owner(caption, number):
    os.kill(find_window(caption).get_process_id(), number)


def step_has_window(caption):
    return any(matches(caption, window.name) for window in windows())


def step_shown(caption):
    find_window(caption)


def step_closed(caption):
    require(not step_has_window(caption), f"{caption!r} stays open")


def step_active(caption):
    require(is_in_front(find_window(caption)), f"{caption!r} is not in front")


def step_text(caption, part=""):
    text = text_of(find_window(caption))
    require(part.strip() in text, f"{caption!r} lacks {part!r}")
    return text


def step_selected(caption, name):
    node = find_control(find_window(caption), name)
    require(has_state(node, pyatspi.STATE_SELECTED) or has_state(node, pyatspi.STATE_CHECKED), f"{name!r} is not selected")


def step_enabled(caption, name):
    return has_state(find_control(find_window(caption), name), pyatspi.STATE_ENABLED)


def step_keyboard(caption):
    """Asks the X server, which the checks of the front leave out: a program may call its window active without it."""
    window = find_window(caption)
    focus = xdotool("getwindowfocus")
    require(bool(focus) and xdotool("getwindowname", focus) == window.name,
            f"the keys go to {xdotool('getwindowname', focus)!r}, not to {caption!r}")
    return True


def frame_extents(window_id):
    """Left, right, top and bottom of the frame that the window manager drew around the window; none without one."""
    report = subprocess.run(["xprop", "-id", window_id, "_NET_FRAME_EXTENTS"], capture_output=True, text=True).stdout
    numbers = report.split("=", 1)[1].split(",") if "=" in report else []
    return [int(number) for number in numbers] if len(numbers) == 4 else [0, 0, 0, 0]


def x_area(window_id):
    """The window's place on the screen and its size, as the X server has it now, in X pixels."""
    report = subprocess.run(["xwininfo", "-id", window_id], capture_output=True, text=True).stdout
    values = dict(line.strip().split(":", 1) for line in report.splitlines() if ":" in line)
    return [int(values[key]) for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]


def x_windows(window):
    """The X windows that show `window`, each with its area, the largest first."""
    found = []
    for candidate in xdotool("search", "--onlyvisible", "--pid", window.get_process_id()).split():
        if xdotool("getwindowname", candidate) == window.name:
            found.append((candidate, x_area(candidate)))
    require(found, f"{window.name!r} has no window on the X server")
    return sorted(found, key=lambda each: -each[1][2] * each[1][3])


def step_area(caption, frame=False):
    """What the X server itself shows of the window: its place on the screen and its size, in X pixels; with `frame`,
    the window manager's frame included."""
    window_id, area = x_windows(find_window(caption))[0]
    if frame:
        left, right, top, bottom = frame_extents(window_id)
        area = [area[0] - left, area[1] - top, area[2] + left + right, area[3] + top + bottom]
    return area


def step_taken(caption):
    """Until the program's window thread has taken all input sent to the window so far: the window is moved aside and
    back. The X server tells the program of each move after that input, and the program's thread, which handles what
    the X server tells in order, gives the new place to the bus only once it has handled the input before it. Not tried
    again as a whole, for the first move would then be made twice."""
    window = patiently(lambda: find_window(caption))
    before = extents(window)[:2]
    window_id, (x, y, _, _) = patiently(lambda: x_windows(window)[0])
    asked = [x - 8 if x >= 8 else x + 8, y]
    xdotool("windowmove", window_id, *asked)
    patiently(lambda: require(extents(window)[:2] != before, f"{caption!r} does not take its move"))
    # A window manager places the frame where the program asked for the window, so the window lands off by the frame.
    moved = x_area(window_id)
    xdotool("windowmove", window_id, x - (moved[0] - asked[0]), y - (moved[1] - asked[1]))
    patiently(lambda: require(extents(window)[:2] == before, f"{caption!r} does not move back"))


def step_geometry(caption, name):
    window = find_window(caption)
    return extents(find_control(window, name) if name else window)


def step_click(caption, name, button=1, count=1, held="", point=None):
    click = ["click", "--repeat", count, "--delay", 20, button]
    if held:
        click = ["keydown", held, *click, "keyup", held]
    xdotool("mousemove", *position(usable_control(caption, name), point))
    # Another program may have pushed itself in front since the check; the click would then land on it.
    require(is_in_front(find_window(caption)), f"{caption!r} was pushed behind")
    xdotool(*click)


def step_hover(caption, name, point):
    xdotool("mousemove", *position(usable_control(caption, name), point))


def step_drag(caption, name, points):
    node = usable_control(caption, name)
    path = [position(node, point) for point in points]
    xdotool("mousemove", *path[0], "mousedown", 1)
    for (x0, y0), (x1, y1) in zip(path, path[1:]):
        for done in range(1, DRAG_STEPS + 1):
            xdotool("mousemove", x0 + (x1 - x0) * done // DRAG_STEPS, y0 + (y1 - y0) * done // DRAG_STEPS)
    xdotool("mouseup", 1)


def step_enter(caption, name, text):
    field = usable_control(caption, name)
    field.queryComponent().grabFocus()
    field.queryEditableText().setTextContents(text)


def step_choose(caption, name, item):
    box = usable_control(caption, name)
    index = next((i for i, entry in enumerate(box[0]) if matches(item, entry.name)), None)
    require(index is not None, f"{name!r} has no entry {item!r}")
    click_node(box)
    patiently(lambda: require(has_state(box[0], pyatspi.STATE_SHOWING), f"{name!r} does not drop down"))
    xdotool("key", "Home", *["Down"] * index, "Return")


def step_menu(caption, path):
    node = usable_control(caption, path[0])
    click_node(node)
    for name in path[1:]:
        popup = node[0]
        patiently(lambda: require(has_state(popup, pyatspi.STATE_SHOWING), f"the menu above {name!r} does not open"))
        node = next((item for item in popup if matches(name, item.name)), None)
        require(node is not None, f"no menu item {name!r}")
        click_node(node)


def step_press(caption, keys):
    active_window(caption)
    xdotool("key", *keys.split())


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("message", ClientMessage), ("room", ctypes.c_long * 24)]


def xlib():
    library = ctypes.CDLL("libX11.so.6")
    library.XOpenDisplay.restype = ctypes.c_void_p
    library.XOpenDisplay.argtypes = [ctypes.c_char_p]
    library.XInternAtom.restype = ctypes.c_ulong
    library.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    library.XDefaultRootWindow.restype = ctypes.c_ulong
    library.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    library.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    library.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return library


def ask_to_close(window_id):
    """As the close button of the window's title bar does: through the window manager where there is one, or else
    straight to the program."""
    library = xlib()
    display = library.XOpenDisplay(None)
    require(display, "the X server cannot be reached")
    try:
        event = XEvent()
        message = event.message
        message.type = 33  # ClientMessage
        message.window = window_id
        message.format = 32
        if window_manager:
            message.message_type = library.XInternAtom(display, b"_NET_CLOSE_WINDOW", 0)
            message.data[1] = 2  # asked for by the user, through a pager
            target, mask = library.XDefaultRootWindow(display), (1 << 19) | (1 << 20)  # substructure redirect, notify
        else:
            message.message_type = library.XInternAtom(display, b"WM_PROTOCOLS", 0)
            message.data[0] = library.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
            target, mask = window_id, 0
        require(library.XSendEvent(display, target, 0, mask, ctypes.byref(event)), "the request to close is refused")
    finally:
        library.XCloseDisplay(display)  # which sends what waits


def step_close(caption):
    """Not by alt+F4: just after a window has come up, the window manager's keys now and then reach the program
    instead, which then has nothing to close."""
    window = active_window(caption)
    found = xdotool("search", "--onlyvisible", "--pid", window.get_process_id()).split()
    candidates = [candidate for candidate in found if xdotool("getwindowname", candidate) == window.name]
    require(candidates, f"{caption!r} has no window on the X server")
    for candidate in candidates:
        ask_to_close(int(candidate))


def step_type(caption, text):
    active_window(caption)
    if text.isascii():
        xdotool("type", "--", text)
        return
    # xdotool drops Japanese characters, so they are pasted.
    subprocess.run(["xclip", "-selection", "clipboard"], input=text.encode(), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    xdotool("key", "ctrl+v")


def step_type_keys(caption, text, delay):
    active_window(caption)
    xdotool("type", "--delay", delay, "--", text)


def step_screenshot(file, caption=None):
    crop = []
    if caption is not None:
        (x, y, width, height), _ = pixels(active_window(caption))
        crop = ["-crop", f"{width}x{height}{x:+}{y:+}", "+repage"]
    os.makedirs(os.path.dirname(file), exist_ok=True)
    subprocess.run(["import", "-window", "root", *crop, file], check=True)


def describe_screen():
    # A program that has gone, by a crash or a signal, explains a screen that lacks its windows.
    ended = [f"{os.path.basename(child.args[0])} has ended with {child.returncode}"
             for child in children.values() if child.poll() is not None and child.returncode != 0]
    try:
        shown = [f"{window.name!r}{' (active)' if has_state(window, pyatspi.STATE_ACTIVE) else ''}: {text_of(window)!r}"
                 for window in windows()]
    except Exception as error:
        shown = [f"nothing that can be read ({error})"]
    return "\n".join(shown + [describe_focus()] + ended)


def describe_focus():
    """A window that stays behind may be one that the window manager never showed, or one it showed and did not
    bring forward."""
    def name(window):
        return repr(xdotool("getwindowname", window)) if window.isdigit() else "nothing"
    return f"In front: {name(xdotool('getactivewindow'))}; the keys go to {name(xdotool('getwindowfocus'))}"


def serve():
    for line in sys.stdin:
        request = json.loads(line)
        name = request.pop("step")
        step = globals()["step_" + name]
        try:
            answer = {"result": step(**request) if name in ONCE else patiently(lambda: step(**request))}
        except Exception as error:
            answer = {"error": f"{error}\nThe screen shows:\n{describe_screen()}"}
        print(json.dumps(answer), flush=True)


signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
try:
    start_display(sys.argv[1], sys.argv[2])
    import pyatspi  # needs the display

    windows()  # starts the registry before the first program looks for it
    serve()
finally:
    end_children()
