#!/usr/bin/env python3
"""Compares `quillan-cli text` with poppler's `pdftotext` on a folder of PDF files.

Two pairs of outputs are compared page by page:
- layout: `quillan-cli text --layout` against `pdftotext -layout`. Both write each page's rows
  as they stand, columns side by side, so their words should come in the same order.
- reading: `quillan-cli text` against `pdftotext` without -layout (its reading order, columns
  one after the other).

For each pair the two word sequences of a page are aligned in order (longest matching blocks)
and the words of pdftotext's text that the alignment pairs count as agreeing. A third figure
counts the words of `pdftotext -layout` found anywhere on the page in `quillan-cli text`, so
that order costs nothing.

Words are runs of letters and digits: punctuation and spacing are no words, so "U1," and
"U1 ," (pdftotext parts words after a subscript) are the same word. Both texts are compared
in Unicode's compatibility form (NFKC), so that a ligature or an Arabic presentation form and
the letters it stands for are the same text. --tokens spaces counts every run of non-space
characters instead.

Files that quillan-cli refuses (status 6: the document forbids extracting its text) or fails
on count with all their words lost; they are listed.

With --mupdf the reference is MuPDF instead: the words of `mutool draw -F txt` in order against
quillan-cli's reading order ("mupdf"), and, on the same pages, both programs' reading order
against pdftotext's ("reading" for quillan-cli, "peer" for MuPDF), so that the two can be set
side by side. --pages N compares only each file's first N pages.

usage: scripts/compare-text.py [--cli build/bin/quillan-cli] [--worst 15] [--tokens words|spaces]
       [--mupdf] [--pages N] CORPUS
"""

import argparse
import collections
import difflib
import os
import re
import subprocess
import sys
import time
import unicodedata

WORD = re.compile(r"[^\W_]+")


def run(command, timeout):
    try:
        started = time.monotonic()
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=timeout)
        return done.returncode, done.stdout.decode("utf-8", "replace"), time.monotonic() - started
    except subprocess.TimeoutExpired:
        return None, "", float(timeout)


def pages(text, tokens):
    parts = text.split("\f")
    if parts and not parts[-1].strip():
        parts.pop()
    parts = [unicodedata.normalize("NFKC", part) for part in parts]
    if tokens == "spaces":
        return [part.split() for part in parts]
    return [WORD.findall(part) for part in parts]


def matched(reference, ours):
    """The words of reference that an in-order alignment with ours pairs."""
    matcher = difflib.SequenceMatcher(None, reference, ours, autojunk=False)
    return sum(block.size for block in matcher.get_matching_blocks())


def passwords(corpus):
    known = {}
    path = os.path.join(corpus, "passwords.tsv")
    if os.path.exists(path):
        with open(path, encoding="utf-8") as table:
            for line in table:
                name, _, password = line.rstrip("\n").partition("\t")
                if name:
                    known[name] = password
    return known


class Tally:
    """Words of pdftotext and those that agree, per figure."""

    def __init__(self):
        self.words = collections.Counter()
        self.agreed = collections.Counter()

    def add(self, figure, words, agreed):
        self.words[figure] += words
        self.agreed[figure] += agreed

    def share(self, figure):
        return self.agreed[figure] / self.words[figure] if self.words[figure] else 1.0

    def lost(self, figure):
        return self.words[figure] - self.agreed[figure]


FIGURES = ("layout", "reading", "any")
MUPDF_FIGURES = ("mupdf", "reading", "peer")


def compare_file_mupdf(path, password, args):
    """Like compare_file, with MuPDF's text as the reference."""
    last = str(args.pages) if args.pages else "N"
    reference_command = ["mutool", "draw", "-q", "-F", "txt", "-o", "-"]
    poppler_command = ["pdftotext", "-cropbox", "-enc", "UTF-8"]
    ours_command = [args.cli, "text", path]
    if password:
        reference_command += ["-p", password]
        poppler_command += ["-upw", password]
        ours_command += ["--password", password]
    if args.pages:
        poppler_command += ["-l", str(args.pages)]
    status, reference, theirs = run(reference_command + [path, "1-" + last], args.timeout)
    if status != 0:
        return None
    reference_pages = pages(reference, args.tokens)
    if not any(reference_pages):
        return None
    poppler_status, poppler, _ = run(poppler_command + [path, "-"], args.timeout)
    poppler_pages = pages(poppler, args.tokens) if poppler_status == 0 else []
    status, ours, elapsed = run(ours_command, args.timeout)
    ours_pages = pages(ours, args.tokens) if status == 0 else []

    def page(sequence, index):
        return sequence[index] if index < len(sequence) else []

    tally = Tally()
    for index, words in enumerate(reference_pages[: args.pages or None]):
        mine = page(ours_pages, index)
        tally.add("mupdf", len(words), matched(words, mine))
        reading = page(poppler_pages, index)
        tally.add("reading", len(reading), matched(reading, mine))
        tally.add("peer", len(reading), matched(reading, words))
    return tally, status, elapsed, theirs


