#!/usr/bin/env python3
"""Times pages with embedded fonts: quillan-cli render against mutool draw, side by side.

The pages are made here (in --work, removed afterwards unless --keep), their fonts written by
the small TrueType and CFF writers below:

  large-truetype  one Type 0 font over a CIDFontType2 program of --glyphs glyphs (8.6 MB at
                  the default), 2,000 of its glyphs shown
  large-cff       one Type 1 font over a Type1C (bare CFF) program of --glyphs glyphs (4.2 MB),
                  every code from 32 to 255 shown
  small-fonts     --fonts simple TrueType fonts, each with its own small program of 8 glyphs,
                  each showing one short word

Every program is Flate-compressed, as embedded fonts are.

For each page the figures are the least processor time (user and system) over --runs runs and
the largest resident size, as GNU time reports them, of each side; the ratios are ours /
theirs.

usage: bench/font-speed.py [--cli build/bin/quillan-cli] [--dpi 72] [--runs 3]
                           [--glyphs 60000] [--fonts 10000] [--work DIR] [--keep]
"""

import argparse
import os
import random
import shutil
import struct
import sys
import tempfile
import zlib

from benchlib import measured_runs, stream, write_pdf

A4 = b"[0 0 595 842]"


# --- sfnt -------------------------------------------------------------------------------------

