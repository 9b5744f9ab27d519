#!/usr/bin/env python3
"""Zentriscal as a desktop program, end to end: a real X window under a
window manager (Xvfb and openbox), real input (xdotool), and settings of its
own (never the user's).

What it checks:
  - the window answers the window manager's ping (_NET_WM_PING) all through
    rendering a 4000 x 3000 kaleidoscope (F5 until the title's "*"), saving
    it as WebP (File > Save As...) and opening
    a 16383 x 16383 PNG (File > Open...): every ping is answered within 2 s
    (a frozen window never answers); the slowest answer is printed;
  - a 4000 x 3000 photo named on the command line is shown centred in the
    view (the centre of its bounding box within 2 pixels of the view's), and
    the title names the file;
  - with Live on (Ctrl+L) the two pictures are centred and together span at
    least 90 % of the view's width (or 85 % of its height);
  - at 25 % zoom a pointer move over the picture changes at least 100 screen
    pixels along two lines that meet at the pointer (the wedge's outline);
  - a press near the large picture's bottom right, then a small picture
    opened through Ctrl+O's file dialog (its full name typed, Enter): the
    title names it, the status bar's apex is the small picture's centre, and
    Kaleidoscope (F5) shows (F3) a kaleidoscope that is not black;
  - Quit (Ctrl+Q) while the 4000 x 3000 kaleidoscope is being rendered ends
    the program with exit code 0 (the time it took is printed);
  - the facet count (8) and Live, chosen before Quit (Ctrl+Q), are back when
    the program starts again with the same settings file, and the view shows
    Live;
  - a settings file of random bytes: the program starts as with no settings
    at all (14 facets, the status bar) and shows no other window;
  - Wedge... (F6): an apex, an angle and 8 facets typed into its fields,
    Enter: the status bar's apex reads as the Pointer panel on the typed
    pixel, it shows 8 facets, and Kaleidoscope (F5) shows (F3) exactly
    zentriscal-render's kaleidoscope of the same picture for that apex,
    facet count and rotation (an angle the right-button turn reaches, so
    that its rotation is one the turn sums);
  - then a press on the picture, ] twice to 12 facets, Seamless Tile
    (Ctrl+F5) and Save As write exactly zentriscal-render --tile --facets 12
    with that apex;
  - Export Animation... (Ctrl+E): a name ending in .mp4 typed into its file
    field, Enter: an H.264 MP4 of 120 frames (4 s at 30 frames a second, as
    the dialog starts) is written, counted by ffprobe, and the window answers
    the window manager's ping all the while (within 2 s each).
The status bar is read by comparing its words with the Pointer panel's,
shown while the pointer rests on known pixels of a picture at actual size.
A screenshot of every step is kept in the artefacts folder.

Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing; the reason is
printed).
"""

import ctypes
import math
import os
import select
import struct
import subprocess
import sys
import threading
import time
import zlib

# The shared end-to-end module is imported from the source tree, which is
# left as it was: no bytecode cache beside it.
sys.dont_write_bytecode = True
import e2e_real_window as common  # noqa: E402

SCREEN = common.SCREEN
Failure = common.Failure
log = common.log

LARGE = (4000, 3000)
SMALL = (720, 477)
HUGE = (16383, 16383)
QUADRANTS = [(200, 40, 40), (40, 170, 60), (40, 60, 200), (220, 200, 40)]
# A ping not answered within this many seconds counts as a frozen window.
PING_LIMIT = 2.0
# Facet counts: the program's first, and the one chosen here.
DEFAULT_FACETS = 14
CHOSEN_FACETS = 8
# The status bar's panels, left to right, and their words (a notice may
# follow): size, zoom, pointer, apex, facets, angle.
POINTER_PANEL, APEX_PANEL, FACETS_PANEL = 2, 3, 4
# Blank columns between the words of a panel, at least; between panels, at
# least PANEL_GAP.
WORD_GAP = 4
PANEL_GAP = 15
# The wedge typed into Wedge...: an apex off the picture's centre, an angle
# of ten right-button ticks (3.6 degrees each), and the chosen facet count.
TYPED_APEX = (250, 310)
TYPED_TICKS = 10
TYPED_DEGREES = "36"
# The frames Export Animation... writes as it starts: 4 s at 30 a second.
EXPORTED_FRAMES = 120
# Words are drawn at fractions of a pixel: one word shown at two places
# differs by about a tenth of its ink (after a slight blur, at the best
# shift), two different words by half of it or more.
SAME_WORD = 0.25


# ---------------------------------------------------------------- pictures

