#!/usr/bin/env python3
"""Zentriscal end to end, in a real X window, driven as a person drives it.

Under Xvfb the test first starts the program with a picture named on its
command line (it must show it) and with a missing one (an error box, then the
program starts empty). Then it starts the program and, with xdotool's pointer
and keyboard, loads a picture through the Load/Save window, moves over the source
picture (the wedge outline follows), presses to fix the apex, holds the right
button (the wedge turns), chooses 12 facets, runs Kaleidoscope, shows the
result, transfers it to the source, saves it, returns to the main window and
closes it. A screenshot of every step is kept in the artefacts folder.

What it checks:
  - the outline is drawn into the source picture as complemented pixels,
    along the base edge to the right of the pointer at first, and turns while
    the right button is held;
  - the saved file equals zentriscal-render's output for the same picture,
    apex and facet count, and for the rotation the wedge had turned to. That
    rotation is k ticks of 0.06283184 summed in single precision, with k
    unknown (it depends on how many ticks fell in the hold): every k from 0 to
    99 is tried and exactly one rotation must give the saved file byte for
    byte, for some k > 0;
  - the kaleidoscope shown on the screen is the saved picture, pixel for pixel;
  - closing the main window ends the program with exit code 0.

Why the comparison is exact: the program samples the source picture as it
holds it, wedge outline included, while the batch tool reads the file. Before
the render the pointer parks the outline far enough from the apex that no
part of it (all within 40 pixels of the parking point) can fall inside the
sampled wedge, whatever the rotation: the wedge reaches at most
(width / 2) / cos(wedge angle) + 1 pixels from the apex. Outside the outline
the source picture is exactly the loaded file (the outline's complementing
pen restores every pixel it leaves), so the program and the batch tool sample
the same pixels.

Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing; the reason is
printed).
"""

import argparse
import ctypes
import functools
import math
import os
import shutil
import struct
import subprocess
import sys
import time

SKIP = 77
SCREEN = (1280, 800)
# The test picture: its size, the apex pressed, where the outline is moved
# first, and where it is parked before the render.
WIDTH, HEIGHT = 180, 150
APEX = (30, 25)
FIRST_POINTER = (60, 100)
PARK = (165, 135)
FACETS = 12
FACET_ITEMS = [6, 8, 10, 12, 14, 16, 18, 20]
MENU = ["File", "Edit", "Load/Save", "Kaleidoscope", "Seamless Fill", "Seamless Tile", "facets?", "Stop", "ShowSource",
        "ShowKaleid", "Xfer2Source", "Help", "View"]
# The Load/Save window is worked with the keys, as its layout places its
# controls: it opens with the name box focused, whose neighbours in the tab
# order are Save (one step back) and Load (two steps back); Esc returns to
# the main window.
BUTTON_LOAD = ["shift+Tab", "shift+Tab", "space"]
BUTTON_SAVE = ["shift+Tab", "space"]
BUTTON_RETURN = ["Escape"]
# The main window's title: the program's name, after the name of the file
# shown, if any (a pattern, as xdotool's --name takes it).
MAIN_TITLE = "(.* )?Zentriscal"
# The most screen pixels of the source picture that the wedge's marks may
# change: the outline's two 40-pixel edges, and the ring round the fixed
# apex (6 pixels round) that the view draws while the pointer is away.
MARKED_PIXELS = 150
# The blank source picture the main window starts with.
BLANK = (241, 97)
# The menu bar's height, at least: the band below the window's top where the
# menu captions are looked for.
MENU_BAR = 18


class Failure(Exception):
    pass


def empty_folder(folder):
    """Makes the folder, or empties it of what an earlier run left there
    (screenshots, pictures, the program's runtime folder)."""
    os.makedirs(folder, exist_ok=True)
    for old in os.listdir(folder):
        path = os.path.join(folder, old)
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path)
        else:
            os.remove(path)


