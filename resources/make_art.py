#!/usr/bin/env python3
"""Draws the program's artwork and writes it next to this script.

    holdrim2.ico  a padlock; the program file's and the main window's icon:
                  32x32 in 16 colours (the window's), and 16, 24 and 48 px in
                  32-bit colour with alpha and 256 px as PNG, so that Explorer
                  and the task switcher show it sharp at every DPI
    logo.ico      the padlock with a web on its body, shown in the main
                  window's corner (IMGLogo): 32x32 in 16 colours, and 48
                  px in 32-bit colour with alpha for higher DPIs
    spider.bmp    134x117, 24 bits: a spider on its web (IMGspider); the
                  bottom rows stay light so that the black "By Pellowan."
                  label drawn over them can be read

Standard library only; every byte is written by hand, so the output is the
same on every machine. Run it again after changing a drawing and commit the
results with it.
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# The 16 colours of the standard Windows palette, as (r, g, b).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)
CLEAR = None  # transparent pixel of an icon


# --- icons -----------------------------------------------------------------

def padlock(web=False):
    """A 32x32 grid of palette indices (None is transparent): a padlock."""
    size = 32
    g = [[CLEAR] * size for _ in range(size)]

    def put(x, y, c):
        if 0 <= x < size and 0 <= y < size:
            g[y][x] = c

    # Shackle: a thick arch, outlined, centred on x = 15.5.
    cx, cy = 15.5, 12.0
    for y in range(2, 16):
        for x in range(size):
            d = math.hypot(x - cx, (y - cy) if y < cy else 0.0)
            if y >= cy and not (6.5 <= abs(x - cx) <= 10.5):
                continue
            if 6.0 <= d <= 11.0:
                if d < 7.0 or d > 10.0:
                    put(x, y, BLACK)
                elif d < 8.0:
                    put(x, y, WHITE)
                elif d < 9.0:
                    put(x, y, SILVER)
                else:
                    put(x, y, GREY)

    # Body: a gold block with a dark outline, light top edge and shaded side.
    left, right, top, bottom = 3, 28, 14, 30
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            corner = (x in (left, right)) and (y in (top, bottom))
            if corner:
                continue
            if x in (left, right) or y in (top, bottom):
                c = BLACK
            elif y == top + 1 or x == left + 1:
                c = YELLOW if not web else AQUA
            elif x >= right - 2 or y >= bottom - 2:
                c = OLIVE if not web else NAVY
            else:
                c = YELLOW if not web else TEAL
            put(x, y, c)
    if web:
        # A small web across the body: spokes from the keyhole and two rings.
        ox, oy = 15.5, 22.0
        for y in range(top + 2, bottom - 1):
            for x in range(left + 2, right - 1):
                dx, dy = x - ox, y - oy
                ang = math.atan2(dy, dx)
                r = math.hypot(dx, dy)
                step = math.pi / 4
                off = ang - round(ang / step) * step
                on_spoke = abs(off) * r < 0.6 and r > 2.5
                ring = any(abs(r - rr) < 0.5 for rr in (5.5, 9.5))
                if on_spoke or ring:
                    put(x, y, SILVER)

    # Keyhole: a round head and a tapering slot.
    for y in range(18, 28):
        for x in range(12, 20):
            head = math.hypot(x - 15.5, y - 20.5) <= 2.3
            slot = 21 <= y <= 26 and abs(x - 15.5) <= 0.5 + (y - 21) * 0.25
            if head or slot:
                put(x, y, BLACK)
    return g


def padlock_at(tx, ty, web=False):
    """The padlock's palette index at a point of the 32x32 grid (None:
    transparent), for drawing it at any size. Grid pixel x covers tx from
    x - 0.5 to x + 0.5, so at the pixels' centres this is padlock()."""
    def near(a, b):
        return abs(a - b) < 0.5

    c = CLEAR
    cx, cy = 15.5, 12.0
    if 1.5 <= ty < 15.5:
        d = math.hypot(tx - cx, (ty - cy) if ty < cy else 0.0)
        if not (ty >= cy and not (6.5 <= abs(tx - cx) <= 10.5)) and 6.0 <= d <= 11.0:
            if d < 7.0 or d > 10.0:
                c = BLACK
            elif d < 8.0:
                c = WHITE
            elif d < 9.0:
                c = SILVER
            else:
                c = GREY
    left, right, top, bottom = 3, 28, 14, 30
    if left - 0.5 <= tx < right + 0.5 and top - 0.5 <= ty < bottom + 0.5:
        on_x = near(tx, left) or near(tx, right)
        on_y = near(ty, top) or near(ty, bottom)
        if not (on_x and on_y):
            if on_x or on_y:
                c = BLACK
            elif near(ty, top + 1) or near(tx, left + 1):
                c = YELLOW if not web else AQUA
            elif tx >= right - 2.5 or ty >= bottom - 2.5:
                c = OLIVE if not web else NAVY
            else:
                c = YELLOW if not web else TEAL
    if web and left + 1.5 <= tx < right - 1.5 and top + 1.5 <= ty < bottom - 1.5:
        # The web across the body, as padlock() draws it.
        dx, dy = tx - 15.5, ty - 22.0
        r = math.hypot(dx, dy)
        step = math.pi / 4
        ang = math.atan2(dy, dx)
        off = ang - round(ang / step) * step
        if (abs(off) * r < 0.6 and r > 2.5) or any(abs(r - rr) < 0.5 for rr in (5.5, 9.5)):
            c = SILVER
    if 11.5 <= tx < 19.5 and 17.5 <= ty < 27.5:
        head = math.hypot(tx - 15.5, ty - 20.5) <= 2.3
        slot = 20.5 <= ty < 26.5 and abs(tx - 15.5) <= 0.5 + (ty - 21) * 0.25
        if head or slot:
            c = BLACK
    return c


