#!/usr/bin/env python3
"""Times the engine's image codecs against the reference decoders on the same inputs.

Each input is made here from a picture drawn for the purpose, so the figures need no corpus:

  jpx-lossy     a 4000 x 3000 colour picture, OpenJPEG's opj_compress -I -r 20   vs opj_decompress
  jpx-lossless  the same picture, reversible                                      vs opj_decompress
  ccitt-g4      a 600 dpi letter page of text, Group 4 by ImageMagick             vs tiffcp -c none
  jbig2-mmr     the same page as a JBIG2 generic region coded with MMR            vs jbig2dec -e

Both sides run as whole processes that read the file and write the decoded pixels; the figure
is the median of several runs and the ratio ours / theirs.

usage: bench/codec-speed.py [--bin build/bin] [--runs 5] [--keep DIR]
Needs: opj_compress, opj_decompress, jbig2dec, tiffcp, ImageMagick's convert, python3-pil.
"""

import argparse
import os
import shutil
import struct
import sys
import tempfile

from benchlib import median_seconds, run, stream, write_pdf

WORDS = ("the quick brown fox jumps over a lazy dog while seven wizards quietly judge boxing matches "
         "and vexing jokes amuse the pale crowd of readers who print every page twice").split()


def make_picture(work):
    path = os.path.join(work, "picture.ppm")
    run(["convert", "-size", "4000x3000", "-seed", "7", "plasma:", "-blur", "0x2", path])
    return path


def make_text_page(work, cli):
    """A bilevel 600 dpi letter page of text as a one-strip Group 4 TIFF, drawn by quillan-cli
    from a page of Helvetica lines."""
    lines = []
    for row in range(64):
        words = [WORDS[(row * 11 + i * 7) % len(WORDS)] for i in range(14)]
        lines.append(f"BT /F1 10 Tf 54 {740 - row * 11} Td ({' '.join(words)}) Tj ET")
    content = "\n".join(lines).encode()
    objects = [
        b"<</Type /Catalog /Pages 2 0 R>>",
        b"<</Type /Pages /Kids [3 0 R] /Count 1>>",
        b"<</Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        b"/Resources <</Font <</F1 <</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>>>>>>>",
        stream(b"", content),
    ]
    write_pdf(os.path.join(work, "page.pdf"), objects)
    png = os.path.join(work, "page.png")
    run([cli, "render", os.path.join(work, "page.pdf"), "--dpi", "600", "-o", png])
    page = os.path.join(work, "page.tif")
    run(["convert", png, "-threshold", "50%", "-type", "bilevel", "-define", "tiff:rows-per-strip=100000",
         "-compress", "Group4", page])
    return page


def read_tiff_strip(path):
    """The single strip of a little- or big-endian TIFF, with the image's width and height."""
    with open(path, "rb") as f:
        data = f.read()
    order = "<" if data[:2] == b"II" else ">"
    (offset,) = struct.unpack(order + "I", data[4:8])
    (count,) = struct.unpack(order + "H", data[offset:offset + 2])
    tags = {}
    for i in range(count):
        entry = data[offset + 2 + 12 * i: offset + 14 + 12 * i]
        tag, kind, n = struct.unpack(order + "HHI", entry[:8])
        value = struct.unpack(order + ("H" if kind == 3 else "I"), entry[8:10] if kind == 3 else entry[8:12])[0]
        tags[tag] = (n, value)
    width, height = tags[256][1], tags[257][1]
    strip_offset, strip_bytes = tags[273][1], tags[279][1]
    if tags[273][0] != 1:
        sys.exit("the fax page must be one strip")
    return width, height, data[strip_offset:strip_offset + strip_bytes]


def jbig2_mmr_page(width, height, g4):
    """An embedded JBIG2 stream: page information, one immediate lossless generic region coded
    with MMR (the Group 4 data as it stands) and end of page."""

    def segment(number, kind, page, body):
        # Header: number, flags (type, 4-byte page association off), referred-to count 0,
        # page association (1 byte), data length.
        return struct.pack(">IBBBI", number, kind, 0, page, len(body)) + body

    page_info = struct.pack(">IIIIBH", width, height, 0, 0, 0, 0)
    region_info = struct.pack(">IIIIB", width, height, 0, 0, 0)
    generic = region_info + bytes([0x01])  # MMR = 1, template 0, no TPGDON
    # MMR data of a known height ends without an end-of-block; the length says where.
    return (segment(0, 48, 1, page_info) + segment(1, 38, 1, generic + g4) + segment(2, 49, 1, b""))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", default="build/bin")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--keep", help="make the inputs in this folder and keep them")
    args = parser.parse_args()
    decode = os.path.abspath(os.path.join(args.bin, "quillan-decode"))
    for tool in ("opj_compress", "opj_decompress", "jbig2dec", "tiffcp", "convert"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing")
    work = args.keep or tempfile.mkdtemp(prefix="codec-speed-")
    os.makedirs(work, exist_ok=True)
    out = lambda name: os.path.join(work, name)

    picture = make_picture(work)
    run(["opj_compress", "-i", picture, "-o", out("lossy.jp2"), "-I", "-r", "20"])
    run(["opj_compress", "-i", picture, "-o", out("lossless.jp2")])
    fax = make_text_page(work, os.path.abspath(os.path.join(args.bin, "quillan-cli")))
    width, height, g4 = read_tiff_strip(fax)
    with open(out("page.g4"), "wb") as f:
        f.write(g4)
    with open(out("page.jb2"), "wb") as f:
        f.write(jbig2_mmr_page(width, height, g4))
    with open(out("empty.jb2"), "wb") as f:
        pass

    cases = [
        ("jpx-lossy", [decode, "jpx", out("lossy.jp2"), "-o", out("ours.ppm")],
         ["opj_decompress", "-i", out("lossy.jp2"), "-o", out("theirs.ppm")]),
        ("jpx-lossless", [decode, "jpx", out("lossless.jp2"), "-o", out("ours.ppm")],
         ["opj_decompress", "-i", out("lossless.jp2"), "-o", out("theirs.ppm")]),
        ("ccitt-g4", [decode, "ccitt", out("page.g4"), "--columns", str(width), "--rows", str(height), "--k", "-1",
                      "-o", out("ours.pbm")],
         ["tiffcp", "-c", "none", fax, out("theirs.tif")]),
        ("jbig2-mmr", [decode, "jbig2", out("page.jb2"), "-o", out("ours.pbm")],
         ["jbig2dec", "-e", "-t", "pbm", "-o", out("theirs.pbm"), out("empty.jb2"), out("page.jb2")]),
    ]
    print(f"{'input':14} {'ours s':>8} {'theirs s':>9} {'ratio':>6}")
    for name, ours, theirs in cases:
        a = median_seconds(ours, args.runs)
        b = median_seconds(theirs, args.runs)
        print(f"{name:14} {a:8.3f} {b:9.3f} {a / b:6.2f}")
    if not args.keep:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
