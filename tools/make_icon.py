#!/usr/bin/env python3
"""Draws the game's icon from its own screen: a ">" prompt in light grey and
the sun glyph in yellow, rising over a green horizon, on black. The 16x16
picture (two 8x16 character cells of the built-in font, in the game's
palette) is scaled by whole numbers to 48, 128 and 256 pixels and written as
PNG files to app/icons/.

Usage: tools/make_icon.py
"""
import pathlib
import re
import struct
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
PALETTE = {0: (0, 0, 0), 2: (0, 170, 0), 7: (170, 170, 170), 14: (255, 255, 85)}
SIZES = (48, 128, 256)


def read_font() -> list[list[int]]:
    source = (ROOT / "console" / "vga_font.cpp").read_text()
    rows = re.findall(r"\{(0x[0-9A-F]{2}(?:, 0x[0-9A-F]{2}){15})\}", source)
    return [[int(b, 16) for b in row.split(", ")] for row in rows]


def picture(font: list[list[int]]) -> list[list[int]]:
    """16x16 palette indices: the cells '>' and the sun (15), horizon below."""
    cells = [(ord(">"), 7), (15, 14)]
    image = [[0] * 16 for _ in range(16)]
    for cell, (code, colour) in enumerate(cells):
        for y in range(16):
            for x in range(8):
                if font[code][y] & (0x80 >> x):
                    image[y][cell * 8 + x] = colour
    for y in (14, 15):
        image[y] = [2] * 16
    return image


def png(image: list[list[int]], scale: int) -> bytes:
    raw = bytearray()
    for row in image:
        line = bytearray([0])
        for index in row:
            line += bytes(PALETTE[index]) * scale
        raw += bytes(line) * scale
    size = len(image) * scale

    def chunk(kind: bytes, data: bytes) -> bytes:
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def main() -> None:
    image = picture(read_font())
    out = ROOT / "app" / "icons"
    out.mkdir(parents=True, exist_ok=True)
    for size in SIZES:
        path = out / f"{size}x{size}.png"
        path.write_bytes(png(image, size // 16))
        print(f"wrote {path}")


if __name__ == "__main__":
    main()