def program_environment(folder, keep_settings=False):
    """The program's environment: the X display, and settings of its own in
    folder (never the user's), empty at every start unless kept."""
    settings = os.path.join(folder, "settings.conf")
    if not keep_settings and os.path.exists(settings):
        os.remove(settings)
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", ZENTRISCAL_SETTINGS=settings)
    # Qt makes a runtime folder in TMPDIR when the desktop names none: it
    # goes beside the settings instead.
    if "XDG_RUNTIME_DIR" not in environment:
        runtime = os.path.join(folder, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        environment["XDG_RUNTIME_DIR"] = runtime
    return environment


def log(text):
    print(text, flush=True)


# ---------------------------------------------------------------- pictures

def test_picture():
    """Rows of (r, g, b): smooth ramps with a grid, so that every wedge differs."""
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            if x % 20 == 0 or y % 20 == 0:
                row.append((20, 20, 90))
            else:
                row.append(((x * 255) // WIDTH, (y * 255) // HEIGHT, ((x + y) * 3) % 256))
        rows.append(row)
    return rows


def write_bmp(path, rows):
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += bytes(stride - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + data)


def read_bmp(path):
    """Rows of (r, g, b) of an uncompressed 24- or 32-bit BMP."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM":
        raise Failure(f"{path} is not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if bits not in (24, 32) or compression not in (0, 3):
        raise Failure(f"{path}: {bits}-bit pictures with compression {compression} are not read here")
    step = bits // 8
    stride = (width * step + 3) & ~3
    rows = []
    for line in range(abs(height)):
        y = abs(height) - 1 - line if height > 0 else line
        at = offset + y * stride
        rows.append([(data[at + x * step + 2], data[at + x * step + 1], data[at + x * step])
                     for x in range(width)])
    return rows


class Screen:
    """One screenshot: a PNG kept as an artefact, and its pixels."""

    def __init__(self, path):
        self.path = path
        subprocess.run(["import", "-window", "root", path], check=True)
        raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                             stdout=subprocess.PIPE).stdout
        self.width, self.height = SCREEN
        if len(raw) != self.width * self.height * 3:
            raise Failure(f"{path}: unexpected screenshot size")
        self.raw = raw

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.raw[at:at + 3])

    def region(self, left, top, width, height):
        return [[self.pixel(left + x, top + y) for x in range(width)] for y in range(height)]

    def find(self, pixels):
        """The screen positions (x, y) where the run of pixels shows, top to
        bottom, left to right."""
        wanted = b"".join(bytes(p) for p in pixels)
        stride = self.width * 3
        found = []
        for y in range(self.height):
            row = self.raw[y * stride:(y + 1) * stride]
            at = row.find(wanted)
            while at >= 0:
                if at % 3 == 0:
                    found.append((at // 3, y))
                at = row.find(wanted, at + 1)
        return found

    def find_picture(self, rows):
        """The screen position of the shown picture's top left corner, found
        by a run of its pixels in its lower right quarter (far from the wedge
        outline, which starts at the top left corner), or None."""
        height, width = len(rows), len(rows[0])
        row, start = height - 20, width // 2
        for x, y in self.find(rows[row][start:width - 10]):
            left, top = x - start, y - row
            if self.region(left, top + height - 1, width, 1)[0] == rows[height - 1]:
                return left, top
        return None


# ---------------------------------------------------------------- the X display

def run(*arguments, check=True):
    return subprocess.run([str(a) for a in arguments], check=check, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True)


def xdotool(*arguments):
    return run("xdotool", *arguments).stdout


def wait_until_idle(process, timeout=300.0):
    """Waits until the program has handled the input sent to it and drawn
    what follows: it uses next to no processor time for half a second on end.
    A twentieth of a second of work in half a second counts as idle: the
    wedge outline's timer and the repaints cost far less."""
    ticks_per_second = os.sysconf("SC_CLK_TCK")

    def ticks():
        with open(f"/proc/{process.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        # utime and stime, the 14th and 15th fields of the whole line.
        return int(fields[11]) + int(fields[12])

    deadline = time.monotonic() + timeout
    before = ticks()
    while time.monotonic() < deadline:
        time.sleep(0.5)
        after = ticks()
        if after - before <= ticks_per_second // 20:
            return
        before = after
    raise Failure(f"the program stayed busy for {timeout} s")


def visible_window(title, timeout=20.0):
    """The id of the mapped window whose whole title matches title (a
    pattern)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = run("xdotool", "search", "--onlyvisible", "--name", f"^{title}$", check=False)
        ids = found.stdout.split()
        if ids:
            return ids[-1]
        time.sleep(0.1)
    raise Failure(f'no window "{title}" appeared within {timeout} s')


def error_box(title, timeout=20.0):
    """The id of the smaller of two mapped windows whose whole title matches
    title: the box in front of the main window."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = run("xdotool", "search", "--onlyvisible", "--name", f"^{title}$", check=False)
        ids = found.stdout.split()
        if len(ids) >= 2:
            def area(window):
                shape = xdotool("getwindowgeometry", "--shell", window)
                size = dict(line.split("=", 1) for line in shape.split())
                return int(size["WIDTH"]) * int(size["HEIGHT"])
            return min(ids, key=area)
        time.sleep(0.1)
    raise Failure(f'no box "{title}" came up beside the main window within {timeout} s')


def window_hidden(title, timeout=20.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = run("xdotool", "search", "--onlyvisible", "--name", f"^{title}$", check=False)
        if not found.stdout.split():
            return
        time.sleep(0.1)
    raise Failure(f'the window "{title}" is still shown after {timeout} s')


def geometry(window):
    values = {}
    for line in xdotool("getwindowgeometry", "--shell", window).splitlines():
        key, _, value = line.partition("=")
        values[key] = int(value)
    return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]


def move(x, y):
    """Moves the pointer to x, y once it has got there. A move to where the
    pointer is already is left out: xdotool's --sync would wait for a motion
    that never comes (some 15 s under a window manager)."""
    where = dict(line.split("=", 1) for line in xdotool("getmouselocation", "--shell").split())
    if (where["X"], where["Y"]) != (str(x), str(y)):
        xdotool("mousemove", "--sync", x, y)


def click_at(x, y, button=1):
    move(x, y)
    time.sleep(0.1)
    xdotool("click", button)


@functools.lru_cache(maxsize=None)
def libx11():
    """Xlib, with the types of the calls the end-to-end tests make."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
        ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
    return x11


class ClientMessage(ctypes.Structure):
    """Xlib's XClientMessageEvent, padded to the size of an XEvent."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                ("pad", ctypes.c_long * 12)]


CLIENT_MESSAGE = 33  # the event type


def window_protocol_message(display, window, protocol, *data):
    """A WM_PROTOCOLS message for window, as the window manager sends one:
    the protocol's atom, then data."""
    x11 = libx11()
    event = ClientMessage()
    event.type = CLIENT_MESSAGE
    event.window = int(window)
    event.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.format = 32
    event.data[0] = x11.XInternAtom(display, protocol, 0)
    for index, value in enumerate(data):
        event.data[index + 1] = value
    return event


def close_window(window):
    """Asks the window to close as its close box does: WM_DELETE_WINDOW."""
    x11 = libx11()
    display = x11.XOpenDisplay(None)
    if not display:
        raise Failure("cannot open the X display")
    event = window_protocol_message(display, window, b"WM_DELETE_WINDOW", 0)  # CurrentTime
    x11.XSendEvent(display, int(window), 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def wait_for_window_manager(timeout=60.0):
    """Waits until a window manager runs: it names its check window on the
    root window."""
    x11 = libx11()
    display = x11.XOpenDisplay(None)
    if not display:
        raise Failure("cannot open the X display")
    try:
        root = x11.XDefaultRootWindow(display)
        check = x11.XInternAtom(display, b"_NET_SUPPORTING_WM_CHECK", 0)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            kind, size, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
            value = ctypes.c_void_p()
            x11.XGetWindowProperty(display, root, check, 0, 1, 0, 0, ctypes.byref(kind), ctypes.byref(size),
                                   ctypes.byref(count), ctypes.byref(after), ctypes.byref(value))
            if value:
                x11.XFree(value)
            if count.value > 0:
                return
            time.sleep(0.1)
    finally:
        x11.XCloseDisplay(display)
    raise Failure(f"no window manager ran within {timeout} s")


def rerun_in_xvfb(script, tools, packages):
    """Runs the script again, with the same arguments, inside a fresh X
    server of its own; returns its exit code, or 77 when one of the tools is
    missing (the reason is printed)."""
    missing = [tool for tool in tools if not shutil.which(tool)]
    if missing:
        print(f"skipped: {', '.join(missing)} not installed (packages {packages})")
        return SKIP
    # The server must not reset when the last program closes: a program
    # starting during the reset cannot connect.
    command = ["xvfb-run", "-a", "-s", f"-noreset -screen 0 {SCREEN[0]}x{SCREEN[1]}x24",
               sys.executable, os.path.abspath(script)] + sys.argv[1:]
    return subprocess.run(command, env=dict(os.environ, ZENTRISCAL_E2E_DISPLAY="1")).returncode


def end_to_end_options(description, *programs):
    """The command line every end-to-end script takes: each of programs
    (the zentriscal program and its tools, made absolute) and --artifacts."""
    parser = argparse.ArgumentParser(description=description)
    for name in programs:
        parser.add_argument(f"--{name}", required=True)
    parser.add_argument("--artifacts", required=True)
    options = parser.parse_args()
    for name in programs:
        setattr(options, name, os.path.abspath(getattr(options, name)))
    return options


def run_with_window_manager(script, test, tools=(), packages=""):
    """Runs test (an object with run(), and program and shots members) in a
    fresh X server of its own under openbox: the script starts itself again
    inside xvfb-run. tools are the test's own commands beyond those, from
    packages. Returns the exit code: 0 passed, 1 failed, 77 skipped (a tool
    is missing; the reason is printed)."""
    if "ZENTRISCAL_E2E_DISPLAY" not in os.environ:
        return rerun_in_xvfb(script, ("xvfb-run", "xdotool", "import", "convert", "openbox", *tools),
                             ", ".join(("xvfb, xdotool, imagemagick, openbox", *filter(None, [packages]))))

    manager = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for_window_manager()
        return run_test(test)
    finally:
        manager.terminate()
        manager.wait()


def run_test(test):
    """Runs test, reports how it went and lists its screenshots; returns the
    exit code (0 passed, 1 failed). A program left running is ended."""
    try:
        test.run()
    except (Failure, subprocess.CalledProcessError) as failure:
        print(f"FAILED: {failure}", flush=True)
        if test.program and test.program.poll() is None:
            test.program.kill()
            test.program.wait()
        return 1
    finally:
        print("screenshots:")
        for path in test.shots:
            print(f"  {path}")
    print("PASSED")
    return 0


def start_maximized(program, arguments, folder, keep_settings=False):
    """Starts the program in folder with settings of its own there, and waits
    until the window manager has maximized its main window. Returns the
    process and the window's id."""
    process = subprocess.Popen([program, *arguments], cwd=folder,
                               env=program_environment(folder, keep_settings))
    window = visible_window(MAIN_TITLE)
    deadline = time.monotonic() + 20
    while True:
        wait_until_idle(process)
        _, _, width, height = geometry(window)
        if width >= SCREEN[0] - 20:
            return process, window
        if time.monotonic() > deadline:
            raise Failure(f"the main window is not maximized ({width} x {height})")


# ---------------------------------------------------------------- the main window

class MainWindow:
    """Where the main window's menu items and pictures are on the screen.
    Both views show their picture at the same place, in the middle of the
    client area: where depends on the picture's size."""

    def __init__(self, window, screen):
        self.window = window
        left, top, width, _ = geometry(window)
        # The blank source picture: its first row white from the end of the
        # outline, drawn along that row from the top left corner, to its
        # right end.
        white = [(255, 255, 255)] * (BLANK[0] - 60)
        found = [(x, y) for x, y in screen.find(white) if left <= x < left + width and y > top]
        if not found:
            raise Failure(f"the blank source picture was not found ({screen.path})")
        x, y = found[0]
        while screen.pixel(x + 1, y) == (255, 255, 255):
            x += 1
        self.picture = (x - (BLANK[0] - 1), y)
        self.picture_offset = (self.picture[0] - left, self.picture[1] - top)
        # The menu captions: runs of columns with dark pixels in the menu bar,
        # separated by wider gaps than those between letters.
        columns = []
        for x in range(left, min(left + width, SCREEN[0])):
            if any(sum(screen.pixel(x, y)) < 300 for y in range(top, top + MENU_BAR)):
                columns.append(x)
        runs = []
        for x in columns:
            if runs and x - runs[-1][1] <= 5:
                runs[-1][1] = x
            else:
                runs.append([x, x])
        # A caption of several words may show as a run a word.
        words = [len(caption.split()) for caption in MENU]
        if len(runs) == sum(words) and len(runs) != len(MENU):
            grouped = []
            for count in words:
                grouped.append([runs[0][0], runs[count - 1][1]])
                runs = runs[count:]
            runs = grouped
        if len(runs) != len(MENU):
            raise Failure(f"found {len(runs)} captions in the menu bar, not {len(MENU)} ({screen.path})")
        middle = top + MENU_BAR // 2
        self.items = {caption: ((a + b) // 2, middle) for caption, (a, b) in zip(MENU, runs)}
        self.items_offset = {caption: (x - left, y - top) for caption, (x, y) in self.items.items()}

    def refresh(self):
        """Follows the window after it was shown again."""
        left, top, _, _ = geometry(self.window)
        self.picture = (left + self.picture_offset[0], top + self.picture_offset[1])
        self.items = {caption: (left + x, top + y) for caption, (x, y) in self.items_offset.items()}

    def find_picture(self, screen, rows):
        """Finds the picture shown now (its place follows its size)."""
        found = screen.find_picture(rows)
        if found is None:
            raise Failure(f"the picture is not shown ({screen.path})")
        self.picture = found
        left, top, _, _ = geometry(self.window)
        self.picture_offset = (found[0] - left, found[1] - top)

    def image1(self, x, y):
        return self.picture[0] + x, self.picture[1] + y

    def image2(self, x, y):
        return self.picture[0] + x, self.picture[1] + y

    def choose(self, caption):
        log(f"  choose {caption}")
        click_at(*self.items[caption])


def outline_pixels(screen, window, source):
    """The source picture's pixels that the screen shows complemented, and
    whether every changed pixel is the exact complement."""
    left, top = window.image1(0, 0)
    changed = set()
    exact = True
    for y in range(HEIGHT):
        for x in range(WIDTH):
            shown = screen.pixel(left + x, top + y)
            own = source[y][x]
            if shown != own:
                changed.add((x, y))
                if shown != tuple(255 - c for c in own):
                    exact = False
    return changed, exact


def close_program(program, window):
    """Closes the program's main window and checks that the program ends
    with exit code 0."""
    close_window(window)
    try:
        code = program.wait(timeout=20)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end when its main window was closed")
    if code != 0:
        raise Failure(f"the program ended with exit code {code}, not 0")


# ---------------------------------------------------------------- the test

class Steps:
    """What every end-to-end test keeps: its options, its artefacts folder,
    the program it started last, and a numbered screenshot of every step."""

    def __init__(self, options):
        self.options = options
        self.artifacts = os.path.abspath(options.artifacts)
        self.shots = []
        self.program = None

    def shot(self, name):
        path = os.path.join(self.artifacts, f"{len(self.shots) + 1:02d}-{name}.png")
        screen = Screen(path)
        self.shots.append(path)
        log(f"  screenshot {path}")
        return screen


class EndToEnd(Steps):

    def load_save_window(self):
        window = visible_window("Load/Save")
        xdotool("windowfocus", "--sync", window)
        self.settle()
        return window, window

    def type_file_name(self, window, name):
        """Types the name into the name box, which has the focus when the window opens."""
        xdotool("key", "--clearmodifiers", "ctrl+a", "BackSpace")
        xdotool("type", "--delay", "20", name)
        self.settle()

    @staticmethod
    def press_button(window, keys):
        xdotool("key", "--clearmodifiers", *keys)

    def start(self, *arguments):
        """Starts the program and returns the id of its first window."""
        environment = program_environment(self.artifacts)
        self.program = subprocess.Popen([self.options.program, *arguments], cwd=self.artifacts,
                                        env=environment)
        return visible_window(MAIN_TITLE)

    def settle(self):
        wait_until_idle(self.program)

    def close(self, window):
        close_program(self.program, window)
        self.program = None

    def start_from_the_command_line(self, source_path, source):
        log("start with the picture on the command line")
        main_id = self.start(source_path)
        xdotool("windowmove", "--sync", main_id, 0, 0)
        self.settle()
        screen = self.shot("started-with-a-picture")
        # The source picture stands in the middle of the client area.
        found = screen.find_picture(source)
        if found is None:
            raise Failure(f"the picture named on the command line is not shown ({screen.path})")
        left, top = found
        shown = screen.region(left, top, WIDTH, HEIGHT)
        differing = sum(a != b for row_a, row_b in zip(shown, source) for a, b in zip(row_a, row_b))
        # Only the wedge's marks may differ.
        if differing > MARKED_PIXELS:
            raise Failure(f"the picture shown differs from the file in {differing} pixels ({screen.path})")
        self.close(main_id)

        log("start with a missing picture on the command line")
        self.start(os.path.join(self.artifacts, "missing.bmp"))
        # The picture is read beside the window: the main window and the
        # error box (both titled as the program) come up in either order.
        box_id = error_box(MAIN_TITLE)
        self.settle()
        self.shot("started-with-a-missing-picture")
        xdotool("windowfocus", "--sync", box_id)
        xdotool("key", "Return")
        window_hidden_id = box_id
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            found = run("xdotool", "search", "--onlyvisible", "--name", f"^{MAIN_TITLE}$", check=False)
            ids = found.stdout.split()
            if ids and window_hidden_id not in ids:
                break
            time.sleep(0.1)
        else:
            raise Failure("the error box did not give way to the main window")
        main_id = ids[-1]
        xdotool("windowmove", "--sync", main_id, 0, 0)
        xdotool("windowsize", "--sync", main_id, SCREEN[0], SCREEN[1])
        self.settle()
        # The main window finds its blank source picture: it started empty.
        MainWindow(main_id, self.shot("started-empty-after-the-error"))
        self.close(main_id)

    def run(self):
        empty_folder(self.artifacts)
        source_path = os.path.join(self.artifacts, "source.bmp")
        saved_path = os.path.join(self.artifacts, "saved-kaleidoscope.bmp")
        source = test_picture()
        write_bmp(source_path, source)
        self.start_from_the_command_line(source_path, source)

        log("start the program")
        main_id = self.start()
        # Xvfb runs no window manager, which would maximize the window as it
        # asks: give it the whole screen by hand, so that every menu caption
        # shows in the menu bar.
        xdotool("windowmove", "--sync", main_id, 0, 0)
        xdotool("windowsize", "--sync", main_id, SCREEN[0], SCREEN[1])
        self.settle()
        main = MainWindow(main_id, self.shot("started"))
        log(f"  menu captions at {main.items}")

        log("Load/Save, type the picture's name, Load")
        main.choose("Load/Save")
        window_hidden(MAIN_TITLE)
        _, client = self.load_save_window()
        self.type_file_name(client, source_path)
        self.shot("load-save-window-with-name")
        self.press_button(client, BUTTON_LOAD)
        visible_window(MAIN_TITLE)
        window_hidden("Load/Save")
        main.refresh()
        self.settle()
        screen = self.shot("loaded")
        main.find_picture(screen, source)
        changed, _ = outline_pixels(screen, main, source)
        # Only the wedge's marks may differ.
        if len(changed) > MARKED_PIXELS:
            raise Failure(f"the loaded picture is not shown at the source picture's place ({screen.path})")

        log("move over the source picture: the outline follows")
        move(*main.image1(*FIRST_POINTER))
        self.settle()
        screen = self.shot("outline-at-pointer")
        changed, exact = outline_pixels(screen, main, source)
        x0, y0 = FIRST_POINTER
        # The base edge runs right along the pointer's row, stopping one
        # pixel short of its end; next to the apex the lead edge covers some
        # of its pixels again and leaves them as they were, as it leaves the
        # apex itself in the picture; the view marks the apex's pixel (the
        # outline's tip) over it.
        base_edge = {(x0 + d, y0) for d in range(4, 40)}
        if not exact:
            raise Failure(f"the outline's pixels are not the complements of the picture's ({screen.path})")
        if not base_edge <= changed or (x0, y0) not in changed or (x0 + 40, y0) in changed:
            raise Failure(f"the outline is not drawn from the pointer to the right ({screen.path})")
        if any(math.hypot(x - x0, y - y0) > 41 for x, y in changed):
            raise Failure(f"pixels far from the pointer changed ({screen.path})")

        log("press to fix the apex")
        move(*main.image1(*APEX))
        xdotool("click", 1)
        self.settle()
        self.shot("apex-pressed")

        log("hold the right button: the wedge turns")
        # About a second at most 62 ticks a second: the wedge turns by far
        # less than the 100 ticks that would bring it back to 0.
        xdotool("mousedown", 3)
        time.sleep(0.15)
        first, _ = outline_pixels(self.shot("turning-1"), main, source)
        time.sleep(0.35)
        second, _ = outline_pixels(self.shot("turning-2"), main, source)
        xdotool("mouseup", 3)
        self.settle()
        if first == second:
            raise Failure("the outline did not turn while the right button was held")

        log("park the outline away from the wedge")
        move(*main.image1(*PARK))
        self.settle()
        self.shot("outline-parked")

        log(f"choose {FACETS} facets")
        main.choose("facets?")
        self.settle()
        self.shot("facets-menu")
        for _ in range(FACET_ITEMS.index(FACETS) + 1):
            xdotool("key", "Down")
            time.sleep(0.1)
        xdotool("key", "Return")
        self.settle()

        log("Kaleidoscope")
        main.choose("Kaleidoscope")
        # The render ends by showing the source picture again.
        self.settle()
        screen = self.shot("after-kaleidoscope")
        changed, _ = outline_pixels(screen, main, source)
        if len(changed) > MARKED_PIXELS:
            raise Failure(f"the source picture is not shown again after the render ({screen.path})")

        log("ShowKaleid")
        main.choose("ShowKaleid")
        self.settle()
        screen = self.shot("kaleidoscope-shown")
        shown = screen.region(*main.image2(0, 0), WIDTH, HEIGHT)

        log("Xfer2Source")
        main.choose("Xfer2Source")
        self.settle()
        self.shot("transferred")

        log("Load/Save, type a new name, Save")
        main.choose("Load/Save")
        window_hidden(MAIN_TITLE)
        _, client = self.load_save_window()
        self.type_file_name(client, saved_path)
        self.press_button(client, BUTTON_SAVE)
        deadline = time.monotonic() + 20
        while not os.path.exists(saved_path):
            if time.monotonic() > deadline:
                raise Failure("Save wrote no file")
            time.sleep(0.1)
        self.settle()
        self.shot("saved")

        log("Return to Main")
        self.press_button(client, BUTTON_RETURN)
        main_id = visible_window(MAIN_TITLE)
        window_hidden("Load/Save")
        main.refresh()
        self.settle()
        self.shot("returned")

        log("close the main window")
        self.close(main_id)
        log("  exit code 0")

        saved = read_bmp(saved_path)
        if saved != shown:
            raise Failure("the kaleidoscope shown on the screen is not the saved picture")
        self.compare_with_batch_tool(source_path, saved_path)

    def compare_with_batch_tool(self, source_path, saved_path):
        with open(saved_path, "rb") as f:
            saved = f.read()
        lines = run(self.options.rotations).stdout.split()
        candidates = list(zip(lines[0::2], lines[1::2]))
        rendered = os.path.join(self.artifacts, "batch-render.bmp")
        matches = []
        for ticks, rotation in candidates:
            run(self.options.render, "--quiet", "--facets", FACETS, "--apex", f"{APEX[0]},{APEX[1]}",
                "--rotation", rotation, source_path, rendered)
            with open(rendered, "rb") as f:
                if f.read() == saved:
                    matches.append((int(ticks), rotation))
        if len(matches) != 1 or matches[0][0] == 0:
            raise Failure(f"saved file against zentriscal-render: rotations that match {matches}, "
                          "expected exactly one after at least one tick")
        ticks, rotation = matches[0]
        run(self.options.render, "--quiet", "--facets", FACETS, "--apex", f"{APEX[0]},{APEX[1]}",
            "--rotation", rotation, source_path, rendered)
        log(f"the saved file equals zentriscal-render --facets {FACETS} --apex {APEX[0]},{APEX[1]} "
            f"--rotation {rotation} (the wedge turned {ticks} ticks)")


def main():
    options = end_to_end_options(__doc__.splitlines()[0], "program", "render", "rotations")

    if "ZENTRISCAL_E2E_DISPLAY" not in os.environ:
        return rerun_in_xvfb(__file__, ("xvfb-run", "xdotool", "import", "convert"), "xvfb, xdotool, imagemagick")
    return run_test(EndToEnd(options))


if __name__ == "__main__":
    sys.exit(main())