def compare_file(path, password, args):
    """The file's tally, quillan-cli's status, and the two programs' times; None without text."""
    reference_command = ["pdftotext", "-cropbox", "-enc", "UTF-8"]
    ours_command = [args.cli, "text", path]
    if password:
        reference_command += ["-upw", password]
        ours_command += ["--password", password]
    status, reference_layout, theirs = run(reference_command + ["-layout", path, "-"], args.timeout)
    if status != 0:
        return None
    layout_pages = pages(reference_layout, args.tokens)
    if not any(layout_pages):
        return None
    reading_status, reference_reading, _ = run(reference_command + [path, "-"], args.timeout)
    reading_pages = pages(reference_reading, args.tokens) if reading_status == 0 else []
    status, ours_reading, elapsed = run(ours_command, args.timeout)
    ours_reading_pages = pages(ours_reading, args.tokens) if status == 0 else []
    layout_status, ours_layout, _ = run(ours_command + ["--layout"], args.timeout)
    ours_layout_pages = pages(ours_layout, args.tokens) if layout_status == 0 else []

    def page(sequence, index):
        return sequence[index] if index < len(sequence) else []

    tally = Tally()
    for index, words in enumerate(layout_pages):
        if not words:
            continue
        mine = page(ours_reading_pages, index)
        tally.add("layout", len(words), matched(words, page(ours_layout_pages, index)))
        tally.add("any", len(words), sum((collections.Counter(words) & collections.Counter(mine)).values()))
        reading = page(reading_pages, index)
        tally.add("reading", len(reading), matched(reading, mine))
    return tally, status, elapsed, theirs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("corpus")
    parser.add_argument("--cli", default="build/bin/quillan-cli")
    parser.add_argument("--worst", type=int, default=15)
    parser.add_argument("--timeout", type=int, default=120)
    parser.add_argument("--tokens", choices=("words", "spaces"), default="words")
    parser.add_argument("--mupdf", action="store_true")
    parser.add_argument("--pages", type=int, default=0)
    args = parser.parse_args()
    figures = MUPDF_FIGURES if args.mupdf else FIGURES
    compare = compare_file_mupdf if args.mupdf else compare_file

    known = passwords(args.corpus)
    files = sorted(os.path.join(folder, name) for folder, _, names in os.walk(args.corpus)
                   if "crashes" not in folder for name in names if name.lower().endswith(".pdf"))
    total = Tally()
    ours_time = theirs_time = 0.0
    results = []
    for path in files:
        compared = compare(path, known.get(os.path.basename(path)), args)
        if compared is None:
            continue
        tally, status, elapsed, theirs = compared
        ours_time += elapsed
        theirs_time += theirs
        for figure in figures:
            total.add(figure, tally.words[figure], tally.agreed[figure])
        results.append((os.path.relpath(path, args.corpus), status, tally))

    if not results:
        print("no page with text")
        return 1
    key = figures[0]
    if args.mupdf:
        print(f"files with text: {len(results)}, {args.tokens} of mutool draw -F txt: {total.words[key]}")
        print(f"agreeing in order with MuPDF: {total.share('mupdf'):.2%}")
        print(f"agreeing in order with pdftotext's reading order: quillan-cli {total.share('reading'):.2%}, "
              f"MuPDF {total.share('peer'):.2%}")
    else:
        print(f"files with text: {len(results)}, {args.tokens} of pdftotext -layout: {total.words[key]}")
        print(f"agreeing in order, --layout against -layout: {total.share('layout'):.2%}")
        print(f"agreeing in order, reading order against pdftotext's: {total.share('reading'):.2%}")
        print(f"words of -layout found on the page in any order: {total.share('any'):.2%}")
    refused = [(name, tally) for name, status, tally in results if status != 0]
    if refused:
        kept = Tally()
        for _, status, tally in results:
            if status == 0:
                for figure in figures:
                    kept.add(figure, tally.words[figure], tally.agreed[figure])
        shares = ", ".join(f"{figure} {kept.share(figure):.2%}" for figure in figures)
        print(f"without the files quillan-cli refused or failed on: {shares}")
        print(f"files quillan-cli refused or failed on, counted with all "
              f"{sum(tally.words[key] for _, tally in refused)} words lost:")
        for name, tally in refused:
            print(f"  {name} ({tally.words[key]} words)")
    print(f"time (quillan-cli text, reference): {ours_time:.2f} s, {theirs_time:.2f} s")

    def row(name, status, tally):
        shares = " ".join(f"{tally.share(figure):7.2%}" for figure in figures)
        return f"  {shares} {tally.words[key]:7d} {status} {name}"

    heading = "(" + ", ".join(figures) + ", words, status)"
    print(f"worst files by share {heading}:")
    for name, status, tally in sorted(results, key=lambda r: r[2].share(key))[: args.worst]:
        print(row(name, status, tally))
    print(f"most words lost in {key} order {heading}:")
    for name, status, tally in sorted(results, key=lambda r: -r[2].lost(key))[: args.worst]:
        print(row(name, status, tally))
    return 0


if __name__ == "__main__":
    sys.exit(main())
