#!/usr/bin/env python3
"""Compares two PNG pictures pixel by pixel (8-bit RGB or RGBA, not interlaced: what our writer makes).

Usage: png_difference.py [--tolerance N] A.png B.png
Prints "same" or the number of differing pixels, the largest channel difference and their bounding box;
exits 0 when no channel differs by more than N (0 unless given), 1 otherwise, 2 when one cannot be read."""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError(f"{path}: only 8-bit RGB or RGBA pictures without interlacing are read")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    # RGB only: an alpha channel is not part of what is seen.
    pixels = [b"".join(row[x * channels:x * channels + 3] for x in range(width)) for row in rows]
    return width, height, pixels


def main():
    args = sys.argv[1:]
    tolerance = 0
    if args[:1] == ["--tolerance"]:
        tolerance, args = int(args[1]), args[2:]
    try:
        wa, ha, a = read_png(args[0])
        wb, hb, b = read_png(args[1])
    except (OSError, ValueError, zlib.error, TypeError) as error:
        print(error)
        return 2
    if (wa, ha) != (wb, hb):
        print(f"sizes differ: {wa}x{ha} and {wb}x{hb}")
        return 1
    count, largest, box = 0, 0, None
    for y in range(ha):
        if a[y] == b[y]:
            continue
        for x in range(wa):
            pa, pb = a[y][x * 3:x * 3 + 3], b[y][x * 3:x * 3 + 3]
            if pa != pb:
                count += 1
                largest = max(largest, *(abs(i - j) for i, j in zip(pa, pb)))
                box = (min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)) if box else (x, y, x, y)
    if count == 0:
        print("same")
        return 0
    print(f"{count} pixels differ, by up to {largest}, within {box}")
    return 0 if largest <= tolerance else 1


if __name__ == "__main__":
    sys.exit(main())
