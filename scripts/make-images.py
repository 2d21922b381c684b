#!/usr/bin/env python3
"""Draws the program's own pictures and writes them as PNG (and the Windows icon).

    scripts/make-images.py [OUTDIR]     (default: ui/images next to this script's folder)

Plain Python (zlib only), so the pictures come out byte-identical on every
machine and nobody needs an image editor to change them. Shapes are filled with
4x4 supersampling for smooth edges; colours are straight RGBA.
"""
import math
import os
import struct
import sys
import zlib

SS = 4  # samples per pixel along each axis


class Canvas:
    def __init__(self, width, height):
        self.w = width
        self.h = height
        self.px = [[(0.0, 0.0, 0.0, 0.0) for _ in range(width)] for _ in range(height)]

    def fill(self, inside, bbox, color):
        """Composites color over every pixel by the share of its samples for which inside(x, y) holds."""
        x0, y0, x1, y1 = bbox
        for py in range(max(0, int(math.floor(y0))), min(self.h, int(math.ceil(y1)) + 1)):
            for px in range(max(0, int(math.floor(x0))), min(self.w, int(math.ceil(x1)) + 1)):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS):
                            hits += 1
                if hits:
                    self._over(px, py, color, hits / (SS * SS))

    def _over(self, x, y, color, coverage):
        r, g, b, a = color
        a = a / 255.0 * coverage
        dr, dg, db, da = self.px[y][x]
        out_a = a + da * (1.0 - a)
        if out_a <= 0.0:
            return
        mix = lambda s, d: (s * a + d * da * (1.0 - a)) / out_a
        self.px[y][x] = (mix(r, dr), mix(g, dg), mix(b, db), out_a)

    def png(self):
        raw = bytearray()
        for row in self.px:
            raw.append(0)  # filter: none
            for r, g, b, a in row:
                raw += bytes((round(r), round(g), round(b), round(a * 255)))
        chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data
                                    + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def rounded_rect(c, x0, y0, x1, y1, radius, color):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
    c.fill(inside, (x0, y0, x1, y1), color)


def circle(c, cx, cy, radius, color):
    c.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2,
           (cx - radius, cy - radius, cx + radius, cy + radius), color)


def arc(c, cx, cy, radius, thickness, start_deg, end_deg, color):
    """A ring segment; angles in degrees, counter-clockwise from the positive x axis, y pointing up."""
    r_in, r_out = radius - thickness / 2, radius + thickness / 2

    def inside(x, y):
        d2 = (x - cx) ** 2 + (y - cy) ** 2
        if not (r_in ** 2 <= d2 <= r_out ** 2):
            return False
        ang = math.degrees(math.atan2(cy - y, x - cx))
        return start_deg <= ang <= end_deg
    c.fill(inside, (cx - r_out, cy - r_out, cx + r_out, cy + r_out), color)


def polygon(c, points, color):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]

    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    c.fill(inside, (min(xs), min(ys), max(xs), max(ys)), color)


OUTLINE = (70, 76, 86, 255)
BODY = (222, 224, 216, 255)
BODY_TOP = (244, 245, 240, 255)
PANEL = (46, 54, 66, 255)
GREEN = (48, 208, 72, 255)
AMBER = (240, 176, 32, 255)
RED = (224, 52, 48, 255)
NAVY = (0, 0, 128, 255)
BLUE = (40, 100, 200, 255)
SHADOW = (0, 0, 0, 60)


def modem(c, x, y, w, h, leds=3):
    """A desktop modem seen from the front: a light case, a dark front strip, a row of lights."""
    u = h / 10.0
    rounded_rect(c, x + 0.6 * u, y + 0.8 * u, x + w + 0.6 * u, y + h + 0.8 * u, 2 * u, SHADOW)
    rounded_rect(c, x, y, x + w, y + h, 2 * u, OUTLINE)
    rounded_rect(c, x + u, y + u, x + w - u, y + h - u, 1.2 * u, BODY)
    rounded_rect(c, x + u, y + u, x + w - u, y + 0.45 * h, 1.2 * u, BODY_TOP)
    strip_top = y + 0.55 * h
    rounded_rect(c, x + 1.6 * u, strip_top, x + w - 1.6 * u, y + h - 1.6 * u, 0.8 * u, PANEL)
    colors = [GREEN, GREEN, AMBER, RED, GREEN][:leds]
    gap = (w - 3.2 * u) / (leds + 1)
    cy = (strip_top + y + h - 1.6 * u) / 2
    for i, col in enumerate(colors):
        circle(c, x + 1.6 * u + gap * (i + 1), cy, 0.75 * u, col)


