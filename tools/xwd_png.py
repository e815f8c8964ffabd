#!/usr/bin/env python3
"""Turns a window dump of xwd (a 24- or 32-bit TrueColor or DirectColor ZPixmap, as an X server at depth 24
gives) into an RGB PNG, optionally cut to a box: xwd_png.py DUMP.xwd OUT.png [X Y W H]."""
import struct
import sys
import zlib


class WindowDump:
    def __init__(self, path):
        data = open(path, "rb").read()
        fields = struct.unpack_from(">25I", data, 0)
        header_size, version, pixmap_format = fields[0:3]
        self.width, self.height = fields[4], fields[5]
        byte_order, bits_per_pixel, self.stride, visual_class = fields[7], fields[11], fields[12], fields[13]
        ncolors = fields[19]
        if version != 7 or pixmap_format != 2 or visual_class not in (4, 5) or bits_per_pixel not in (24, 32):
            raise SystemExit(f"{path}: not a TrueColor or DirectColor ZPixmap dump of 24 or 32 bits a pixel")
        self.masks = fields[14:17]
        self.shifts = [(mask & -mask).bit_length() - 1 for mask in self.masks]
        # DirectColor looks each colour's part up in the colour map (12 bytes an entry: pixel, red, green, blue).
        self.tables = [list(range(256)) for _ in range(3)]
        if visual_class == 5:
            for i in range(min(ncolors, 256)):
                _, red, green, blue = struct.unpack_from(">IHHH", data, header_size + 12 * i)
                self.tables[0][i], self.tables[1][i], self.tables[2][i] = red >> 8, green >> 8, blue >> 8
        self.data, self.offset = data, header_size + 12 * ncolors
        self.step, self.order = bits_per_pixel // 8, "little" if byte_order == 0 else "big"

    def pixel(self, x, y):
        at = self.offset + y * self.stride + x * self.step
        value = int.from_bytes(self.data[at:at + self.step], self.order)
        return bytes(self.tables[c][(value & self.masks[c]) >> self.shifts[c]] for c in range(3))

    def rows(self, x, y, w, h):
        return [b"".join(self.pixel(column, row) for column in range(x, x + w)) for row in range(y, y + h)]


def write_png(path, width, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, len(rows), 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                  chunk(b"IEND", b""))


def main():
    if len(sys.argv) not in (3, 7):
        raise SystemExit(__doc__)
    dump = WindowDump(sys.argv[1])
    x, y, w, h = (int(v) for v in sys.argv[3:7]) if len(sys.argv) == 7 else (0, 0, dump.width, dump.height)
    if x < 0 or y < 0 or w <= 0 or h <= 0 or x + w > dump.width or y + h > dump.height:
        raise SystemExit(f"the box {w}x{h} at {x},{y} is outside the {dump.width}x{dump.height} dump")
    write_png(sys.argv[2], w, dump.rows(x, y, w, h))


if __name__ == "__main__":
    main()
