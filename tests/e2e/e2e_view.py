#!/usr/bin/env python3
"""Zentriscal's views end to end: zoom, live preview and keys in a real X
window under a window manager (Xvfb and openbox), driven with real input
(xdotool), as a person meets them with a large photo.

What it checks:
  - a 4000 x 3000 picture of four coloured quadrants, loaded through the
    maximized Load/Save window, is fitted: all four colours are on the
    screen at once;
  - a press on the middle of the shown picture fixes the apex on the
    picture's middle: the kaleidoscope rendered with F5 and shown at actual
    size equals zentriscal-render's with an apex within one source pixel of
    (2000, 1500), pixel for pixel on the screen;
  - with Live on (Ctrl+L), moving the pointer over the source changes the
    kaleidoscope half of the screen, with no Kaleidoscope command (the screen
    is read straight from the X server; the time it takes is printed, and
    bench_preview holds the target);
  - F5 then Esc stops a long render: the kaleidoscope shown afterwards has
    its outer rings unpainted;
  - closing the main window ends the program with exit code 0.
A screenshot of every step is kept in the artefacts folder, among them one
of Live on a photo-like picture.

Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing; the reason is
printed).
"""

import ctypes
import math
import os
import struct
import subprocess
import sys
import time

# The shared end-to-end module is imported from the source tree, which is
# left as it was: no bytecode cache beside it.
sys.dont_write_bytecode = True
import e2e_real_window as common  # noqa: E402

SCREEN = common.SCREEN
WIDTH, HEIGHT = 4000, 3000
# The quadrants' colours (top left, top right, bottom left, bottom right);
# every pixel adds a small texture so that no two apexes render alike.
QUADRANTS = [(200, 40, 40), (40, 170, 60), (40, 60, 200), (220, 200, 40)]
TEXTURE = 32
# The first screen row below the window manager's title bar and the menu bar.
CLIENT_FROM = 30

Failure = common.Failure
log = common.log


# ---------------------------------------------------------------- pictures

def write_rows(path, width, height, row_of):
    """A 24-bit BMP whose row y (top down) is row_of(y), as bytes B, G, R."""
    stride = (width * 3 + 3) & ~3
    pad = bytes(stride - width * 3)
    with open(path, "wb") as out:
        size = stride * height
        out.write(struct.pack("<2sIHHI", b"BM", 54 + size, 0, 0, 54))
        out.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, size, 2835, 2835, 0, 0))
        for y in range(height - 1, -1, -1):
            out.write(row_of(y) + pad)


