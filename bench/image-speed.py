#!/usr/bin/env python3
"""Times pages that hold one large image, `quillan-cli render --dpi 96` against
`mutool draw -r 96`, as whole processes, and compares their peak memory.

The pages are made here, so the figures need no corpus (kept in --work between runs):

  flate-1mp, flate-16mp, flate-64mp   a colour picture (ImageMagick's plasma) as 8-bit DeviceRGB,
                                      Flate with the PNG Up predictor
  dct-1mp, dct-16mp, dct-64mp         the same pictures as baseline JPEG, quality 85
  indexed-calrgb                      a 4.6 MP picture of 256 colours, Indexed on CalRGB, Flate
  fax-600dpi                          a 600 dpi letter page of text, CCITT Group 4

Each image fills a square page of 612 pt (a letter page for the fax). Each side's time is the
least processor time (user and system) over --runs runs, its memory the least peak resident
size; the ratios are ours / theirs.

usage: bench/image-speed.py [--cli build/bin/quillan-cli] [--runs 3] [--work DIR] [NAME...]
Needs: mutool, ImageMagick's convert.
"""

import argparse
import os
import subprocess
import sys
import zlib

from benchlib import measured_runs, run, stream, write_pdf

SIDES = {"1mp": 1000, "16mp": 4000, "64mp": 8000}


def page(work, name, image, width_pt=612, height_pt=612):
    path = os.path.join(work, name + ".pdf")
    content = b"q %d 0 0 %d 0 0 cm /Im Do Q" % (width_pt, height_pt)
    write_pdf(path, [
        b"<</Type /Catalog /Pages 2 0 R>>",
        b"<</Type /Pages /Kids [3 0 R] /Count 1>>",
        b"<</Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Contents 4 0 R "
        b"/Resources <</XObject <</Im 5 0 R>>>>>>" % (width_pt, height_pt),
        stream(b"", content),
        image,
    ])
    return path


