#!/usr/bin/env python3
"""Times opening large documents with quillan-cli against mutool, side by side in one run.

The documents are made here (in --work, removed afterwards unless --keep):

  big-one-page   one page that draws a small part of a 176 MB file (an uncompressed image of
                 176 MB that the page names but does not draw): `info` must not read it all
  pages-100000   100,000 pages in a balanced tree of Count-carrying nodes: page 1 and the last
                 page, and `info` (which lists every page)
  pages-200000   the same with 200,000 pages in a flat list under one node

For each case the figures are the least wall time over --runs runs (one warm-up run first) and
the largest resident size, of quillan-cli and of mutool; the ratio is ours / theirs.

usage: bench/open-speed.py [--cli build/bin/quillan-cli] [--runs 5] [--work DIR] [--keep]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

from benchlib import measured_runs


def measure(command, runs):
    """(least wall seconds, largest resident kilobytes, exit status) over runs, after one
    warm-up run. Wall time, as the figures in hundredths would be too coarse for these."""
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    results = measured_runs(command, runs)
    return min(r.wall for r in results), max(r.kilobytes for r in results), results[-1].status


class Writer:
    """Writes a PDF object by object straight to a file, with a classic table at the end."""

    def __init__(self, path):
        self.file = open(path, "wb")
        self.offsets = {}
        self.position = 0
        self.write(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")

    def write(self, data):
        self.file.write(data)
        self.position += len(data)

    def object(self, number, body):
        self.offsets[number] = self.position
        self.write(b"%d 0 obj\n" % number + body + b"\nendobj\n")

    def stream_header(self, number, dictionary, length):
        self.offsets[number] = self.position
        self.write(b"%d 0 obj\n<<%s /Length %d>>\nstream\n" % (number, dictionary, length))

    def finish(self):
        size = max(self.offsets) + 1
        xref = self.position
        lines = [b"xref\n0 %d\n0000000000 65535 f \n" % size]
        for number in range(1, size):
            offset = self.offsets.get(number)
            lines.append(b"%010d 00000 n \n" % offset if offset is not None else b"0000000000 65535 f \n")
        self.write(b"".join(lines))
        self.write(b"trailer <</Size %d /Root 1 0 R>>\nstartxref\n%d\n%%%%EOF\n" % (size, xref))
        self.file.close()


def make_big_one_page(path, megabytes=176):
    w = Writer(path)
    w.object(1, b"<</Type /Catalog /Pages 2 0 R>>")
    w.object(2, b"<</Type /Pages /Kids [3 0 R] /Count 1>>")
    w.object(3, b"<</Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
                b"/Resources <</XObject <</Im1 5 0 R>>>>>>")
    content = b"0.2 0.4 0.8 rg 100 100 300 300 re f"
    w.object(4, b"<</Length %d>>\nstream\n" % len(content) + content + b"\nendstream")
    side = int((megabytes * 1024 * 1024 / 3) ** 0.5)
    length = side * side * 3
    w.stream_header(5, b"/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
                       b"/BitsPerComponent 8" % (side, side), length)
    row = bytes((i * 7) & 255 for i in range(side * 3))
    for _ in range(side):
        w.write(row)
    w.write(b"\nendstream\nendobj\n")
    w.finish()


def make_pages(path, count, fanout):
    """count pages under a tree of nodes with at most fanout kids each (one level when
    fanout >= count). Objects: 1 catalog, 2 the root, then the nodes, then the pages, all
    pages sharing one content stream."""
    w = Writer(path)
    w.object(1, b"<</Type /Catalog /Pages 2 0 R>>")
    content_number = 3
    content = b"0 0 1 rg 10 10 100 100 re f"
    w.object(content_number, b"<</Length %d>>\nstream\n" % len(content) + content + b"\nendstream")
    next_number = [4]

    def allocate():
        number = next_number[0]
        next_number[0] += 1
        return number

    # Build the tree top-down: a node of n pages splits them among up to fanout kids.
    pending = [(2, None, count)]
    while pending:
        number, parent, pages = pending.pop()
        if pages <= fanout:
            kids = [allocate() for _ in range(pages)]
            for kid in kids:
                w.object(kid, b"<</Type /Page /Parent %d 0 R /MediaBox [0 0 200 200] /Contents %d 0 R>>"
                         % (number, content_number))
        else:
            per = -(-pages // fanout)
            sizes = [min(per, pages - i * per) for i in range(-(-pages // per))]
            kids = [allocate() for _ in sizes]
            for kid, size in zip(kids, sizes):
                pending.append((kid, number, size))
        parent_entry = b" /Parent %d 0 R" % parent if parent else b""
        w.object(number, b"<</Type /Pages%s /Count %d /Kids [%s]>>"
                 % (parent_entry, pages, b" ".join(b"%d 0 R" % k for k in kids)))
    w.finish()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", default="build/bin/quillan-cli")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--work")
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    if not shutil.which("mutool"):
        sys.exit("mutool is needed to compare against")
    work = args.work or tempfile.mkdtemp(prefix="open-speed-")
    os.makedirs(work, exist_ok=True)
    try:
        big = os.path.join(work, "big-one-page.pdf")
        tree = os.path.join(work, "pages-100000.pdf")
        flat = os.path.join(work, "pages-200000.pdf")
        started = time.perf_counter()
        if not os.path.exists(big):
            make_big_one_page(big)
        if not os.path.exists(tree):
            make_pages(tree, 100000, 32)
        if not os.path.exists(flat):
            make_pages(flat, 200000, 200000)
        print(f"files made in {work} ({time.perf_counter() - started:.1f} s)")
        out = os.path.join(work, "out.png")
        cases = [
            ("info, 176 MB one page", [args.cli, "info", big], ["mutool", "info", big]),
            ("render page 1, 176 MB one page", [args.cli, "render", big, "-o", out],
             ["mutool", "draw", "-r", "72", "-o", out, big, "1"]),
            ("render page 1 of 100,000", [args.cli, "render", tree, "-o", out],
             ["mutool", "draw", "-r", "72", "-o", out, tree, "1"]),
            ("render page 100,000 of 100,000", [args.cli, "render", tree, "--page", "100000", "-o", out],
             ["mutool", "draw", "-r", "72", "-o", out, tree, "100000"]),
            ("render page 1 of a flat 200,000", [args.cli, "render", flat, "-o", out],
             ["mutool", "draw", "-r", "72", "-o", out, flat, "1"]),
            ("info (every page), 100,000 pages", [args.cli, "info", tree], ["mutool", "pages", tree]),
        ]
        print(f"{'case':36} {'quillan s':>10} {'mutool s':>10} {'ratio':>7} {'quillan MB':>11} {'mutool MB':>10} {'ratio':>7}")
        for name, ours, theirs in cases:
            our_cpu, our_rss, our_status = measure(ours, args.runs)
            their_cpu, their_rss, _ = measure(theirs, args.runs)
            failed = "  (quillan-cli failed)" if our_status else ""
            print(f"{name:36} {our_cpu:10.3f} {their_cpu:10.3f} {our_cpu / max(their_cpu, 1e-6):7.2f} "
                  f"{our_rss / 1024:11.1f} {their_rss / 1024:10.1f} {our_rss / max(their_rss, 1):7.2f}{failed}")
    finally:
        if not args.keep and not args.work:
            shutil.rmtree(work)


if __name__ == "__main__":
    main()