def quadrant_row(y, cache={}):
    # The texture repeats every TEXTURE rows.
    key = (y >= HEIGHT // 2, y % TEXTURE)
    if key not in cache:
        row = bytearray()
        for x in range(WIDTH):
            r, g, b = QUADRANTS[(2 if y >= HEIGHT // 2 else 0) + (1 if x >= WIDTH // 2 else 0)]
            t = (x * 7 + y * 13) % TEXTURE
            row += bytes((min(255, b + t), min(255, g + t), min(255, r + t)))
        cache[key] = bytes(row)
    return cache[key]


def photo_row(width, height):
    """A photo-like landscape: sky, sun, two ranges of hills, a lake."""
    def row_of(y):
        row = bytearray()
        v = y / height
        for x in range(width):
            u = x / width
            far = 0.42 + 0.06 * math.sin(u * 9.0) + 0.03 * math.sin(u * 23.0 + 1.0)
            near = 0.55 + 0.05 * math.sin(u * 5.0 + 2.0) + 0.02 * math.sin(u * 31.0)
            shore = 0.70
            grain = ((x * 2654435761 ^ y * 40503) >> 7) % 17
            if v < far:
                sun = math.hypot(u - 0.72, v - 0.22)
                glow = max(0.0, 1.0 - sun * 4.0)
                r = 70 + 120 * v + 185 * glow ** 2
                g = 120 + 90 * v + 150 * glow ** 2
                b = 200 + 40 * v + 40 * glow
                if sun < 0.045:
                    r, g, b = 255, 245, 200
            elif v < near:
                shade = (v - far) / 0.2
                r, g, b = 60 + 40 * shade + grain, 80 + 30 * shade + grain, 110 + 20 * shade
            elif v < shore:
                shade = (v - near) / 0.15
                stripes = 12 * math.sin(x * 0.05 + y * 0.31)
                r, g, b = 40 + 50 * shade + stripes + grain, 90 + 60 * shade + grain, 35 + 10 * shade
            else:
                mirror = shore - (v - shore)
                ripple = 10 * math.sin(y * 0.9 + math.sin(x * 0.02) * 3)
                r = 50 + 60 * mirror + ripple + grain
                g = 90 + 70 * mirror + ripple + grain
                b = 140 + 60 * mirror + ripple
            row += bytes((max(0, min(255, int(b))), max(0, min(255, int(g))), max(0, min(255, int(r)))))
        return bytes(row)
    return row_of


def nearest_quadrant(pixel):
    best, index = None, None
    for i, colour in enumerate(QUADRANTS):
        distance = sum((a - (c + TEXTURE // 2)) ** 2 for a, c in zip(pixel, colour))
        if best is None or distance < best:
            best, index = distance, i
    return index if best < 40 ** 2 * 3 else None


# ---------------------------------------------------------------- the screen, fast

class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class FastScreen:
    """Reads rectangles of the screen straight from the X server, in a few
    milliseconds, for timing what the screen shows."""

    def __init__(self):
        self.x11 = common.libx11()
        self.x11.XGetImage.restype = ctypes.POINTER(XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise Failure("cannot open the X display")
        self.root = self.x11.XDefaultRootWindow(self.display)

    def grab(self, left, top, width, height):
        image = self.x11.XGetImage(self.display, self.root, left, top, width, height, 0xFFFFFFFF, 2)
        if not image:
            raise Failure("cannot read the screen")
        data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * height)
        self.x11.XFree(ctypes.c_void_p(image.contents.data))
        self.x11.XFree(image)
        return data


# ---------------------------------------------------------------- the test

class ViewsEndToEnd(common.Steps):
    def load(self, path):
        """Ctrl+Shift+O, the name into the name box, Load, as a person does in the
        maximized Load/Save window."""
        common.xdotool("key", "ctrl+shift+o")
        common.visible_window("Load/Save")
        common.window_hidden(common.MAIN_TITLE)
        self.wait_until_idle()
        # The name box has the focus when the window opens; Load is two
        # steps back from it in the tab order.
        common.xdotool("key", "--clearmodifiers", "ctrl+a", "BackSpace")
        common.xdotool("type", "--delay", "10", path)
        self.wait_until_idle()
        self.shot("load-save-window")
        common.xdotool("key", "--clearmodifiers", "shift+Tab", "shift+Tab", "space")
        common.visible_window(common.MAIN_TITLE)
        common.window_hidden("Load/Save")
        self.wait_until_idle()

    def shown_picture(self, screen):
        """Where the quadrant picture is shown: its bounds on the screen and
        which quadrant colours show."""
        seen = set()
        xs, ys = [], []
        # Below the title and menu bars (the window icon has such colours too)
        # and above the status bar.
        for y in range(CLIENT_FROM, SCREEN[1] - 30, 4):
            for x in range(0, SCREEN[0], 4):
                quadrant = nearest_quadrant(screen.pixel(x, y))
                if quadrant is not None:
                    seen.add(quadrant)
                    xs.append(x)
                    ys.append(y)
        if not xs:
            raise Failure(f"no part of the picture is on the screen ({screen.path})")
        # Exact edges: walk out from the rough box.
        left, right, top, bottom = min(xs), max(xs), min(ys), max(ys)
        middle_y, middle_x = (top + bottom) // 2, (left + right) // 2
        while left > 0 and nearest_quadrant(screen.pixel(left - 1, middle_y)) is not None:
            left -= 1
        while right + 1 < SCREEN[0] and nearest_quadrant(screen.pixel(right + 1, middle_y)) is not None:
            right += 1
        while top > CLIENT_FROM and nearest_quadrant(screen.pixel(middle_x, top - 1)) is not None:
            top -= 1
        while bottom + 1 < SCREEN[1] and nearest_quadrant(screen.pixel(middle_x, bottom + 1)) is not None:
            bottom += 1
        return (left, top, right - left + 1, bottom - top + 1), seen

    def render(self, apex, output):
        common.run(self.options.render, "--quiet", "--apex", f"{apex[0]},{apex[1]}", self.source, output)
        with open(output, "rb") as f:
            return f.read()

    @staticmethod
    def bmp_pixel(data, x, y):
        stride = (WIDTH * 3 + 3) & ~3
        at = 54 + (HEIGHT - 1 - y) * stride + x * 3
        return data[at + 2], data[at + 1], data[at]

    def matches(self, data, screen, origin, area):
        """Whether the screen area (left, top, width, height) shows the
        rendered picture at actual size, its top left corner at the screen
        point origin; the first difference (a picture pixel) otherwise."""
        left, top, width, height = area
        for y in range(top, top + height):
            for x in range(left, left + width):
                if screen.pixel(x, y) != self.bmp_pixel(data, x - origin[0], y - origin[1]):
                    return (x - origin[0], y - origin[1])
        return None

    def origins(self, data, screen, point, near, reach=60, patch=12):
        """The screen points where the rendered picture's top left corner may
        stand: the picture positions within reach of near whose patch x patch
        pixels are what the screen shows from point on."""
        shown = [[screen.pixel(point[0] + x, point[1] + y) for x in range(patch)] for y in range(patch)]
        found = []
        for py in range(near[1] - reach, near[1] + reach):
            for px in range(near[0] - reach, near[0] + reach):
                if all(self.bmp_pixel(data, px + x, py + y) == shown[y][x]
                       for y in range(patch) for x in range(patch)):
                    found.append((point[0] - px, point[1] - py))
        return found

    def run(self):
        common.empty_folder(self.artifacts)
        self.source = os.path.join(self.artifacts, "quadrants.bmp")
        write_rows(self.source, WIDTH, HEIGHT, quadrant_row)
        photo = os.path.join(self.artifacts, "landscape.bmp")
        write_rows(photo, 1600, 1200, photo_row(1600, 1200))

        log("start the program under the window manager")
        self.program, main_id = common.start_maximized(self.options.program, [], self.artifacts)
        self.shot("started")

        log(f"load the {WIDTH} x {HEIGHT} picture of four quadrants")
        self.load(self.source)
        screen = self.shot("quadrants-fitted")
        (x0, y0, shown_w, shown_h), seen = self.shown_picture(screen)
        if seen != {0, 1, 2, 3}:
            raise Failure(f"not all four quadrants are on the screen: {sorted(seen)} ({screen.path})")
        log(f"  the picture shows whole at {x0},{y0}, {shown_w} x {shown_h} screen pixels")
        if shown_w >= WIDTH or x0 + shown_w > SCREEN[0] or y0 + shown_h > SCREEN[1]:
            raise Failure("the picture is not fitted to the window")

        log("press on the middle of the shown picture")
        middle = (x0 + shown_w // 2, y0 + shown_h // 2)
        common.move(*middle)
        self.wait_until_idle()
        common.xdotool("click", "1")
        self.wait_until_idle()
        self.shot("pressed-middle")
        # The outline parked far from the wedge (which lies right of and
        # below the middle), then the pointer off the picture.
        common.move(x0 + shown_w // 8, y0 + shown_h // 8)
        self.wait_until_idle()
        common.move(x0 + shown_w + 40, y0 + shown_h // 2)
        self.wait_until_idle()

        log("F5 renders; Ctrl+1 and F3 show the kaleidoscope at actual size")
        common.xdotool("key", "F5")
        self.wait_until_idle()
        common.xdotool("key", "ctrl+1")
        common.xdotool("key", "F3")
        # The renders to compare with are made once; the screen is read again
        # until it shows one of them, within a generous time. A render still
        # running when F3 came returns to the source view as it ends: F3 again.
        candidates = [(2000, 1500)] + [(2000 + dx, 1500 + dy) for dx in (-1, 0, 1)
                                       for dy in (-1, 0, 1) if (dx, dy) != (0, 0)]
        renders = {}
        differences = {}
        found = None
        # The screen's middle part, well inside the view and its scroll bars.
        area = (SCREEN[0] // 2 - 300, SCREEN[1] // 2 - 200, 600, 400)
        deadline = time.monotonic() + 180
        while found is None:
            self.wait_until_idle()
            screen = self.shot("kaleidoscope-actual-size")
            # Actual Size kept the pressed middle of the picture in the middle
            # of the view: compare the screen's middle part, wherever exactly
            # the picture's corner lies (off the screen, far up and left).
            if self.shows_source(screen, area):
                common.xdotool("key", "F3")
                continue
            for apex in candidates:
                if apex not in renders:
                    renders[apex] = self.render(apex, os.path.join(self.artifacts, "render.bmp"))
                point = (area[0] + area[2] // 4, area[1] + area[3] // 4)
                near = (WIDTH // 2 + point[0] - SCREEN[0] // 2, HEIGHT // 2 + point[1] - SCREEN[1] // 2)
                difference = "no part of it in the middle of the screen"
                for origin in self.origins(renders[apex], screen, point, near):
                    difference = self.matches(renders[apex], screen, origin, area)
                    if difference is None:
                        break
                if difference is None:
                    found = apex
                    break
                differences[apex] = difference
            if found is None:
                if time.monotonic() > deadline:
                    for apex, difference in differences.items():
                        log(f"  --apex {apex[0]},{apex[1]}: differs first at {difference}")
                    raise Failure(f"the kaleidoscope on the screen is no render with an apex within one "
                                  f"pixel of (2000, 1500) ({screen.path})")
                time.sleep(0.5)
        data = renders[found]
        log(f"  the screen shows zentriscal-render --apex {found[0]},{found[1]}, "
            f"{area[2]} x {area[3]} pixels compared")
        self.full_black = self.black_share(data)

        log("F2, Ctrl+0, Ctrl+L: the live preview beside the source")
        common.xdotool("key", "F2")
        self.wait_until_idle()
        common.xdotool("key", "ctrl+0")
        self.wait_until_idle()
        common.xdotool("key", "ctrl+l")
        self.wait_until_idle()
        screen = self.shot("live")
        (lx, ly, lw, lh), _ = self.shown_picture_left(screen)
        fast = FastScreen()
        half = (SCREEN[0] // 2, ly, SCREEN[0] // 2, lh)
        times = []
        points = [(0.3, 0.3), (0.7, 0.4), (0.4, 0.7), (0.6, 0.6), (0.2, 0.8)]
        for fx, fy in points:
            before = fast.grab(*half)
            start = time.monotonic()
            common.xdotool("mousemove", lx + int(lw * fx), ly + int(lh * fy))
            while fast.grab(*half) == before:
                if time.monotonic() - start > 60:
                    raise Failure("the preview did not change within 60 s of a pointer move")
            times.append(time.monotonic() - start)
            self.wait_until_idle()
        self.shot("live-after-moves")
        # How fast it follows is measured by bench_preview, not here: this
        # machine may be busy with anything.
        log("  preview changed after " + ", ".join(f"{t * 1000:.0f} ms" for t in times))

        log("F5 then Esc: the render stops")
        common.xdotool("key", "ctrl+l")
        self.wait_until_idle()
        common.move(x0 + shown_w + 40, y0 + shown_h // 2)
        common.xdotool("key", "F5", "Escape")
        # F3 may reach the program while the stopped render still runs, which
        # then ends in the source view: F3 until the kaleidoscope shows.
        deadline = time.monotonic() + 60
        while True:
            self.wait_until_idle()
            common.xdotool("key", "F3")
            self.wait_until_idle()
            screen = self.shot("stopped-render")
            if not self.shows_source_at(screen, (middle[0] - 40, middle[1] - 40)):
                break
            if time.monotonic() > deadline:
                raise Failure(f"F3 does not show the kaleidoscope ({screen.path})")
        stopped_black = self.black_share_on_screen(screen, (x0, y0, shown_w, shown_h))
        log(f"  black: {stopped_black:.0%} of the stopped render on the screen, "
            f"{self.full_black:.0%} of the full render")
        if stopped_black < self.full_black + 0.2:
            raise Failure(f"Esc did not stop the render ({screen.path})")
        common.xdotool("key", "F2")

        log("Live on a photo-like picture, for the README")
        self.load(photo)
        common.xdotool("key", "ctrl+l")
        self.wait_until_idle()
        screen = self.shot("photo")
        common.move(int(SCREEN[0] * 0.22), int(SCREEN[1] * 0.34))
        self.wait_until_idle()
        common.xdotool("click", "1")
        self.wait_until_idle()
        self.shot("live-photo")

        log("F5 to its end, then close the main window: the kaleidoscope was not saved")
        # Opening the photo replaced the earlier renders; this one, run to
        # its end, marks the caption "*name — Zentriscal".
        common.xdotool("key", "F5")
        common.visible_window(r"\*.* Zentriscal", timeout=300)
        self.wait_until_idle()
        common.close_window(main_id)
        # The question box carries the program's title; the main window's
        # caption is marked "*name — Zentriscal" while the kaleidoscope is unsaved.
        question = common.visible_window("Zentriscal")
        self.shot("quit-question")
        if self.program.poll() is not None:
            raise common.Failure("the program ended without asking about the unsaved kaleidoscope")
        # Cancel is the default button: Tab moves to Quit, space presses it.
        common.xdotool("key", "--window", question, "Tab", "space")
        try:
            code = self.program.wait(timeout=20)
        except subprocess.TimeoutExpired:
            raise common.Failure("the program did not end when Quit was chosen")
        if code != 0:
            raise common.Failure(f"the program ended with exit code {code}, not 0")
        self.program = None

    def shown_picture_left(self, screen):
        """The source picture in the left half of the live view."""
        seen_xs, seen_ys = [], []
        for y in range(CLIENT_FROM, SCREEN[1] - 30, 4):
            for x in range(0, SCREEN[0] // 2, 4):
                if nearest_quadrant(screen.pixel(x, y)) is not None:
                    seen_xs.append(x)
                    seen_ys.append(y)
        if not seen_xs:
            raise Failure(f"the live view shows no source picture ({screen.path})")
        return (min(seen_xs), min(seen_ys), max(seen_xs) - min(seen_xs), max(seen_ys) - min(seen_ys)), None

    def wait_until_idle(self):
        common.wait_until_idle(self.program)

    @staticmethod
    def shows_source(screen, area):
        """Whether the screen area shows the source picture rather than the
        kaleidoscope: the wedge lies in the yellow quadrant, so a kaleidoscope
        is black and yellow, and any red, green or blue is the source."""
        left, top, width, height = area
        for y in range(top, top + height, 20):
            for x in range(left, left + width, 20):
                if ViewsEndToEnd.shows_source_at(screen, (x, y)):
                    return True
        return False

    @staticmethod
    def shows_source_at(screen, point):
        return nearest_quadrant(screen.pixel(*point)) in (0, 1, 2)

    @staticmethod
    def black_share(data):
        black = 0
        total = 0
        for y in range(0, HEIGHT, 25):
            for x in range(0, WIDTH, 25):
                total += 1
                black += ViewsEndToEnd.bmp_pixel(data, x, y) == (0, 0, 0)
        return black / total

    @staticmethod
    def black_share_on_screen(screen, bounds):
        """The share of black in the fitted kaleidoscope, shown within bounds
        (left, top, width, height: where the fitted source stood)."""
        left, top, width, height = bounds
        black = 0
        total = 0
        for y in range(top, top + height, 5):
            for x in range(left, left + width, 5):
                pixel = screen.pixel(x, y)
                if pixel == (0, 0, 0):
                    black += 1
                if pixel == (0, 0, 0) or nearest_quadrant(pixel) is not None:
                    total += 1
        return black / max(1, total)


def main():
    options = common.end_to_end_options(__doc__.splitlines()[0], "program", "render")

    return common.run_with_window_manager(__file__, ViewsEndToEnd(options))


if __name__ == "__main__":
    sys.exit(main())