def picture(work, side, extension):
    """A smooth colour picture side × side, made once by ImageMagick."""
    path = os.path.join(work, "picture-%d.%s" % (side, extension))
    if not os.path.exists(path):
        source = os.path.join(work, "picture-%d.ppm" % side)
        if not os.path.exists(source):
            run(["convert", "-size", "%dx%d" % (side // 4, side // 4), "-seed", "7", "plasma:", "-blur", "0x1",
                 "-resize", "%dx%d!" % (side, side), "-depth", "8", source])
        if extension != "ppm":
            run(["convert", source, "-quality", "85", path])
    return path


def ppm_pixels(path):
    with open(path, "rb") as f:
        data = f.read()
    # P6, width, height, maximum, then the pixels after one white-space byte.
    fields, position = [], 0
    while len(fields) < 4:
        while data[position] in b" \t\r\n":
            position += 1
        start = position
        while data[position] not in b" \t\r\n":
            position += 1
        fields.append(data[start:position])
    return int(fields[1]), int(fields[2]), data[position + 1:]


def flate_page(work, name, side):
    width, height, pixels = ppm_pixels(picture(work, side, "ppm"))
    # Up prediction row by row, the differences computed as whole-row integers for speed.
    rows = []
    previous = 0
    row_size = width * 3
    mask = (1 << (8 * row_size)) - 1
    for start in range(0, len(pixels), row_size):
        row = pixels[start:start + row_size]
        value = int.from_bytes(row, "big")
        # Byte-wise subtraction modulo 256 without borrows between bytes.
        high = int.from_bytes(b"\x80" * row_size, "big")
        difference = ((value | high) - (previous & ~high & mask)) ^ ((value ^ ~previous) & high)
        rows.append(b"\x02" + (difference & mask).to_bytes(row_size, "big"))
        previous = value
    data = zlib.compress(b"".join(rows), 6)
    image = stream(b"/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
                   b"/BitsPerComponent 8 /Filter /FlateDecode "
                   b"/DecodeParms <</Predictor 15 /Colors 3 /Columns %d>>" % (width, height, width), data)
    return page(work, name, image)


def dct_page(work, name, side):
    with open(picture(work, side, "jpg"), "rb") as f:
        data = f.read()
    image = stream(b"/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
                   b"/BitsPerComponent 8 /Filter /DCTDecode" % (side, side), data)
    return page(work, name, image)


def indexed_page(work):
    width, height = 2480, 1860
    source = os.path.join(work, "indexed.ppm")
    if not os.path.exists(source):
        run(["convert", "-size", "620x465", "-seed", "11", "plasma:", "-resize", "%dx%d!" % (width, height),
             "-dither", "FloydSteinberg", "-colors", "256", "-depth", "8", source])
    _, _, pixels = ppm_pixels(source)
    palette, indices = {}, bytearray()
    for i in range(0, len(pixels), 3):
        colour = pixels[i:i + 3]
        indices.append(palette.setdefault(colour, len(palette)) & 255)
    lookup = b"".join(sorted(palette, key=palette.get))[:768]
    colour_space = (b"[/Indexed [/CalRGB <</WhitePoint [0.9505 1 1.089] /Gamma [1.8 1.8 1.8] "
                    b"/Matrix [0.4497 0.2446 0.0252 0.3163 0.6720 0.1412 0.1845 0.0833 0.9227]>>] %d <%s>]"
                    % (len(lookup) // 3 - 1, lookup.hex().encode()))
    image = stream(b"/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace %s /BitsPerComponent 8 "
                   b"/Filter /FlateDecode" % (width, height, colour_space), zlib.compress(bytes(indices), 6))
    return page(work, "indexed-calrgb", image, 612, 459)


def fax_page(work, cli):
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import importlib
    codec = importlib.import_module("codec-speed")
    tiff = os.path.join(work, "page.tif")
    if not os.path.exists(tiff):
        tiff = codec.make_text_page(work, cli)
    width, height, g4 = codec.read_tiff_strip(tiff)
    image = stream(b"/Type /XObject /Subtype /Image /Width %d /Height %d /ImageMask false /ColorSpace /DeviceGray "
                   b"/BitsPerComponent 1 /Filter /CCITTFaxDecode "
                   b"/DecodeParms <</K -1 /Columns %d /Rows %d /BlackIs1 false>>" % (width, height, width, height), g4)
    return page(work, "fax-600dpi", image, 612, 792)


def measure(command, runs):
    """The least processor seconds and the least peak resident size (MB) over runs."""
    results = measured_runs(command, runs)
    if any(r.status != 0 for r in results):
        sys.exit("failed: " + " ".join(command))
    return min(r.cpu for r in results), min(r.kilobytes for r in results) / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", default="build/bin/quillan-cli")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--work", default="/tmp/image-speed")
    parser.add_argument("names", nargs="*")
    options = parser.parse_args()
    os.makedirs(options.work, exist_ok=True)
    cli = os.path.abspath(options.cli)

    makers = {}
    for size, side in SIDES.items():
        makers["flate-" + size] = lambda s=side, n="flate-" + size: flate_page(options.work, n, s)
        makers["dct-" + size] = lambda s=side, n="dct-" + size: dct_page(options.work, n, s)
    makers["indexed-calrgb"] = lambda: indexed_page(options.work)
    makers["fax-600dpi"] = lambda: fax_page(options.work, cli)
    names = options.names or list(makers)

    ours_png = os.path.join(options.work, "q.png")
    theirs_png = os.path.join(options.work, "m.png")
    print("%-16s %9s %9s %7s %9s %9s %7s" % ("page", "ours s", "mutool s", "time", "ours MB", "mutool MB", "memory"))
    for name in names:
        path = os.path.join(options.work, name + ".pdf")
        if not os.path.exists(path):
            path = makers[name]()
        run([cli, "render", path, "--dpi", "96", "-o", ours_png])
        ours = measure([cli, "render", path, "--dpi", "96", "-o", ours_png], options.runs)
        theirs = measure(["mutool", "draw", "-q", "-r", "96", "-o", theirs_png, path, "1"], options.runs)
        print("%-16s %9.3f %9.3f %6.2fx %9.1f %9.1f %6.2fx" % (name, ours[0], theirs[0], ours[0] / theirs[0],
                                                               ours[1], theirs[1], ours[1] / theirs[1]), flush=True)


if __name__ == "__main__":
    main()