def padlock_rgba(size, samples, web=False):
    """The padlock at size x size pixels, anti-aliased by samples x samples
    points a pixel: rows of (r, g, b, a), top first."""
    scale = 32.0 / size
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            r = g = b = a = 0
            for j in range(samples):
                for i in range(samples):
                    tx = (x + (i + 0.5) / samples) * scale - 0.5
                    ty = (y + (j + 0.5) / samples) * scale - 0.5
                    c = padlock_at(tx, ty, web)
                    if c is None:
                        continue
                    pr, pg, pb = PALETTE[c]
                    r, g, b, a = r + pr, g + pg, b + pb, a + 1
            n = samples * samples
            if a:
                row.append((round(r / a), round(g / a), round(b / a), round(255 * a / n)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def dib32_bytes(rows):
    """An icon image in 32-bit colour with alpha, with its AND mask."""
    size = len(rows)
    xor = b"".join(bytes(v for (r, g, b, a) in row for v in (b, g, r, a))
                   for row in reversed(rows))
    stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    return header + xor + bytes(mask)


def png_bytes(rows):
    """A PNG of RGBA rows, the same bytes on every machine."""
    size = len(rows)
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico_file(images):
    """An .ico of (size, colours, bits, image bytes), in the order given."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for size, colours, bits, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, colours, 0, 1, bits,
                           len(data), offset + len(body))
        body += data
    return out + body


def program_icon():
    """holdrim2.ico: the 16-colour 32x32 padlock the window uses, with 16,
    24, 48 and 256 px images drawn from the same shapes."""
    grid_32 = ico_bytes(padlock())[6 + 16:]
    images = []
    for size in (16, 24, 32, 48, 256):
        if size == 32:
            images.append((32, 16, 4, grid_32))
        elif size == 256:
            images.append((256, 0, 32, png_bytes(padlock_rgba(256, 3))))
        else:
            images.append((size, 0, 32, dib32_bytes(padlock_rgba(size, 4))))
    return ico_file(images)


def logo_icon():
    """logo.ico: the 16-colour 32x32 padlock with its web, IMGLogo at 96 DPI,
    and a 48 px image for 144 DPI, so that the logo is drawn from the image
    nearest its size rather than blown up."""
    return ico_file([(32, 16, 4, ico_bytes(padlock(web=True))[6 + 16:]),
                     (48, 0, 32, dib32_bytes(padlock_rgba(48, 4, web=True)))])


def ico_bytes(grid):
    """A one-image .ico: 32x32, 4 bits per pixel, with its AND mask."""
    size = 32
    xor_rows = []
    and_rows = []
    for y in reversed(range(size)):  # bottom-up
        row = grid[y]
        nibbles = [(c if c is not None else 0) for c in row]
        xor_rows.append(bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, size, 2)))
        bits = 0
        for x in range(size):
            bits = (bits << 1) | (1 if row[x] is None else 0)
        and_rows.append(struct.pack(">I", bits))
    xor = b"".join(xor_rows)
    mask = b"".join(and_rows)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0,
                         len(xor) + len(mask), 0, 0, 16, 0)
    image = header + palette + xor + mask
    icondir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 6 + 16)
    return icondir + entry + image


# --- the spider picture ----------------------------------------------------

W, H = 134, 117


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0.0, 0.0, 0.0)] * w for _ in range(h)]

    def blend(self, x, y, colour, a):
        if a <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        a = min(a, 1.0)
        r, g, b = self.px[y][x]
        cr, cg, cb = colour
        self.px[y][x] = (r + (cr - r) * a, g + (cg - g) * a, b + (cb - b) * a)

    def line(self, x0, y0, x1, y1, width, colour, alpha=1.0, fade=None):
        """An anti-aliased segment; fade(y) scales its opacity by height."""
        half = width / 2.0
        minx = int(math.floor(min(x0, x1) - half - 1))
        maxx = int(math.ceil(max(x0, x1) + half + 1))
        miny = int(math.floor(min(y0, y1) - half - 1))
        maxy = int(math.ceil(max(y0, y1) + half + 1))
        dx, dy = x1 - x0, y1 - y0
        ll = dx * dx + dy * dy
        for y in range(max(miny, 0), min(maxy, self.h - 1) + 1):
            for x in range(max(minx, 0), min(maxx, self.w - 1) + 1):
                px, py = x + 0.5, y + 0.5
                t = 0.0 if ll == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / ll))
                d = math.hypot(px - (x0 + t * dx), py - (y0 + t * dy))
                a = max(0.0, min(1.0, half + 0.5 - d)) * alpha
                if fade:
                    a *= fade(py)
                self.blend(x, y, colour, a)

    def ellipse(self, cx, cy, rx, ry, colour, shade=None):
        for y in range(int(cy - ry - 2), int(cy + ry + 3)):
            for x in range(int(cx - rx - 2), int(cx + rx + 3)):
                px, py = x + 0.5, y + 0.5
                nx, ny = (px - cx) / rx, (py - cy) / ry
                d = math.hypot(nx, ny)
                # Distance to the edge in pixels, roughly.
                edge = (1.0 - d) * min(rx, ry)
                a = max(0.0, min(1.0, edge + 0.5))
                c = colour
                if shade:
                    c = shade(nx, ny)
                self.blend(x, y, c, a)

    def bmp_bytes(self):
        stride = (self.w * 3 + 3) & ~3
        rows = []
        for y in reversed(range(self.h)):  # bottom-up
            row = bytearray()
            for (r, g, b) in self.px[y]:
                row += bytes((clamp8(b), clamp8(g), clamp8(r)))
            row += b"\0" * (stride - len(row))
            rows.append(bytes(row))
        pixels = b"".join(rows)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(pixels),
                           3780, 3780, 0, 0)
        offset = 14 + len(info)
        head = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
        return head + info + pixels


def clamp8(v):
    return max(0, min(255, int(round(v))))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def spider_picture():
    c = Canvas(W, H)
    # Dusk sky: deep blue at the top, pale at the bottom, where the label
    # "By Pellowan." sits (its rows are 104 to 116 at 96 dpi).
    top, middle, low = (28, 40, 78), (96, 112, 150), (236, 234, 222)
    for y in range(H):
        t = y / (H - 1)
        if t < 0.55:
            col = mix(top, middle, t / 0.55)
        else:
            col = mix(middle, low, min(1.0, (t - 0.55) / 0.30))
        for x in range(W):
            # A faint glow around the web's hub.
            g = math.exp(-((x - 67) ** 2 + (y - 46) ** 2) / 1800.0) * 28
            c.px[y][x] = (col[0] + g, col[1] + g, col[2] + g * 0.8)

    # The web: spokes from the hub, then a spiral of threads between them.
    hub = (67.0, 46.0)
    spokes = 14
    silk = (235, 240, 250)
    # Threads thin out over the light bottom band so the label stays clear.
    def fade(py):
        return 1.0 if py < 92 else max(0.0, 1.0 - (py - 92) / 8.0)

    angles = [2 * math.pi * i / spokes + 0.11 * math.sin(i * 2.3) for i in range(spokes)]
    reach = [78 + 10 * math.sin(i * 1.7) for i in range(spokes)]
    for a, r in zip(angles, reach):
        c.line(hub[0], hub[1], hub[0] + r * math.cos(a), hub[1] + r * math.sin(a), 0.9, silk, 0.85, fade)
    ring = 5.0
    while ring < 70:
        for i in range(spokes):
            a0, a1 = angles[i], angles[(i + 1) % spokes]
            r0 = ring + 1.6 * (i / spokes)
            r1 = ring + 1.6 * ((i + 1) / spokes) if i + 1 < spokes else ring + 1.6
            # A slight sag towards the hub between spokes.
            mid = (a0 + a1 + (2 * math.pi if a1 < a0 else 0)) / 2
            rm = (r0 + r1) / 2 * 0.95
            p0 = (hub[0] + r0 * math.cos(a0), hub[1] + r0 * math.sin(a0))
            pm = (hub[0] + rm * math.cos(mid), hub[1] + rm * math.sin(mid))
            p1 = (hub[0] + r1 * math.cos(a1), hub[1] + r1 * math.sin(a1))
            c.line(*p0, *pm, 0.7, silk, 0.6, fade)
            c.line(*pm, *p1, 0.7, silk, 0.6, fade)
        ring += 6.0 + ring * 0.08

    # A single thread from the top edge to the hub, the spider's way down.
    c.line(67, 0, 67, 40, 0.8, silk, 0.9)

    # The spider: eight jointed legs, a round abdomen, a smaller head.
    body = (22, 18, 20)
    sx, sy = 67.0, 48.0
    for side in (-1, 1):
        for i, (a_deg, l1, l2, bend) in enumerate(
                [(-60, 12, 14, 40), (-25, 13, 13, 25), (15, 12, 13, -20), (50, 13, 15, -35)]):
            a = math.radians(a_deg)
            kx = sx + side * l1 * math.cos(a)
            ky = sy - 4 + l1 * math.sin(a) - 5
            a2 = a + math.radians(bend)
            fx = kx + side * l2 * math.cos(a2)
            fy = ky + l2 * math.sin(a2) + 6
            c.line(sx + side * 2, sy - 3, kx, ky, 1.8, body)
            c.line(kx, ky, fx, fy, 1.3, body)

    def abdomen(nx, ny):
        # Dark with a soft highlight up and left.
        hl = max(0.0, 1.0 - math.hypot(nx + 0.35, ny + 0.4) * 1.6)
        return mix(body, (120, 110, 120), hl)

    c.ellipse(sx, sy + 5, 8.5, 9.5, body, abdomen)
    c.ellipse(sx, sy - 5, 5.0, 4.5, body, abdomen)
    # A red mark on the abdomen and two small eyes.
    c.ellipse(sx, sy + 4, 1.8, 3.2, (200, 30, 30))
    c.ellipse(sx - 1.8, sy - 7.2, 0.9, 0.9, (230, 230, 230))
    c.ellipse(sx + 1.8, sy - 7.2, 0.9, 0.9, (230, 230, 230))
    return c


def main():
    with open(os.path.join(HERE, "holdrim2.ico"), "wb") as f:
        f.write(program_icon())
    with open(os.path.join(HERE, "logo.ico"), "wb") as f:
        f.write(logo_icon())
    with open(os.path.join(HERE, "spider.bmp"), "wb") as f:
        f.write(spider_picture().bmp_bytes())


if __name__ == "__main__":
    main()
