#!/usr/bin/env python3
"""Draws Trellum's images: the list's state images (res/state.bmp at 16 pixels, and
res/state20.bmp, state24.bmp, state32.bmp for higher DPI) and res/Trellum.ico.

The files are committed; run this again only to change them: scripts/make-images.py
Plain Python, no imaging library: shapes are sampled at pixel centres (the icon with 4x4
supersampling for soft edges).
"""
import math
import os
import struct

RES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "res")

# The 16 standard VGA colours of a 4-bit bitmap, as (r, g, b).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
DARK_RED, DARK_GREEN, OLIVE, RED, GREEN, YELLOW, WHITE = 1, 2, 3, 9, 10, 11, 15


def inside_polygon(x, y, points):
    """Even-odd rule."""
    inside = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def distance_to_segment(x, y, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def distance_to_outline(x, y, points):
    return min(distance_to_segment(x, y, points[i - 1], points[i]) for i in range(len(points)))


# A right-pointing arrow inside a 16x16 cell.
ARROW = [(1.5, 5.5), (8.5, 5.5), (8.5, 1.5), (14.5, 8.0), (8.5, 14.5), (8.5, 10.5), (1.5, 10.5)]


def prohibition(x, y):
    r = math.hypot(x - 8.0, y - 8.0)
    on_ring = 5.2 <= r <= 7.4
    on_bar = r <= 7.4 and distance_to_segment(x, y, (3.3, 3.3), (12.7, 12.7)) <= 1.15
    if on_ring or on_bar:
        return RED if r < 7.0 else DARK_RED
    return WHITE


def solid_arrow(x, y):
    if not inside_polygon(x, y, ARROW):
        return WHITE
    return DARK_GREEN if distance_to_outline(x, y, ARROW) < 0.75 else GREEN


def hollow_arrow(x, y):
    d = distance_to_outline(x, y, ARROW)
    if inside_polygon(x, y, ARROW):
        if d < 0.75:
            return OLIVE
        if d < 1.75:
            return YELLOW
        return WHITE
    return OLIVE if d < 0.5 else WHITE


def blank(x, y):
    return WHITE


# The sizes of the state images: 16 pixels at 96 DPI, and the sizes that 120, 144 and 192 DPI want.
STATE_SIZES = [16, 20, 24, 32]


def write_state_bitmap(path, size=16):
    """4 images of size x size side by side, 4 bits per pixel: prohibition sign, solid arrow,
    hollow arrow, blank. The shapes are drawn on a 16-unit cell, so that every size shows the
    same picture."""
    cells = [prohibition, solid_arrow, hollow_arrow, blank]
    width, height = 4 * size, size
    unit = 16.0 / size
    rows = []
    for y in range(height - 1, -1, -1):  # bottom-up
        indexes = [cells[x // size]((x % size + 0.5) * unit, (y + 0.5) * unit) for x in range(width)]
        rows.append(bytes((indexes[i] << 4) | indexes[i + 1] for i in range(0, width, 2)))
    pixels = b"".join(rows)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(pixels), 2835, 2835, 16, 16)
    offset = 14 + len(info) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(header + info + palette + pixels)


def icon_colour(x, y):
    """The program's icon on a unit square: a printer with a sheet coming out and a green light.
    Returns (r, g, b, a)."""
    def box(x0, y0, x1, y1):
        return x0 <= x <= x1 and y0 <= y <= y1

    # Paper feeding out of the top, with lines of text.
    if box(0.27, 0.06, 0.73, 0.46):
        if box(0.27, 0.06, 0.73, 0.09) or box(0.27, 0.06, 0.30, 0.46) or box(0.70, 0.06, 0.73, 0.46):
            return (110, 110, 110, 255)
        if box(0.36, 0.16, 0.64, 0.19) or box(0.36, 0.25, 0.60, 0.28) or box(0.36, 0.34, 0.64, 0.37):
            return (40, 90, 200, 255)
        return (255, 255, 255, 255)
    # Body with rounded corners.
    if box(0.06, 0.40, 0.94, 0.82):
        cx = min(max(x, 0.13), 0.87)
        cy = min(max(y, 0.47), 0.75)
        if math.hypot(x - cx, y - cy) > 0.07:
            return (0, 0, 0, 0)
        if math.hypot(x - cx, y - cy) > 0.045 or y > 0.79 or x < 0.09 or x > 0.91:
            return (50, 50, 60, 255)
        if box(0.74, 0.50, 0.84, 0.58):
            return (30, 200, 60, 255)
        if box(0.22, 0.64, 0.78, 0.70):
            return (45, 45, 55, 255)
        shade = int(200 - 60 * (y - 0.40) / 0.42)
        return (shade, shade, shade + 10, 255)
    # Tray below.
    if box(0.20, 0.82, 0.80, 0.92):
        if y > 0.89 or x < 0.23 or x > 0.77:
            return (50, 50, 60, 255)
        return (150, 150, 160, 255)
    return (0, 0, 0, 0)


def icon_image(size):
    """BITMAPINFOHEADER, 32-bit BGRA pixels and the AND mask, both bottom-up."""
    samples = 4
    pixels = bytearray()
    mask_rows = []
    mask_stride = ((size + 31) // 32) * 4
    for y in range(size - 1, -1, -1):
        mask = bytearray(mask_stride)
        for x in range(size):
            total = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    r, g, b, a = icon_colour((x + (sx + 0.5) / samples) / size, (y + (sy + 0.5) / samples) / size)
                    total[0] += r * a
                    total[1] += g * a
                    total[2] += b * a
                    total[3] += a
            a = total[3] // (samples * samples)
            r, g, b = ((c // total[3]) if total[3] else 0 for c in total[:3])
            pixels += bytes((b, g, r, a))
            if a == 0:
                mask[x // 8] |= 0x80 >> (x % 8)
        mask_rows.append(bytes(mask))
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels), 0, 0, 0, 0)
    return info + bytes(pixels) + b"".join(mask_rows)


def write_icon(path, sizes):
    images = [icon_image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    for size in STATE_SIZES:
        name = "state.bmp" if size == 16 else "state%d.bmp" % size
        write_state_bitmap(os.path.join(RES, name), size)
    # Small and large icons at 96, 120, 144 and 192 DPI.
    write_icon(os.path.join(RES, "Trellum.ico"), [16, 20, 24, 32, 40, 48, 64])
