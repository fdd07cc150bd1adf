#!/usr/bin/env python3
"""Compares `quillan-cli text` with poppler's `pdftotext -layout` on a folder of PDF files.

For every page on which pdftotext finds words, the two word sequences are aligned in order
(longest matching blocks) and the words of pdftotext's text that the alignment pairs count as
agreeing. Prints the share of agreeing words over all such pages, a second figure that ignores
the order of the words (so that a different column order costs nothing), and the worst files.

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
    total = agreed = unordered = 0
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
        file_total = file_agreed = file_unordered = 0
        for index, words in enumerate(reference_pages):
            if not words:
                continue
            mine = ours_pages[index] if index < len(ours_pages) else []
            matcher = difflib.SequenceMatcher(None, words, mine, autojunk=False)
            file_agreed += sum(block.size for block in matcher.get_matching_blocks())
            file_unordered += sum((collections.Counter(words) & collections.Counter(mine)).values())
            file_total += len(words)
        total += file_total
        agreed += file_agreed
        unordered += file_unordered
        results.append((file_agreed / file_total, file_unordered / file_total, file_total, path, status,
                        file_total - file_agreed))

    if not total:
        print("no page with text")
        return 1
    print(f"files with text: {len(results)}, words (pdftotext): {total}")
    print(f"words agreeing in order: {agreed / total:.2%}; in any order: {unordered / total:.2%}")
    print(f"time: quillan-cli {ours_time:.2f} s, pdftotext {theirs_time:.2f} s")
    print("worst files by share (in order, any order, words, status):")
    for ordered, anyorder, words, path, status, _ in sorted(results)[: args.worst]:
        print(f"  {ordered:7.2%} {anyorder:7.2%} {words:7d} {status} {os.path.relpath(path, args.corpus)}")
    print("most words lost (in order, any order, words, status):")
    for ordered, anyorder, words, path, status, _ in sorted(results, key=lambda r: -r[5])[: args.worst]:
        print(f"  {ordered:7.2%} {anyorder:7.2%} {words:7d} {status} {os.path.relpath(path, args.corpus)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