def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def write_png(path, width, height, row_of, band=32):
    """An 8-bit RGB PNG whose row y is row_of(y) (bytes R, G, B). Bands of
    rows are compressed each on its own (a full flush ends each), so that a
    band met again is written again as it was compressed the first time:
    a picture of few different bands is written in moments, however large."""
    stream = bytearray(b"\x78\x01")
    check = zlib.adler32(b"")
    compressed = {}
    for top in range(0, height, band):
        raw = b"".join(b"\x00" + row_of(y) for y in range(top, min(height, top + band)))
        if raw not in compressed:
            packer = zlib.compressobj(6, zlib.DEFLATED, -15)
            compressed[raw] = packer.compress(raw) + packer.flush(zlib.Z_FULL_FLUSH)
        stream += compressed[raw]
        check = zlib.adler32(raw, check)
    # An empty last block, then the checksum of all the rows.
    stream += b"\x03\x00" + struct.pack(">I", check)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", bytes(stream))
                  + png_chunk(b"IEND", b""))


def quadrant_rows(width, height):
    """Four flat quadrants."""
    top = bytes(QUADRANTS[0]) * (width // 2) + bytes(QUADRANTS[1]) * (width - width // 2)
    bottom = bytes(QUADRANTS[2]) * (width // 2) + bytes(QUADRANTS[3]) * (width - width // 2)
    return lambda y: top if y < height // 2 else bottom


def gradient_rows(width, height):
    """Colour ramps, no pixel black or grey."""
    def row_of(y):
        return b"".join(bytes((40 + x * 200 // width, 60 + y * 180 // height, 200 - x * 150 // width))
                        for x in range(width))
    return row_of


# ---------------------------------------------------------------- the window manager's ping

class Pinger:
    """Pings a window as the window manager does (_NET_WM_PING), again and
    again on a thread of its own, until stopped; the window answers on the
    root window. Records how long each answer took, and the pings left
    unanswered for PING_LIMIT seconds."""

    def __init__(self, window):
        self.window = int(window)
        self.answers = []
        self.unanswered = 0
        # The slow answers and the unanswered pings (None): when each was
        # sent, in seconds from the first, and how long it waited.
        self.slow = []
        self.started = time.monotonic()
        self.marks = []
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self.ping_until_stopped)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *failure):
        self.stopping.set()
        self.thread.join()

    def ping_until_stopped(self):
        x11 = common.libx11()
        display = x11.XOpenDisplay(None)
        root = x11.XDefaultRootWindow(display)
        # The answers are sent to the root window for its structure's
        # listeners.
        x11.XSelectInput(display, root, (1 << 17) | (1 << 19))  # StructureNotify, SubstructureNotify
        ping = x11.XInternAtom(display, b"_NET_WM_PING", 0)
        connection = x11.XConnectionNumber(display)
        stamp = 1
        try:
            while not self.stopping.is_set():
                stamp += 1
                event = common.window_protocol_message(display, self.window, b"_NET_WM_PING", stamp,
                                                       self.window)
                sent = time.monotonic()
                x11.XSendEvent(display, self.window, 0, 0, ctypes.byref(event))
                x11.XFlush(display)
                answered = False
                while not answered:
                    while x11.XPending(display):
                        reply = common.ClientMessage()
                        x11.XNextEvent(display, ctypes.byref(reply))
                        answered |= (reply.type == common.CLIENT_MESSAGE and reply.data[0] == ping
                                     and reply.data[1] == stamp)
                    left = sent + PING_LIMIT - time.monotonic()
                    if answered or left <= 0:
                        break
                    select.select([connection], [], [], left)
                waited = time.monotonic() - sent
                if answered:
                    self.answers.append(waited)
                else:
                    self.unanswered += 1
                if waited > PING_LIMIT / 4:
                    self.slow.append((sent - self.started, waited if answered else None))
                self.stopping.wait(0.02)
        finally:
            x11.XCloseDisplay(display)

    def mark(self, what):
        """Notes when something happened, for the report."""
        self.marks.append((time.monotonic() - self.started, what))

    def report(self, what):
        slowest = max(self.answers, default=0.0)
        log(f"  ping during {what}: {len(self.answers)} answered, slowest {slowest * 1000:.0f} ms, "
            f"{self.unanswered} unanswered within {PING_LIMIT:.0f} s")
        for at, what_happened in self.marks:
            log(f"    at {at:.1f} s: {what_happened}")
        for at, waited in self.slow:
            answer = f"answered after {waited * 1000:.0f} ms" if waited else "never answered"
            log(f"    the ping sent at {at:.1f} s was {answer}")
        if self.unanswered or not self.answers:
            raise Failure(f"the window did not answer the window manager's ping during {what}")
        return slowest


# ---------------------------------------------------------------- the screen

class Layout:
    """Where the main window's view and status bar are on the screen, found
    once on a screenshot with scroll bars: the view runs from below the menu
    bar's bottom line to the horizontal scroll bar's last row; the status
    bar takes the rows below it."""

    def __init__(self, window, screen):
        _, _, width, height = common.geometry(window)
        # Maximized under the window manager's title bar: the client area
        # ends at the screen's bottom right.
        left, top = SCREEN[0] - width, SCREEN[1] - height
        # Right of the menu captions, clear of the scroll bar.
        x = left + width - 40
        background = screen.pixel(x, top)
        line = next(y for y in range(top, top + 60) if screen.pixel(x, y) != background)
        bar_background = screen.pixel(x, SCREEN[1] - 1)
        bottom = next(y for y in range(SCREEN[1] - 1, line, -1) if screen.pixel(x, y) != bar_background)
        self.view = (left, line + 1, width, bottom - line)
        self.status = (left, bottom + 1, width, SCREEN[1] - bottom - 1)
        self.background = background
        if len(set(background)) != 1:
            raise Failure(f"the view's background {background} is not grey ({screen.path})")

    def view_middle(self):
        left, top, width, height = self.view
        return left + (width - 1) / 2, top + (height - 1) / 2

    def shown_box(self, screen):
        """The bounding box (left, top, right, bottom) of what differs from
        the view's background in the view."""
        left, top, width, height = self.view
        grey = bytes(self.background[:1])
        xs, ys = [], []
        for y in range(top, top + height):
            row = screen.raw[(y * SCREEN[0] + left) * 3:(y * SCREEN[0] + left + width) * 3]
            if row.count(grey) == len(row):
                continue
            ys.append(y)
            xs.append(left + (len(row) - len(row.lstrip(grey))) // 3)
            xs.append(left + (len(row.rstrip(grey)) + 2) // 3 - 1)
        if not ys:
            raise Failure(f"the view shows nothing ({screen.path})")
        return min(xs), min(ys), max(xs), max(ys)

    def runs_across(self, screen, y):
        """The runs of columns on row y of the view that differ from its
        background."""
        left, _, width, _ = self.view
        runs = []
        for x in range(left, left + width):
            if screen.pixel(x, y) != self.background:
                if runs and runs[-1][1] == x - 1:
                    runs[-1][1] = x
                else:
                    runs.append([x, x])
        return runs

    def status_panels(self, screen):
        """The status bar's panels: lists of words, each a word's pixels
        (rows of the status bar's columns that hold it)."""
        left, top, width, height = self.status
        ink = [x for x in range(left, left + width)
               if any(min(screen.pixel(x, y)) < 200 for y in range(top, top + height))]
        panels = []
        previous = None
        for x in ink:
            if previous is None or x - previous > PANEL_GAP:
                panels.append([[x, x]])
            elif x - previous > WORD_GAP:
                panels[-1].append([x, x])
            else:
                panels[-1][-1][1] = x
            previous = x
        return [[tuple(tuple(screen.pixel(x, y) for x in range(a, b + 1)) for y in range(top, top + height))
                 for a, b in panel] for panel in panels]


def word_distance(first, second):
    """How much two words' pictures differ: the share of their ink that
    differs at the best shift of one against the other (in eighths of a
    pixel, up to two pixels), each blurred across a little."""
    def ink(word):
        rows = [[0] + [255 - min(pixel) for pixel in row] + [0] for row in word]
        return [[(row[x - 1] + 2 * row[x] + row[x + 1]) / 4 for x in range(1, len(row) - 1)] for row in rows]

    def at(row, x):
        whole = math.floor(x)
        part = x - whole
        value = row[whole] if 0 <= whole < len(row) else 0
        following = row[whole + 1] if 0 <= whole + 1 < len(row) else 0
        return value * (1 - part) + following * part

    a, b = ink(first), ink(second)
    total = sum(map(sum, a)) + sum(map(sum, b))
    width = max(len(a[0]), len(b[0])) + 2
    best = min(sum(abs(at(row_a, x) - at(row_b, x + shift / 8)) for row_a, row_b in zip(a, b)
                   for x in range(-2, width))
               for shift in range(-16, 17))
    return 2 * best / max(1, total)


def same_words(first, second):
    return len(first) == len(second) and all(word_distance(a, b) < SAME_WORD for a, b in zip(first, second))


# ---------------------------------------------------------------- the test

class DesktopEndToEnd(common.Steps):
    def __init__(self, options):
        super().__init__(options)
        self.layout = None
        # Words of the status bar as the Pointer panel shows them, by text.
        self.known_words = {}
        self.slowest = {}

    def settle(self):
        common.wait_until_idle(self.program)

    def start(self, *arguments, keep_settings=False):
        self.program, window = common.start_maximized(self.options.program, arguments, self.artifacts,
                                                      keep_settings)
        return window

    def quit(self):
        """Ctrl+Q: the program ends with exit code 0."""
        common.xdotool("key", "ctrl+q")
        try:
            code = self.program.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end on Ctrl+Q")
        if code != 0:
            raise Failure(f"the program ended with exit code {code}, not 0")
        self.program = None

    def park_pointer(self):
        """The pointer on the status bar's far right, off every picture."""
        common.move(SCREEN[0] - 5, SCREEN[1] - 3)

    def answer_dialog(self, keys, title, typing, pinger=None):
        """Opens a dialog with keys and fills it in as a person does: for each
        (keys, text) of typing, the keys that reach a field, then the text
        typed into it; then presses Enter."""
        common.xdotool("key", keys)
        common.visible_window(title)
        self.settle()
        for reach, text in typing:
            if reach:
                common.xdotool("key", "--delay", "50", *reach)
            common.xdotool("type", "--delay", "10", text)
        self.settle()
        self.shot(title.lower().replace(" ", "-"))
        common.xdotool("key", "Return")
        if pinger:
            pinger.mark(f"Enter pressed in the {title} dialog")
        common.window_hidden(title)

    def answer_file_dialog(self, keys, title, path, pinger=None):
        """Opens a file dialog with keys, types the full name into it and
        presses Enter."""
        self.answer_dialog(keys, title, [((), path)], pinger)

    def open_by_dialog(self, path, title, pinger=None):
        """Ctrl+O and the picture's full name; waits for the title that names
        the picture opened."""
        self.answer_file_dialog("ctrl+o", "Open a Picture", path, pinger)
        common.visible_window(title, timeout=300)

    def status(self, name):
        self.park_pointer()
        self.settle()
        screen = self.shot(name)
        return screen, self.layout.status_panels(screen)

    def pointer_words(self, origin, pixel):
        """The Pointer panel's words with the pointer on the given pixel of a
        picture shown at actual size from origin on the screen."""
        common.move(origin[0] + pixel[0], origin[1] + pixel[1])
        self.settle()
        panels = self.layout.status_panels(self.shot(f"pointer-{pixel[0]}-{pixel[1]}"))
        return panels[POINTER_PANEL][1:]

    def run(self):
        common.empty_folder(self.artifacts)
        large = os.path.join(self.artifacts, "large.png")
        small = os.path.join(self.artifacts, "small.png")
        huge = os.path.join(self.artifacts, "huge.png")
        write_png(large, *LARGE, quadrant_rows(*LARGE))
        write_png(small, *SMALL, gradient_rows(*SMALL))
        write_png(huge, *HUGE, quadrant_rows(*HUGE), band=256)

        self.check_large_picture(large)
        self.check_stale_apex(small)
        self.check_saving(large)
        self.check_settings_kept(small)
        self.check_quit_while_rendering(large)
        self.check_damaged_settings()
        self.check_typed_wedge(small)
        self.check_export()
        self.check_opening(huge)
        log("slowest answers to the window manager's ping: "
            + ", ".join(f"{what} {seconds * 1000:.0f} ms" for what, seconds in self.slowest.items()))

    def check_large_picture(self, large):
        log(f"start with the {LARGE[0]} x {LARGE[1]} picture on the command line")
        self.window = self.start(large)
        name = common.xdotool("getwindowname", self.window).strip()
        if name != "large.png \u2014 Zentriscal":
            raise Failure(f'the title is "{name}", not the file\'s name')
        self.park_pointer()
        self.settle()
        fitted = self.shot("large-fitted")
        # Actual size brings the scroll bars that mark the view's bottom.
        common.xdotool("key", "ctrl+1")
        self.settle()
        self.layout = Layout(self.window, self.shot("large-actual-size"))
        log(f"  the view at {self.layout.view}, the status bar at {self.layout.status}")
        common.xdotool("key", "ctrl+0")
        self.settle()

        left, top, right, bottom = self.layout.shown_box(fitted)
        middle = self.layout.view_middle()
        centre = ((left + right) / 2, (top + bottom) / 2)
        log(f"  the picture shows at {left},{top} to {right},{bottom}: centre {centre}, view's {middle}")
        if max(abs(a - b) for a, b in zip(centre, middle)) > 2:
            raise Failure(f"the picture is not centred in the view ({fitted.path})")
        self.fitted_box = (left, top, right, bottom)

        log("Live (Ctrl+L): both pictures centred, spanning the view")
        common.xdotool("key", "ctrl+l")
        self.settle()
        live = self.shot("live")
        left, top, right, bottom = self.layout.shown_box(live)
        centre = ((left + right) / 2, (top + bottom) / 2)
        _, _, width, height = self.layout.view
        across, down = (right - left + 1) / width, (bottom - top + 1) / height
        log(f"  the pair shows at {left},{top} to {right},{bottom}: {across:.1%} of the view's width, "
            f"{down:.1%} of its height, centre {centre}")
        runs = self.layout.runs_across(live, (top + bottom) // 2)
        if len(runs) != 2:
            raise Failure(f"Live shows not two pictures side by side ({live.path})")
        if max(abs(a - b) for a, b in zip(centre, middle)) > 2:
            raise Failure(f"Live's pictures are not centred in the view ({live.path})")
        if across < 0.9 and down < 0.85:
            raise Failure(f"Live's pictures span too little of the view ({live.path})")
        common.xdotool("key", "ctrl+l")
        self.settle()

        log("25 % zoom: the pointer moved over the picture draws the wedge's two edges")
        common.xdotool("key", "ctrl+1")
        for _ in range(4):  # 2/3, 1/2, 1/3, 1/4
            common.xdotool("key", "ctrl+minus")
        self.settle()
        self.check_wedge_outline()
        common.xdotool("key", "ctrl+0")
        self.settle()

    def check_wedge_outline(self):
        _, top, _, height = self.layout.view
        row = top + height // 2
        screen = self.shot("zoom-25")
        picture = [x for x in range(SCREEN[0]) if screen.pixel(x, row) in QUADRANTS]
        shown = max(picture) - min(picture) + 1 if picture else 0
        if shown != LARGE[0] // 4:
            raise Failure(f"the picture shows {shown} pixels wide, not at 25 % ({screen.path})")
        first = (min(picture) + 100, row - 150)
        pointer = (min(picture) + 600, row + 100)
        common.move(*first)
        self.settle()
        before = self.shot("outline-first")
        common.move(*pointer)
        self.settle()
        after = self.shot("outline-moved")
        reach = 200
        changed = [(x, y) for y in range(pointer[1] - reach, pointer[1] + reach)
                   for x in range(pointer[0] - reach, pointer[0] + reach)
                   if before.pixel(x, y) != after.pixel(x, y)]
        # The directions from the pointer, in whole degrees, of the changed
        # pixels far enough from it to tell: two lines meeting there take two
        # narrow bands of directions.
        directions = {}
        for x, y in changed:
            if math.hypot(x - pointer[0], y - pointer[1]) >= 10:
                angle = round(math.degrees(math.atan2(y - pointer[1], x - pointer[0]))) % 360
                directions[angle] = directions.get(angle, 0) + 1
        bands = []
        for angle, _ in sorted(directions.items(), key=lambda item: -item[1]):
            if all(min((angle - band) % 360, (band - angle) % 360) > 5 for band in bands):
                bands.append(angle)
        if len(bands) < 2:
            raise Failure(f"the pixels changed near the pointer lie along no two lines ({after.path})")

        def on_ray(pixel, angle):
            """Whether pixel lies within a pixel and a half of the ray from
            the pointer in the direction angle."""
            dx, dy = pixel[0] - pointer[0], pixel[1] - pointer[1]
            along = dx * math.cos(math.radians(angle)) + dy * math.sin(math.radians(angle))
            across = -dx * math.sin(math.radians(angle)) + dy * math.cos(math.radians(angle))
            return along >= -1.5 and abs(across) <= 1.5

        lines = [sum(on_ray(pixel, angle) for pixel in changed) for angle in bands[:2]]
        on_lines = sum(any(on_ray(pixel, angle) for angle in bands[:2]) for pixel in changed)
        log(f"  {len(changed)} screen pixels changed near the pointer, {on_lines} of them on two lines from it "
            f"({lines[0]} towards {bands[0]} degrees, {lines[1]} towards {bands[1]} degrees)")
        if on_lines < 100 or min(lines) < 30:
            raise Failure(f"no two lines of at least 100 pixels in all meet at the pointer ({after.path})")
        if on_lines < 0.9 * len(changed):
            raise Failure(f"pixels off the wedge's two edges changed ({after.path})")
        self.park_pointer()

    def check_stale_apex(self, small):
        log("press near the large picture's bottom right")
        left, top, right, bottom = self.fitted_box
        _, before = self.status("before-press")
        common.move(right - (right - left) // 20, bottom - (bottom - top) // 20)
        self.settle()
        common.xdotool("click", "1")
        self.settle()
        _, pressed = self.status("pressed")
        if same_words(pressed[APEX_PANEL], before[APEX_PANEL]):
            raise Failure("the press did not move the apex")

        log(f"Ctrl+O, type the {SMALL[0]} x {SMALL[1]} picture's full name, Enter")
        self.open_by_dialog(small, "small\\.png \u2014 Zentriscal")
        screen, panels = self.status("small-opened")
        left, top, right, bottom = self.layout.shown_box(screen)
        if (right - left + 1, bottom - top + 1) != SMALL:
            raise Failure(f"the small picture shows {right - left + 1} x {bottom - top + 1} ({screen.path})")
        apex = panels[APEX_PANEL][1:]
        centre = (SMALL[0] // 2, SMALL[1] // 2)
        for pixel in (centre, (CHOSEN_FACETS, CHOSEN_FACETS), (DEFAULT_FACETS, DEFAULT_FACETS)):
            words = self.pointer_words((left, top), pixel)
            self.known_words[pixel] = words
        if not same_words(apex, self.known_words[centre]):
            raise Failure(f"the status bar's apex is not the small picture's centre {centre} ({screen.path})")
        log(f"  the status bar's apex reads as the Pointer panel on pixel {centre}")
        self.check_facets_shown(panels, DEFAULT_FACETS, screen)

        log("Kaleidoscope (F5), then F3: not black")
        self.park_pointer()
        common.xdotool("key", "F5")
        common.visible_window("\\*small\\.png \u2014 Zentriscal", timeout=120)
        self.settle()
        common.xdotool("key", "F3")
        self.settle()
        shown = self.shot("small-kaleidoscope")
        pixels = [shown.pixel(x, y) for y in range(top, bottom + 1, 3) for x in range(left, right + 1, 3)]
        black = sum(pixel == (0, 0, 0) for pixel in pixels) / len(pixels)
        source = sum(screen.pixel(x, y) == shown.pixel(x, y)
                     for y in range(top, bottom + 1, 3) for x in range(left, right + 1, 3)) / len(pixels)
        log(f"  black: {black:.1%} of the kaleidoscope; {source:.1%} of it as the source shows")
        if black > 0.1:
            raise Failure(f"the kaleidoscope is black ({shown.path})")
        if source > 0.5:
            raise Failure(f"F3 does not show a kaleidoscope ({shown.path})")
        common.xdotool("key", "F2")
        self.settle()

    def check_facets_shown(self, panels, count, screen):
        if not same_words(panels[FACETS_PANEL][:1], self.known_words[(count, count)][-1:]):
            raise Failure(f"the status bar does not show {count} facets ({screen.path})")

    def check_saving(self, large):
        log(f"a {LARGE[0]} x {LARGE[1]} kaleidoscope rendered and saved as WebP, the window pinged "
            "meanwhile")
        self.open_by_dialog(large, "large\\.png \u2014 Zentriscal")
        self.settle()
        with Pinger(self.window) as pinger:
            common.xdotool("key", "F5")
            pinger.mark("F5 pressed")
            common.visible_window("\\*large\\.png \u2014 Zentriscal", timeout=120)
            pinger.mark("the title marks the kaleidoscope unsaved")
        self.slowest["rendering"] = pinger.report("the render")
        self.settle()
        saved = os.path.join(self.artifacts, "kaleidoscope.webp")
        with Pinger(self.window) as pinger:
            self.answer_file_dialog("ctrl+shift+s", "Save the Kaleidoscope As", saved, pinger)
            common.visible_window("kaleidoscope\\.webp \u2014 Zentriscal", timeout=300)
            pinger.mark("the title names the saved file")
            self.settle()
            pinger.mark("the program is idle")
        self.shot("saved")
        self.slowest["saving WebP"] = pinger.report("the WebP save")
        with open(saved, "rb") as f:
            head = f.read(12)
        if head[:4] != b"RIFF" or head[8:12] != b"WEBP":
            raise Failure(f"{saved} is no WebP file")

    def check_quit_while_rendering(self, large):
        log(f"Quit while a {LARGE[0]} x {LARGE[1]} kaleidoscope is being rendered")
        self.window = self.start(large)
        self.settle()
        common.xdotool("key", "F5")
        common.xdotool("key", "ctrl+q")
        pressed = time.monotonic()
        try:
            code = self.program.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end on Ctrl+Q during a render")
        log(f"  ended {(time.monotonic() - pressed) * 1000:.0f} ms after Ctrl+Q, exit code {code}")
        if code != 0:
            raise Failure(f"the program ended with exit code {code}, not 0")
        self.program = None

    def check_settings_kept(self, small):
        log(f"{CHOSEN_FACETS} facets ([ three times) and Live on, Ctrl+Q, start again")
        for _ in range(3):
            common.xdotool("key", "bracketleft")
        common.xdotool("key", "ctrl+l")
        screen, panels = self.status("before-quit")
        self.check_facets_shown(panels, CHOSEN_FACETS, screen)
        self.quit()

        self.window = self.start(small, keep_settings=True)
        screen, panels = self.status("started-again")
        self.check_facets_shown(panels, CHOSEN_FACETS, screen)
        _, top, _, bottom = self.layout.shown_box(screen)
        if len(self.layout.runs_across(screen, (top + bottom) // 2)) != 2:
            raise Failure(f"the view does not show Live after the start ({screen.path})")
        log(f"  {CHOSEN_FACETS} facets and Live are back")
        self.quit()

    def check_damaged_settings(self):
        log("start with no settings, then with a settings file of random bytes")
        self.window = self.start()
        clean = self.status("no-settings")
        self.quit()
        with open(os.path.join(self.artifacts, "settings.conf"), "wb") as f:
            f.write(os.urandom(4096))
        self.window = self.start(keep_settings=True)
        damaged = self.status("random-settings")
        windows = common.run("xdotool", "search", "--onlyvisible", "--pid", self.program.pid,
                             check=False).stdout.split()
        names = [common.xdotool("getwindowname", window).strip() for window in windows]
        if names != ["Zentriscal"]:
            raise Failure(f"windows shown with random settings: {names}")
        self.check_facets_shown(damaged[1], DEFAULT_FACETS, damaged[0])
        if damaged[0].raw != clean[0].raw:
            raise Failure(f"the window differs from a start without settings ({damaged[0].path})")

    def check_typed_wedge(self, small):
        log(f"Wedge... (F6): apex {TYPED_APEX[0]},{TYPED_APEX[1]}, angle {TYPED_DEGREES}, "
            f"{CHOSEN_FACETS} facets typed, Enter")
        self.open_by_dialog(small, "small\\.png \u2014 Zentriscal")
        screen, _ = self.status("small-for-the-wedge")
        left, top, right, bottom = self.layout.shown_box(screen)
        if (right - left + 1, bottom - top + 1) != SMALL:
            raise Failure(f"the small picture shows {right - left + 1} x {bottom - top + 1} ({screen.path})")
        apex_words = self.pointer_words((left, top), TYPED_APEX)
        self.park_pointer()
        # The apex's X field has the focus with its text selected; Tab selects
        # the next field's text, which the typing replaces.
        self.answer_dialog("F6", "Wedge", [((), str(TYPED_APEX[0])), (("Tab",), str(TYPED_APEX[1])),
                                           (("Tab",), TYPED_DEGREES), (("Tab",), str(CHOSEN_FACETS))])
        screen, panels = self.status("wedge-typed")
        if not same_words(panels[APEX_PANEL][1:], apex_words):
            raise Failure(f"the status bar's apex is not the typed pixel {TYPED_APEX} ({screen.path})")
        self.check_facets_shown(panels, CHOSEN_FACETS, screen)
        log(f"  the status bar's apex reads as the Pointer panel on pixel {TYPED_APEX}, "
            f"{CHOSEN_FACETS} facets")

        common.xdotool("key", "F5")
        common.visible_window("\\*small\\.png \u2014 Zentriscal", timeout=120)
        self.settle()
        common.xdotool("key", "F3")
        shown = self.status("typed-wedge-kaleidoscope")[0]
        rotation = dict(line.split() for line in common.run(self.options.rotations).stdout.splitlines())
        rendered = os.path.join(self.artifacts, "typed-wedge-render.png")
        arguments = ["--facets", CHOSEN_FACETS, "--apex", f"{TYPED_APEX[0]},{TYPED_APEX[1]}",
                     "--rotation", rotation[str(TYPED_TICKS)]]
        common.run(self.options.render, "--quiet", *arguments, small, rendered)
        expected = subprocess.run(["convert", rendered, "-depth", "8", "rgb:-"], check=True,
                                  stdout=subprocess.PIPE).stdout
        rows = [shown.raw[((top + y) * SCREEN[0] + left) * 3:((top + y) * SCREEN[0] + right + 1) * 3]
                for y in range(SMALL[1])]
        region = b"".join(rows)
        differing = sum(region[at:at + 3] != expected[at:at + 3] for at in range(0, len(region), 3))
        log(f"  the kaleidoscope shown against zentriscal-render {' '.join(map(str, arguments))}: "
            f"{differing} pixels differ")
        if differing:
            raise Failure(f"the kaleidoscope shown is not zentriscal-render's ({shown.path}, {rendered})")
        common.xdotool("key", "F2")
        self.settle()
        self.check_tile_saved(small, (left, top), rotation[str(TYPED_TICKS)])

    def check_tile_saved(self, small, origin, rotation):
        """A press on the picture, ] twice to 12 facets, Ctrl+F5 and Save As:
        the file is zentriscal-render --tile --facets 12 with that apex."""
        pixel = (400, 150)
        log(f"a press on pixel {pixel}, 12 facets, Seamless Tile (Ctrl+F5), Save As")
        common.click_at(origin[0] + pixel[0], origin[1] + pixel[1])
        self.settle()
        # The status bar's "12", learnt from the Pointer panel on pixel (12, 12).
        self.known_words[(12, 12)] = self.pointer_words(origin, (12, 12))
        common.xdotool("key", "bracketright", "bracketright")
        screen, panels = self.status("tile-facets")
        self.check_facets_shown(panels, 12, screen)
        common.xdotool("key", "ctrl+F5")
        common.visible_window("\\*small\\.png \u2014 Zentriscal", timeout=120)
        self.settle()
        self.shot("seamless-tile")
        saved = os.path.join(self.artifacts, "tile.bmp")
        self.answer_file_dialog("ctrl+shift+s", "Save the Kaleidoscope As", saved)
        common.visible_window("tile\\.bmp \u2014 Zentriscal", timeout=120)
        rendered = os.path.join(self.artifacts, "tile-render.bmp")
        arguments = ["--tile", "--facets", "12", "--apex", f"{pixel[0]},{pixel[1]}",
                     "--rotation", rotation]
        common.run(self.options.render, "--quiet", *arguments, small, rendered)
        pixels = [subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                                 stdout=subprocess.PIPE).stdout for path in (saved, rendered)]
        differing = sum(pixels[0][at:at + 3] != pixels[1][at:at + 3]
                        for at in range(0, len(pixels[1]), 3))
        log(f"  the saved tile against zentriscal-render {' '.join(arguments)}: "
            f"{differing} pixels differ")
        if len(pixels[0]) != len(pixels[1]) or differing:
            raise Failure(f"the saved tile is not zentriscal-render's ({saved}, {rendered})")

    def check_export(self):
        exported = os.path.join(self.artifacts, "spin.mp4")
        log(f"Export Animation... (Ctrl+E), {exported} typed, Enter, the window pinged meanwhile")
        with Pinger(self.window) as pinger:
            # From the first field (Length) past Counted in, Frames a second,
            # Turns, the apex's end X and Y, Size and Seamless fill to File;
            # the name it holds is replaced.
            self.answer_dialog("ctrl+e", "Export Animation", [(("Tab",) * 9 + ("ctrl+a",), exported)], pinger)
            deadline = time.monotonic() + 300
            while not os.path.exists(exported):
                if time.monotonic() > deadline:
                    raise Failure(f"no {exported} was written within 300 s")
                time.sleep(0.1)
            pinger.mark("the MP4 file is there")
            common.window_hidden("Exporting spin\\.mp4", timeout=60)
            self.settle()
            pinger.mark("the program is idle")
        self.status("exported")
        self.slowest["exporting MP4"] = pinger.report("the MP4 export")
        probe = common.run("ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                           "stream=codec_name,nb_read_frames", "-of", "default=noprint_wrappers=1",
                           exported).stdout
        found = dict(line.split("=", 1) for line in probe.split())
        log(f"  ffprobe reads {found} from {exported}")
        if found != {"codec_name": "h264", "nb_read_frames": str(EXPORTED_FRAMES)}:
            raise Failure(f"{exported} is not an H.264 video of {EXPORTED_FRAMES} frames: {found}")

    def check_opening(self, huge):
        log(f"a {HUGE[0]} x {HUGE[1]} PNG opened, the window pinged meanwhile")
        with Pinger(self.window) as pinger:
            self.open_by_dialog(huge, "huge\\.png \u2014 Zentriscal", pinger)
            pinger.mark("the title names the picture")
            self.settle()
            pinger.mark("the program is idle")
        self.shot("huge-opened")
        self.slowest["opening the huge PNG"] = pinger.report("the huge PNG's opening")
        self.quit()


def main():
    options = common.end_to_end_options(__doc__.splitlines()[0], "program", "render", "rotations")
    return common.run_with_window_manager(__file__, DesktopEndToEnd(options), ("ffprobe",), "ffmpeg")


if __name__ == "__main__":
    sys.exit(main())