def sfnt(tables, version=b"\x00\x01\x00\x00"):
    """An sfnt file of the tables (tag -> bytes), in tag order, checksums filled in."""
    tags = sorted(tables)
    count = len(tags)
    power = 1 << (count.bit_length() - 1)
    header = version + struct.pack(">HHHH", count, power * 16, power.bit_length() - 1, count * 16 - power * 16)
    offset = 12 + 16 * count
    directory = b""
    body = b""
    for tag in tags:
        data = tables[tag]
        padded = data + b"\0" * (-len(data) % 4)
        checksum = sum(struct.unpack(">%dI" % (len(padded) // 4), padded)) & 0xFFFFFFFF
        directory += tag.encode() + struct.pack(">III", checksum, offset + len(body), len(data))
        body += padded
    return header + directory + body


def format4(pairs):
    """A cmap format 4 subtable (platform 3, encoding 1) mapping each code to its glyph, one
    segment per code."""
    segments = sorted(pairs) + [(0xFFFF, 0)]
    count = len(segments)
    power = 1 << (count.bit_length() - 1)
    ends = b"".join(struct.pack(">H", code) for code, _ in segments)
    deltas = b"".join(struct.pack(">h", ((glyph - code + 0x8000) % 0x10000) - 0x8000) if code != 0xFFFF
                      else struct.pack(">h", 1) for code, glyph in segments)
    body = (struct.pack(">HHHH", count * 2, power * 2, power.bit_length() - 1, count * 2 - power * 2) + ends + b"\0\0"
            + ends + deltas + b"\0\0" * count)
    subtable = struct.pack(">HHH", 4, 6 + len(body), 0) + body
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + subtable


def truetype(glyph_count, points_per_glyph, seed, codes=range(32, 127)):
    """A TrueType program of glyph_count glyphs, each one closed contour of points_per_glyph
    on-curve points scattered by the seed; codes map to glyphs 1, 2, ..."""
    rng = random.Random(seed)
    glyphs = [b""]
    for _ in range(1, glyph_count):
        xs = [rng.randrange(50, 950) for _ in range(points_per_glyph)]
        ys = [rng.randrange(0, 700) for _ in range(points_per_glyph)]
        header = struct.pack(">hhhhh", 1, min(xs), min(ys), max(xs), max(ys))
        header += struct.pack(">HH", points_per_glyph - 1, 0)
        flags = b"\x01" * points_per_glyph
        coordinates = b""
        for values in (xs, ys):
            last = 0
            for value in values:
                coordinates += struct.pack(">h", value - last)
                last = value
        glyph = header + flags + coordinates
        glyphs.append(glyph + b"\0" * (-len(glyph) % 4))
    offsets = [0]
    for glyph in glyphs:
        offsets.append(offsets[-1] + len(glyph))
    tables = {
        "head": struct.pack(">IIIIHHqqhhhhHHhhh", 0x10000, 0x10000, 0, 0x5F0F3CF5, 3, 1000, 0, 0,
                            0, -200, 1000, 800, 0, 8, 2, 1, 0),
        "hhea": struct.pack(">Ihhh H hhh hhh 4h hH", 0x10000, 800, -200, 0, 1000, 0, 0, 1000, 1, 0, 0,
                            0, 0, 0, 0, 0, glyph_count),
        "maxp": struct.pack(">IH13H", 0x10000, glyph_count, points_per_glyph, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0),
        "hmtx": struct.pack(">%dH" % (2 * glyph_count), *([1000, 0] * glyph_count)),
        "loca": struct.pack(">%dI" % len(offsets), *offsets),
        "glyf": b"".join(glyphs),
        "cmap": format4([(code, i + 1) for i, code in enumerate(codes) if i + 1 < glyph_count]),
        "post": struct.pack(">IIhhIIIII", 0x30000, 0, -100, 50, 0, 0, 0, 0, 0),
    }
    return sfnt(tables)


# --- CFF --------------------------------------------------------------------------------------

def cff_int(value):
    if -107 <= value <= 107:
        return bytes([value + 139])
    if 108 <= value <= 1131:
        value -= 108
        return bytes([(value >> 8) + 247, value & 0xFF])
    if -1131 <= value <= -108:
        value = -value - 108
        return bytes([(value >> 8) + 251, value & 0xFF])
    return b"\x1c" + struct.pack(">h", value)


def cff_dict_int(value):
    return b"\x1d" + struct.pack(">i", value)


def cff_index(objects):
    if not objects:
        return b"\0\0"
    offsets = [1]
    for data in objects:
        offsets.append(offsets[-1] + len(data))
    return struct.pack(">HB", len(objects), 4) + b"".join(struct.pack(">I", o) for o in offsets) + b"".join(objects)


def cff(glyph_count, segments_per_glyph, seed):
    """A name-keyed CFF program of glyph_count glyphs named g1, g2, ..., each one closed
    polygon of segments_per_glyph lines scattered by the seed."""
    rng = random.Random(seed)
    charstrings = [cff_int(500) + b"\x0e"]
    for _ in range(1, glyph_count):
        data = cff_int(500) + cff_int(rng.randrange(50, 400)) + cff_int(rng.randrange(0, 300)) + b"\x15"
        args = b""
        for _ in range(segments_per_glyph):
            args += cff_int(rng.randrange(-60, 61)) + cff_int(rng.randrange(-60, 61))
        charstrings.append(data + args + b"\x05\x0e")
    names = [b"g%d" % i for i in range(1, glyph_count)]
    strings = cff_index(names)
    charset = b"\x02" + struct.pack(">HH", 391, glyph_count - 2)
    private = cff_int(0) + b"\x14"

    def top(charset_offset, charstrings_offset, private_offset):
        return (cff_int(0) + cff_int(-200) + cff_int(1000) + cff_int(800) + b"\x05"
                + cff_dict_int(charset_offset) + b"\x0f" + cff_dict_int(charstrings_offset) + b"\x11"
                + cff_int(len(private)) + cff_dict_int(private_offset) + b"\x12")

    header = b"\x01\x00\x04\x04"
    name = cff_index([b"BenchCFF"])
    top_length = len(cff_index([top(0, 0, 0)]))
    start = len(header) + len(name) + top_length + len(strings) + len(cff_index([]))
    charset_offset = start
    charstrings_offset = charset_offset + len(charset)
    charstrings_index = cff_index(charstrings)
    private_offset = charstrings_offset + len(charstrings_index)
    return (header + name + cff_index([top(charset_offset, charstrings_offset, private_offset)]) + strings
            + cff_index([]) + charset + charstrings_index + private)


# --- pages ------------------------------------------------------------------------------------

def page(content, resources):
    return [
        b"<</Type /Catalog /Pages 2 0 R>>",
        b"<</Type /Pages /Kids [3 0 R] /Count 1>>",
        b"<</Type /Page /Parent 2 0 R /MediaBox " + A4 + b" /Contents 4 0 R /Resources " + resources + b">>",
        stream(b"", content),
    ]


def descriptor(name, file_key, file_ref):
    return (b"<</Type /FontDescriptor /FontName /%s /Flags 32 /FontBBox [0 -200 1000 800] /ItalicAngle 0 "
            b"/Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 /%s %d 0 R>>" % (name, file_key, file_ref))


def make_large_truetype(path, glyph_count):
    program = truetype(glyph_count, 24, 1)
    rng = random.Random(2)
    lines = []
    for row in range(50):
        glyphs = b"".join(b"%04X" % rng.randrange(1, glyph_count) for _ in range(40))
        lines.append(b"BT /F1 14 Tf 20 %d Td <%s> Tj ET" % (820 - row * 16, glyphs))
    objects = page(b"\n".join(lines), b"<</Font <</F1 5 0 R>>>>") + [
        b"<</Type /Font /Subtype /Type0 /BaseFont /BenchTrueType /Encoding /Identity-H /DescendantFonts [6 0 R]>>",
        b"<</Type /Font /Subtype /CIDFontType2 /BaseFont /BenchTrueType /CIDSystemInfo "
        b"<</Registry (Adobe) /Ordering (Identity) /Supplement 0>> /FontDescriptor 7 0 R /DW 500 "
        b"/CIDToGIDMap /Identity>>",
        descriptor(b"BenchTrueType", b"FontFile2", 8),
        stream(b"/Length1 %d /Filter /FlateDecode" % len(program), zlib.compress(program)),
    ]
    write_pdf(path, objects)
    return len(program)


def make_large_cff(path, glyph_count):
    program = cff(glyph_count, 24, 3)
    differences = b" ".join(b"/g%d" % (code - 31 + (code * 97) % max(1, glyph_count - 300)) for code in range(32, 256))
    text = b"".join(b"%02X" % code for code in range(32, 256))
    lines = [b"BT /F1 10 Tf 10 %d Td <%s> Tj ET" % (820 - row * 14, text[(row % 4) * 112:] + text[:(row % 4) * 112])
             for row in range(58)]
    objects = page(b"\n".join(lines), b"<</Font <</F1 5 0 R>>>>") + [
        b"<</Type /Font /Subtype /Type1 /BaseFont /BenchCFF /FirstChar 32 /LastChar 255 /Widths [%s] "
        b"/Encoding <</Type /Encoding /Differences [32 %s]>> /FontDescriptor 6 0 R>>"
        % (b" ".join([b"500"] * 224), differences),
        descriptor(b"BenchCFF", b"FontFile3", 7),
        stream(b"/Subtype /Type1C /Filter /FlateDecode", zlib.compress(program)),
    ]
    write_pdf(path, objects)
    return len(program)


def make_small_fonts(path, count):
    first = 5
    content = []
    names = []
    objects = []
    for i in range(count):
        font, desc, program_ref = first + 3 * i, first + 3 * i + 1, first + 3 * i + 2
        x, y = 10 + (i % 50) * 11.6, 832 - (i // 50) * 4.1
        content.append(b"BT /F%d 4 Tf %.1f %.1f Td (ABCDEFG) Tj ET" % (i, x, y))
        names.append(b"/F%d %d 0 R" % (i, font))
        program = truetype(8, 6, 100 + i, codes=range(65, 72))
        objects.append(b"<</Type /Font /Subtype /TrueType /BaseFont /Small%d /FirstChar 65 /LastChar 71 "
                       b"/Widths [600 600 600 600 600 600 600] /FontDescriptor %d 0 R>>" % (i, desc))
        objects.append(descriptor(b"Small%d" % i, b"FontFile2", program_ref))
        objects.append(stream(b"/Length1 %d /Filter /FlateDecode" % len(program), zlib.compress(program)))
    write_pdf(path, page(b"\n".join(content), b"<</Font <<" + b" ".join(names) + b">>>>") + objects)


# --- measuring --------------------------------------------------------------------------------

def measure(command, runs):
    """(least processor seconds, largest resident kilobytes, exit status) over runs."""
    results = measured_runs(command, runs)
    return min(r.cpu for r in results), max(r.kilobytes for r in results), results[-1].status


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", default="build/bin/quillan-cli")
    parser.add_argument("--dpi", default="72")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--glyphs", type=int, default=60000)
    parser.add_argument("--fonts", type=int, default=10000)
    parser.add_argument("--work")
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    if not shutil.which("mutool"):
        sys.exit("mutool is missing")
    work = args.work or tempfile.mkdtemp(prefix="font-speed-")
    os.makedirs(work, exist_ok=True)
    cases = []
    path = os.path.join(work, "large-truetype.pdf")
    size = make_large_truetype(path, args.glyphs)
    cases.append(("large-truetype (%.1f MB)" % (size / 1e6), path))
    path = os.path.join(work, "large-cff.pdf")
    size = make_large_cff(path, args.glyphs)
    cases.append(("large-cff (%.1f MB)" % (size / 1e6), path))
    path = os.path.join(work, "small-fonts.pdf")
    make_small_fonts(path, args.fonts)
    cases.append(("small-fonts (%d)" % args.fonts, path))

    ours_png, theirs_png = os.path.join(work, "ours.png"), os.path.join(work, "theirs.png")
    print(f"{'page':28} {'ours s':>7} {'mutool s':>8} {'time':>5}   {'ours MB':>7} {'mutool MB':>9} {'memory':>6}"
          f"   ({os.path.basename(args.cli)}, {args.dpi} dpi, least of {args.runs} runs)")
    for name, path in cases:
        ours, ours_kb, status = measure([args.cli, "render", path, "--page", "1", "--dpi", args.dpi, "-o", ours_png],
                                        args.runs)
        theirs, theirs_kb, _ = measure(["mutool", "draw", "-q", "-r", args.dpi, "-o", theirs_png, path, "1"], args.runs)
        note = "" if status == 0 else f"   (quillan-cli exit {status})"
        print(f"{name:28} {ours:7.3f} {theirs:8.3f} {ours / theirs:5.2f}   {ours_kb / 1024:7.1f} "
              f"{theirs_kb / 1024:9.1f} {ours_kb / theirs_kb:6.2f}{note}", flush=True)
    if not args.keep and not args.work:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
