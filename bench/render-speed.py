#!/usr/bin/env python3
"""Times `quillan-cli render` against `mutool draw` page by page, as whole processes.

Pages come from a list (--pages FILE: lines of "PATH PAGE", PATH relative to --corpus, lines
starting with # left out; bench/image-pages.txt lists the corpus's image pages) and from
two pages made here for the purpose (--generated):

  radial-shading  an A4 page filled by one radial shading with a stitched function
  tiling-cells    an A4 page filled by a tiling pattern of 5 pt cells (about 20 000 of them)
  calculator-shadings  an A4 page of 3,500 small axial shadings, each with its own PostScript
                  calculator (Type 4) function

Whole documents (--document FILE, as often as wanted) are drawn page after page in one
process on each side: `quillan-cli render FILE --pages all -o DIR/q%d.EXT` against
`mutool draw -o DIR/m%d.EXT FILE`, in the --format given (png by default; ppm leaves the
picture encoding out of both figures).

Start-up (--startup) is the least processor time of a whole one-page process over at least
20 runs (wall time on a shared machine mostly measures the others' load), on two pages made here: a blank page, and a line of text in a standard font that must be
substituted from the installed fonts.

Each side's figure for a page is the least processor time (user and system) over --runs runs;
the ratio is ours / theirs, and the median ratio is printed last.

usage: bench/render-speed.py [--cli build/bin/quillan-cli] [--dpi 72] [--runs 3]
                             [--pages FILE --corpus DIR] [--generated]
                             [--document FILE ... [--format png|ppm]] [--startup]
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile

from benchlib import least_cpu_seconds, stream, write_pdf

A4 = b"[0 0 595 842]"


def page_objects(content, resources):
    return [
        b"<</Type /Catalog /Pages 2 0 R>>",
        b"<</Type /Pages /Kids [3 0 R] /Count 1>>",
        b"<</Type /Page /Parent 2 0 R /MediaBox " + A4 + b" /Contents 4 0 R /Resources " + resources + b">>",
        stream(b"", content),
    ]


def make_generated(work):
    shading = (b"<</ShadingType 3 /ColorSpace /DeviceRGB /Coords [300 420 10 300 420 520] /Extend [true true] "
               b"/Function <</FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions ["
               b"<</FunctionType 2 /Domain [0 1] /C0 [1 0.9 0.2] /C1 [0.8 0.1 0.3] /N 1>> "
               b"<</FunctionType 2 /Domain [0 1] /C0 [0.8 0.1 0.3] /C1 [0.1 0.2 0.7] /N 2>>]>>>>")
    radial = os.path.join(work, "radial-shading.pdf")
    write_pdf(radial, page_objects(b"/Sh1 sh", b"<</Shading <</Sh1 " + shading + b">>>>"))
    cell = b"0.2 0.4 0.8 rg 1 1 3 3 re f 0.9 0.3 0.1 RG 0.3 w 0 0 m 5 5 l S"
    pattern = stream(b"/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 5 5] /XStep 5 /YStep 5 "
                     b"/Resources <<>>", cell)
    tiling = os.path.join(work, "tiling-cells.pdf")
    objects = page_objects(b"/Pattern cs /P1 scn 0 0 595 842 re f", b"<</Pattern <</P1 5 0 R>>>>")
    write_pdf(tiling, objects + [pattern])
    return [(radial, "1"), (tiling, "1"), (make_calculator_shadings(work), "1")]


def make_startup_pages(work):
    blank = os.path.join(work, "blank.pdf")
    write_pdf(blank, page_objects(b"", b"<<>>"))
    text = os.path.join(work, "standard-font.pdf")
    font = b"<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>"
    write_pdf(text, page_objects(b"BT /F1 24 Tf 72 700 Td (Hello, world) Tj ET", b"<</Font <</F1 5 0 R>>>>") + [font])
    return [blank, text]


def make_calculator_shadings(work, count=3500):
    """3,500 cells of 8 x 8 pt in a 70 x 50 grid, each painted by an axial shading whose colour
    comes from a calculator function with a branch, so that every sample runs a program."""
    content = []
    names = []
    objects = []
    first = 5  # objects 1-4 are the page's
    for i in range(count):
        x, y = 10 + (i % 70) * 8, 30 + (i // 70) * 16
        content.append(b"q %d %d 8 8 re W n /S%d sh Q" % (x, y, i))
        program = (b"{ dup %d.%03d mul exch dup 0.5 gt { 1 exch sub 2 mul } { 2 mul } ifelse "
                   b"dup mul exch 1 exch sub }" % (i % 3, i % 1000))
        function = stream(b"/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1]", program)
        objects.append(b"<</ShadingType 2 /ColorSpace /DeviceRGB /Coords [%d %d %d %d] /Function %d 0 R>>"
                       % (x, y, x + 8, y + 8, first + 2 * i + 1))
        objects.append(function)
        names.append(b"/S%d %d 0 R" % (i, first + 2 * i))
    path = os.path.join(work, "calculator-shadings.pdf")
    write_pdf(path, page_objects(b"\n".join(content), b"<</Shading <<" + b" ".join(names) + b">>>>") + objects)
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", default="build/bin/quillan-cli")
    parser.add_argument("--dpi", default="72")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--pages")
    parser.add_argument("--corpus", default=".")
    parser.add_argument("--generated", action="store_true")
    parser.add_argument("--document", action="append", default=[])
    parser.add_argument("--format", default="png", choices=["png", "ppm"])
    parser.add_argument("--startup", action="store_true")
    args = parser.parse_args()
    if not shutil.which("mutool"):
        sys.exit("mutool is missing")
    work = tempfile.mkdtemp(prefix="render-speed-")
    pages = make_generated(work) if args.generated else []
    if args.pages:
        with open(args.pages) as f:
            listed = (line.split() for line in f if line.strip() and not line.startswith("#"))
            pages += [(os.path.join(args.corpus, path), page) for path, page in listed]
    if not pages and not args.document and not args.startup:
        sys.exit("no pages: give --pages, --generated, --document or --startup")
    ours_png, theirs_png = os.path.join(work, "ours.png"), os.path.join(work, "theirs.png")
    ratios = []
    print(f"{'page':56} {'ours s':>8} {'theirs s':>9} {'ratio':>6}")
    for path in make_startup_pages(work) if args.startup else []:
        ours = least_cpu_seconds([args.cli, "render", path, "-o", ours_png], max(args.runs, 20))
        theirs = least_cpu_seconds(["mutool", "draw", "-q", "-o", theirs_png, path], max(args.runs, 20))
        ratios.append(ours / theirs)
        label = os.path.basename(path) + " start-up"
        print(f"{label:56} {ours:8.4f} {theirs:9.4f} {ours / theirs:6.2f}", flush=True)
    for path in args.document:
        ours_pattern = os.path.join(work, "q%d." + args.format)
        theirs_pattern = os.path.join(work, "m%d." + args.format)
        ours = least_cpu_seconds([args.cli, "render", path, "--pages", "all", "--dpi", args.dpi, "-o", ours_pattern],
                                 args.runs)
        theirs = least_cpu_seconds(["mutool", "draw", "-q", "-r", args.dpi, "-o", theirs_pattern, path], args.runs)
        ratios.append(ours / theirs)
        label = os.path.basename(path) + " all pages " + args.format
        print(f"{label:56} {ours:8.3f} {theirs:9.3f} {ours / theirs:6.2f}", flush=True)
    for path, page in pages:
        ours = least_cpu_seconds([args.cli, "render", path, "--page", page, "--dpi", args.dpi, "-o", ours_png], args.runs)
        theirs = least_cpu_seconds(["mutool", "draw", "-q", "-r", args.dpi, "-o", theirs_png, path, page], args.runs)
        ratios.append(ours / theirs)
        print(f"{os.path.basename(path) + ' p' + page:56} {ours:8.3f} {theirs:9.3f} {ours / theirs:6.2f}", flush=True)
    print(f"median ratio over {len(ratios)} figures: {statistics.median(ratios):.2f}")
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
