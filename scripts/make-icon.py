#!/usr/bin/env python3
"""Draws the application icon (res/VRNCreator.ico): 32x32 and 16x16, 32-bit.

A teal tile with a white correction curve over four ink bars (cyan, magenta,
yellow, black): a printer's correction values. Run again after changing the design.
"""
import struct
import sys

TEAL = (0x0E, 0x8A, 0x8A, 255)
DARK = (0x01, 0x4D, 0x4D, 255)
WHITE = (255, 255, 255, 255)
INKS = [(0, 174, 239, 255), (236, 0, 140, 255), (255, 221, 0, 255), (35, 31, 32, 255)]
CLEAR = (0, 0, 0, 0)


def draw(n):
    px = [[CLEAR] * n for _ in range(n)]
    r = max(2, n // 8)  # corner radius
    for y in range(n):
        for x in range(n):
            cx = min(x, n - 1 - x)
            cy = min(y, n - 1 - y)
            if cx < r and cy < r and (r - cx - 0.5) ** 2 + (r - cy - 0.5) ** 2 > r * r:
                continue
            edge = x == 0 or y == 0 or x == n - 1 or y == n - 1
            px[y][x] = DARK if edge else TEAL
    # four ink bars along the bottom
    bar_top, bar_bottom = n * 5 // 8, n - 1 - max(1, n // 8)
    width = (n - 2 * max(2, n // 8)) // 4
    left = (n - 4 * width) // 2
    for i, ink in enumerate(INKS):
        for y in range(bar_top, bar_bottom):
            for x in range(left + i * width, left + (i + 1) * width - (1 if n > 16 else 0)):
                px[y][x] = ink
    # a white wave above them: the correction curve
    import math
    thick = 2 if n > 16 else 1
    for x in range(2, n - 2):
        yc = n * 0.32 + math.sin((x / n) * 2 * math.pi) * n * 0.14
        for t in range(thick):
            y = int(round(yc)) + t
            if 1 <= y < bar_top - 1:
                px[y][x] = WHITE
    return px


def bmp_entry(n):
    px = draw(n)
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = bytearray()
    for y in reversed(range(n)):
        for (r, g, b, a) in px[y]:
            xor += bytes((b, g, r, a))
    row = ((n + 31) // 32) * 4
    andmask = bytearray()
    for y in reversed(range(n)):
        bits = bytearray(row)
        for x in range(n):
            if px[y][x][3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        andmask += bits
    return header + bytes(xor) + bytes(andmask)


def main(path):
    sizes = [32, 16]
    images = [bmp_entry(n) for n in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for n, img in zip(sizes, images):
        out += struct.pack("<BBBBHHII", n, n, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    for img in images:
        out += img
    open(path, "wb").write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "res/VRNCreator.ico")
