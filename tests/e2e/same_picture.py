#!/usr/bin/env python3
"""Compares F12's screenshot (a 32-bit BMP) with a picture of vellum_capture (PNG) pixel by pixel, colour by
colour. Usage: same_picture.py SHOT.bmp CAPTURE.png
Prints "same" or how many pixels differ, by how much at most and where; exits 0 when the same, 1 if not."""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "windows"))
from png_difference import read_png  # noqa: E402


def read_bmp(path):
    data = open(path, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if data[:2] != b"BM" or bits != 32:
        raise SystemExit(f"{path}: not a 32-bit BMP")
    rows = []
    for y in range(abs(height)):
        row = height - 1 - y if height > 0 else y
        line = data[offset + row * width * 4:offset + (row + 1) * width * 4]
        rows.append(b"".join(bytes((line[x + 2], line[x + 1], line[x])) for x in range(0, width * 4, 4)))
    return width, abs(height), rows


def main():
    a, b = read_bmp(sys.argv[1]), read_png(sys.argv[2])
    if a[:2] != b[:2]:
        print(f"sizes differ: {a[0]}x{a[1]} and {b[0]}x{b[1]}")
        return 1
    count, largest, box = 0, 0, None
    for y, (one, other) in enumerate(zip(a[2], b[2])):
        if one == other:
            continue
        for i in range(len(one)):
            if one[i] != other[i]:
                x = i // 3
                largest = max(largest, abs(one[i] - other[i]))
                box = (x, y, x, y) if box is None else (min(box[0], x), min(box[1], y), max(box[2], x), y)
                if i % 3 == 0 or one[i - i % 3:i] == other[i - i % 3:i]:
                    count += 1
    if count == 0:
        print("same")
        return 0
    print(f"{count} pixels differ, by up to {largest} levels, within {box}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
