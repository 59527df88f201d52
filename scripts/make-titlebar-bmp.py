#!/usr/bin/env python3
"""Writes res/TitleBar.bmp: the title bar's gradient, 796 x 38 pixels, 24 bits per
pixel, uncompressed, 3780 pixels per metre, one colour per row (top row first)."""
import struct
import sys
from pathlib import Path

WIDTH = 796
ROWS = [  # red-green-blue, top row to bottom row
    0x60DCDC, 0x5EDADA, 0x5CD8D8, 0x59D5D5, 0x57D3D3, 0x54D0D0, 0x51CDCD, 0x4FCBCB,
    0x4CC8C8, 0x49C5C5, 0x46C2C2, 0x42BEBE, 0x3FBBBB, 0x3CB8B8, 0x39B5B5, 0x35B1B1,
    0x32AEAE, 0x2FABAB, 0x2BA7A7, 0x28A4A4, 0x24A0A0, 0x219D9D, 0x1E9A9A, 0x1B9797,
    0x179393, 0x149090, 0x118D8D, 0x0E8A8A, 0x0C8888, 0x098585, 0x068282, 0x048080,
    0x017D7D, 0x007A7A, 0x007777, 0x007474, 0x007272, 0x014D4D,
]
PIXELS_PER_METRE = 3780


def bitmap() -> bytes:
    height = len(ROWS)
    stride = (WIDTH * 3 + 3) & ~3
    pixels = bytearray()
    for rgb in reversed(ROWS):  # a bottom-up DIB stores the bottom row first
        blue_green_red = bytes([rgb & 0xFF, (rgb >> 8) & 0xFF, rgb >> 16])
        pixels += blue_green_red * WIDTH + b"\0" * (stride - WIDTH * 3)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, height, 1, 24, 0, len(pixels),
                       PIXELS_PER_METRE, PIXELS_PER_METRE, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return header + info + bytes(pixels)


if __name__ == "__main__":
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "res" / "TitleBar.bmp"
    out.write_bytes(bitmap())
    print(f"wrote {out}")
