#!/usr/bin/env python3
"""Draws the program's logo as PNG files (no libraries beyond the standard library).

The mark: a dark blue disc (#003c74) on the window face colour (#ece9d8) carrying a white
"L" (the guiding line) and a small white diamond (the core) in its corner.
Usage: make_logo.py OUT_DIR                 the two logos the program loads
       make_logo.py --icons ICON_DIR       the desktop icon in the hicolor sizes and as SVG
Desktop icons leave the corners outside the disc transparent, as icon themes expect.
"""
import struct
import sys
import zlib
from pathlib import Path

FACE = (0xEC, 0xE9, 0xD8, 255)
BLUE = (0x00, 0x3C, 0x74, 255)
WHITE = (0xFF, 0xFF, 0xFF, 255)
CLEAR = (0xEC, 0xE9, 0xD8, 0)

ICON_NAME = "example.leitkern.Leitkern"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def inside(x, y, background=FACE):
    """Colour of the point (x, y) in the unit square."""
    dx, dy = x - 0.5, y - 0.5
    if dx * dx + dy * dy > 0.46 * 0.46:
        return background
    # The L: a vertical bar and a foot.
    if 0.32 <= x <= 0.44 and 0.24 <= y <= 0.74:
        return WHITE
    if 0.32 <= x <= 0.70 and 0.62 <= y <= 0.74:
        return WHITE
    # The diamond above the foot's end.
    if abs(x - 0.64) + abs(y - 0.40) <= 0.11:
        return WHITE
    return BLUE


def render(size, samples=4, background=FACE):
    rows = []
    for py in range(size):
        row = bytearray([0])  # filter type: none
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    c = inside((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size,
                               background)
                    for i in range(4):
                        acc[i] += c[i]
            row += bytes(round(v / (samples * samples)) for v in acc)
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, background=FACE):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(render(size, background=background), 9))
            + chunk(b"IEND", b""))


SVG = """<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 1 1">
  <circle cx="0.5" cy="0.5" r="0.46" fill="#003c74"/>
  <rect x="0.32" y="0.24" width="0.12" height="0.50" fill="#ffffff"/>
  <rect x="0.32" y="0.62" width="0.38" height="0.12" fill="#ffffff"/>
  <polygon points="0.64,0.29 0.75,0.40 0.64,0.51 0.53,0.40" fill="#ffffff"/>
</svg>
"""


def icons(out):
    for size in ICON_SIZES:
        folder = out / f"{size}x{size}" / "apps"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / f"{ICON_NAME}.png").write_bytes(png(size, background=CLEAR))
    folder = out / "scalable" / "apps"
    folder.mkdir(parents=True, exist_ok=True)
    (folder / f"{ICON_NAME}.svg").write_text(SVG, encoding="utf-8")


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--icons":
        icons(Path(sys.argv[2]))
        return
    out = Path(sys.argv[1] if len(sys.argv) > 1 else "assets")
    out.mkdir(parents=True, exist_ok=True)
    (out / "zuded-evozorora-logo.png").write_bytes(png(128))
    (out / "zuded-evozorora-logo-64.png").write_bytes(png(64))


if __name__ == "__main__":
    main()
