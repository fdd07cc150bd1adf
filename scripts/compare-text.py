#!/usr/bin/env python3
"""Compares `quillan-cli text` with poppler's `pdftotext -layout` on a folder of PDF files.

For every page on which pdftotext finds words, the two word sequences are aligned in order
(longest matching blocks) and the words of pdftotext's text that the alignment pairs count as
agreeing. Prints the share of agreeing words over all such pages, a second figure that ignores
the order of the words (so that a different column order costs nothing), and the worst files.

-layout reads every row of the page straight across, through all its columns, while
quillan-cli reads lines in the order the page's content draws them, a column at a time. A
third figure therefore aligns each page also with pdftotext's two other orders, its reading
order (no -layout, columns detected) and its content order (-raw), and counts for each page
the best of the three alignments, never more than the words that -layout's text and ours share
in any order; the words counted are always those of -layout.

Files that quillan-cli refuses (status 6: the document forbids extracting its text) or fails
on count with all their words lost; they are listed.

usage: scripts/compare-text.py [--cli build/bin/quillan-cli] [--worst 15] CORPUS
"""

import argparse
import collections
import difflib
import os
import subprocess
import sys
import time


def run(command, timeout):
    try:
        started = time.monotonic()
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=timeout)
        return done.returncode, done.stdout.decode("utf-8", "replace"), time.monotonic() - started
    except subprocess.TimeoutExpired:
        return None, "", float(timeout)


def pages(text):
    parts = text.split("\f")
    if parts and not parts[-1].strip():
        parts.pop()
    return [part.split() for part in parts]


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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("corpus")
    parser.add_argument("--cli", default="build/bin/quillan-cli")
    parser.add_argument("--worst", type=int, default=15)
    parser.add_argument("--timeout", type=int, default=120)
    args = parser.parse_args()

    known = passwords(args.corpus)
    files = sorted(os.path.join(folder, name) for folder, _, names in os.walk(args.corpus)
                   if "crashes" not in folder for name in names if name.lower().endswith(".pdf"))
    total = agreed = unordered = best = 0
    ours_time = theirs_time = 0.0
    results = []
    for path in files:
        password = known.get(os.path.basename(path))
        # Both read the page within its crop box, as the viewer shows it.
        reference_command = ["pdftotext", "-layout", "-cropbox", "-enc", "UTF-8"]
        ours_command = [args.cli, "text", path]
        if password:
            reference_command += ["-upw", password]
            ours_command += ["--password", password]
        status, reference, theirs = run(reference_command + [path, "-"], args.timeout)
        if status != 0:
            continue
        reference_pages = pages(reference)
        if not any(reference_pages):
            continue
        status, ours, elapsed = run(ours_command, args.timeout)
        ours_pages = pages(ours) if status == 0 else []
        theirs_time += theirs
        ours_time += elapsed
        # pdftotext's other two orders of the same words.
        other_orders = []
        for mode in ([], ["-raw"]):
            other_status, other, _ = run(reference_command[:1] + mode + reference_command[2:] + [path, "-"], args.timeout)
            other_orders.append(pages(other) if other_status == 0 else [])
        file_total = file_agreed = file_unordered = file_best = 0
        for index, words in enumerate(reference_pages):
            if not words:
                continue
            mine = ours_pages[index] if index < len(ours_pages) else []
            in_order = matched(words, mine)
            file_agreed += in_order
            any_order = sum((collections.Counter(words) & collections.Counter(mine)).values())
            file_unordered += any_order
            # Never more than the words -layout and ours share in any order, so that another
            # mode's way of cutting words can add nothing.
            best_order = in_order
            for order in other_orders:
                if index < len(order) and order[index]:
                    best_order = max(best_order, min(matched(order[index], mine), any_order))
            file_best += best_order
            file_total += len(words)
        total += file_total
        agreed += file_agreed
        unordered += file_unordered
        best += file_best
        results.append((file_agreed / file_total, file_unordered / file_total, file_total, path, status,
                        file_total - file_agreed, file_best / file_total))

    if not total:
        print("no page with text")
        return 1
    print(f"files with text: {len(results)}, words (pdftotext): {total}")
    print(f"words agreeing in order: {agreed / total:.2%}; in any order: {unordered / total:.2%}")
    print(f"words agreeing in order with the best of pdftotext's orders (-layout, reading, -raw) per page: "
          f"{best / total:.2%}")
    refused = [r for r in results if r[4] != 0]
    if refused:
        print(f"files quillan-cli refused or failed on, counted with all {sum(r[2] for r in refused)} words lost:")
        for r in refused:
            print(f"  status {r[4]}: {os.path.relpath(r[3], args.corpus)} ({r[2]} words)")
    print(f"time: quillan-cli {ours_time:.2f} s, pdftotext {theirs_time:.2f} s")
    print("worst files by share (in order, any order, best order, words, status):")
    for ordered, anyorder, words, path, status, _, best_order in sorted(results)[: args.worst]:
        print(f"  {ordered:7.2%} {anyorder:7.2%} {best_order:7.2%} {words:7d} {status} {os.path.relpath(path, args.corpus)}")
    print("most words lost (in order, any order, best order, words, status):")
    for ordered, anyorder, words, path, status, _, best_order in sorted(results, key=lambda r: -r[5])[: args.worst]:
        print(f"  {ordered:7.2%} {anyorder:7.2%} {best_order:7.2%} {words:7d} {status} {os.path.relpath(path, args.corpus)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
