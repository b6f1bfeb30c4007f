#!/usr/bin/env python3
"""Draws the home-screen icons of the web build: a ragdoll fighter with a baton on the game's
dark backdrop, anti-aliased from shapes (no image files), written as PNG with the standard
library only.

    make_icons.py OUT_DIR     writes icon-192.png, icon-512.png, icon-maskable-192.png,
                              icon-maskable-512.png and apple-touch-icon-180.png
"""
import math
import multiprocessing
import os
import struct
import sys
import zlib

BACKGROUND = (22, 24, 31)
GROUND = (62, 52, 46)
SKIN = (232, 170, 130)
SHIRT = (46, 110, 222)
TROUSERS = (50, 60, 110)
BATON = (233, 185, 73)


def capsule(px, py, ax, ay, bx, by, r):
    """Signed distance from a point to a capsule from a to b of radius r."""
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy or 1)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) - r


# The figure in a unit square, y down: (shape, colour), painted in order.
FIGURE = [
    (lambda x, y: 0.80 - y, GROUND),                                   # the ground
    (lambda x, y: capsule(x, y, 0.46, 0.56, 0.38, 0.78, 0.045), TROUSERS),  # legs
    (lambda x, y: capsule(x, y, 0.52, 0.56, 0.62, 0.78, 0.045), TROUSERS),
    (lambda x, y: capsule(x, y, 0.49, 0.33, 0.49, 0.55, 0.075), SHIRT),     # torso
    (lambda x, y: capsule(x, y, 0.46, 0.36, 0.30, 0.48, 0.035), SKIN),      # arms
    (lambda x, y: capsule(x, y, 0.53, 0.36, 0.68, 0.27, 0.035), SKIN),
    (lambda x, y: capsule(x, y, 0.70, 0.28, 0.80, 0.08, 0.028), BATON),     # the baton
    (lambda x, y: math.hypot(x - 0.50, y - 0.21) - 0.085, SKIN),            # head
]


def render_row(args):
    """One RGBA row, 3x3 samples per pixel; `inset` shrinks the figure towards the centre."""
    size, inset, j = args
    samples = 3
    row = bytearray()
    for i in range(size):
        acc = [0.0, 0.0, 0.0]
        for sj in range(samples):
            for si in range(samples):
                x = (i + (si + 0.5) / samples) / size
                y = (j + (sj + 0.5) / samples) / size
                fx = 0.5 + (x - 0.5) / inset
                fy = 0.5 + (y - 0.5) / inset
                colour = BACKGROUND
                for shape, c in FIGURE:
                    if shape(fx, fy) <= 0:
                        colour = c
                for k in range(3):
                    acc[k] += colour[k]
        n = samples * samples
        row += bytes(int(a / n + 0.5) for a in acc) + b"\xff"
    return bytes(row)


def render(size, inset):
    """RGBA rows; maskable icons use a smaller `inset`, since launchers crop their edges."""
    with multiprocessing.Pool(min(6, os.cpu_count() or 1)) as pool:
        return pool.map(render_row, [(size, inset, j) for j in range(size)])


def write_png(path, size, rows):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(png)
    os.replace(tmp, path)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_icons.py OUT_DIR")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    # Maskable icons keep the figure inside the central 80 % circle launchers may crop to; iOS
    # rounds the corners of its home-screen icon, so that one is inset a little.
    for name, size, inset in (("icon-192.png", 192, 1.0), ("icon-512.png", 512, 1.0),
                              ("icon-maskable-192.png", 192, 0.72), ("icon-maskable-512.png", 512, 0.72),
                              ("apple-touch-icon-180.png", 180, 0.9)):
        write_png(os.path.join(out, name), size, render(size, inset))


if __name__ == "__main__":
    main()