def waves(c, cx, cy, first, step, count, thickness, color):
    for i in range(count):
        arc(c, cx, cy, first + i * step, thickness, 45, 135, color)


def draw_app(size):
    c = Canvas(size, size)
    s = size / 64.0
    waves(c, 32 * s, 30 * s, 7 * s, 7 * s, 3, 3.2 * s, BLUE)
    circle(c, 32 * s, 30 * s, 3 * s, NAVY)
    modem(c, 5 * s, 34 * s, 54 * s, 24 * s, leds=4)
    return c


def draw_modem16():
    c = Canvas(16, 16)
    # Hand-placed for 16 pixels: a case with a dark strip and three lights, crisp at this size.
    rounded_rect(c, 0.5, 4.5, 15.5, 13.5, 1.5, OUTLINE)
    rounded_rect(c, 1.5, 5.5, 14.5, 12.5, 0.8, BODY)
    rounded_rect(c, 1.5, 5.5, 14.5, 8.0, 0.8, BODY_TOP)
    c.fill(lambda x, y: 2 <= x < 14 and 9 <= y < 13, (2, 9, 14, 13), PANEL)
    for x, col in ((3, GREEN), (5, GREEN), (7, AMBER), (12, RED)):
        c.fill(lambda px, py, x=x: x <= px < x + 1 and 10 <= py < 12, (x, 10, x + 1, 12), col)
    # The line cord leaving the back.
    c.fill(lambda x, y: 11 <= x <= 12 and 1.5 <= y <= 4.5, (11, 1.5, 12, 4.5), OUTLINE)
    c.fill(lambda x, y: 11 <= x <= 14 and 1.5 <= y <= 2.5, (11, 1.5, 14, 2.5), OUTLINE)
    return c


def draw_logo():
    c = Canvas(61, 81)
    # A mast that sends, over a modem that answers: the pair the tool sets up.
    polygon(c, [(30.5, 19), (26, 52), (35, 52)], NAVY)
    polygon(c, [(30.5, 26), (28.2, 50), (32.8, 50)], BLUE)
    circle(c, 30.5, 18, 3.2, RED)
    for r in (7, 12, 17):
        arc(c, 30.5, 18, r, 2.4, 25, 70, BLUE)
        arc(c, 30.5, 18, r, 2.4, 110, 155, BLUE)
    modem(c, 4, 54, 53, 22, leds=4)
    return c


def ico(pngs):
    """A Windows icon file whose images are stored as PNG, largest first."""
    head = struct.pack("<HHH", 0, 1, len(pngs))
    offset = 6 + 16 * len(pngs)
    entries, blobs = b"", b""
    for size, data in pngs:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        blobs += data
        offset += len(data)
    return head + entries + blobs


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.normpath(os.path.join(here, "..", "ui", "images"))
    os.makedirs(out, exist_ok=True)
    app_sizes = {n: draw_app(n).png() for n in (256, 48, 32, 16)}
    files = {
        "modem16.png": draw_modem16().png(),
        "app.png": app_sizes[256],
        # The window's own icon: the sizes a title bar and a task switcher show,
        # cheap to decode at start-up (the 256-pixel one is for the desktop's menus).
        "app16.png": app_sizes[16],
        "app32.png": app_sizes[32],
        "app48.png": app_sizes[48],
        "logo.png": draw_logo().png(),
        "app.ico": ico(sorted(app_sizes.items(), reverse=True)),
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        print("wrote", os.path.join(out, name), len(data), "bytes")


if __name__ == "__main__":
    main()
