#!/usr/bin/env python3
"""Writes app_icon.ico: one 256 x 256, 32-bit image (PNG-compressed, as Windows Vista and later
read it): a violet rounded square with a white "T"."""
import struct
import sys
import zlib

SIZE = 256
RADIUS = 48
TOP, BOTTOM = (0x6C, 0x63, 0xFF), (0x9C, 0x8F, 0xFF)


def inside_rounded_square(x, y):
    cx = min(max(x, RADIUS), SIZE - 1 - RADIUS)
    cy = min(max(y, RADIUS), SIZE - 1 - RADIUS)
    return (x - cx) ** 2 + (y - cy) ** 2 <= RADIUS ** 2


def inside_letter(x, y):
    bar = 56 <= y < 92 and 52 <= x < 204
    stem = 92 <= y < 204 and 110 <= x < 146
    return bar or stem


def pixel(x, y):
    if not inside_rounded_square(x, y):
        return (0, 0, 0, 0)
    if inside_letter(x, y):
        return (255, 255, 255, 255)
    t = y / (SIZE - 1)
    return tuple(round(a + (b - a) * t) for a, b in zip(TOP, BOTTOM)) + (255,)


def png():
    rows = b"".join(b"\0" + bytes(c for x in range(SIZE) for c in pixel(x, y)) for y in range(SIZE))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def main(path):
    image = png()
    # Width and height 0 stand for 256; one plane, 32 bits per pixel.
    entry = struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(image), 6 + 16)
    with open(path, "wb") as out:
        out.write(struct.pack("<HHH", 0, 1, 1) + entry + image)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "app_icon.ico")
