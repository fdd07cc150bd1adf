#!/usr/bin/env python3
"""Times `quillan-cli text` and `quillan-cli find` against the peers, as whole processes.

Documents come from a corpus folder: every PDF that `pdftotext` reads without a password,
ranked by the amount of text it gives. Two sets are timed:

  text  the --count documents with the most text: `quillan-cli text FILE` against
        `pdftotext FILE -` and `mutool draw -F txt -o - FILE`
  find  the same documents and the --count shortest ones with at least --min-words words:
        `quillan-cli find FILE WORD` for a word no document holds against
        `pdftotext FILE - | grep -c WORD`

Each figure is the least processor time (user and system, the pipe's both sides) over
--runs runs; the ratio is ours / theirs, and the geometric mean of the ratios is printed
for each comparison.

usage: bench/text-speed.py [--cli build/bin/quillan-cli] [--runs 3] [--count 10] CORPUS
"""

import argparse
import math
import os
import shutil
import subprocess
import sys

from benchlib import least_cpu_seconds

ABSENT = "Zyxwvqjkq"


def text_size(path):
    try:
        done = subprocess.run(["pdftotext", "-q", path, "-"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              timeout=60)
    except subprocess.TimeoutExpired:
        return None
    if done.returncode != 0:
        return None
    return len(done.stdout.split())


def geometric_mean(ratios):
    return math.exp(sum(math.log(r) for r in ratios) / len(ratios))


def compare(title, documents, ours, theirs, runs):
    print(f"{title}")
    print(f"  {'document':48} {'ours s':>8} {'theirs s':>9} {'ratio':>6}")
    ratios = []
    for path in documents:
        mine = least_cpu_seconds(ours(path), runs)
        peer = least_cpu_seconds(theirs(path), runs)
        ratio = mine / max(peer, 1e-4)
        ratios.append(ratio)
        print(f"  {os.path.basename(path)[:48]:48} {mine:8.3f} {peer:9.3f} {ratio:6.2f}", flush=True)
    print(f"  geometric mean ratio over {len(ratios)} documents: {geometric_mean(ratios):.2f}")
    return geometric_mean(ratios)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("corpus")
    parser.add_argument("--cli", default="build/bin/quillan-cli")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--count", type=int, default=10)
    parser.add_argument("--min-words", type=int, default=50)
    args = parser.parse_args()
    for tool in ("pdftotext", "mutool", "grep"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing")
    paths = sorted(os.path.join(folder, name) for folder, _, names in os.walk(args.corpus)
                   if "crashes" not in folder for name in names if name.lower().endswith(".pdf"))
    sized = [(size, path) for path in paths if (size := text_size(path))]
    sized.sort(key=lambda entry: (-entry[0], entry[1]))
    largest = [path for _, path in sized[: args.count]]
    shortest = [path for size, path in reversed(sized) if size >= args.min_words][: args.count]
    cli = args.cli
    compare("text against pdftotext", largest, lambda p: [cli, "text", p], lambda p: ["pdftotext", "-q", p, "-"], args.runs)
    compare("text against mutool draw -F txt", largest, lambda p: [cli, "text", p],
            lambda p: ["mutool", "draw", "-q", "-F", "txt", "-o", "-", p], args.runs)
    grep = lambda p: ["sh", "-c", 'pdftotext -q "$1" - | grep -c "$2"', "sh", p, ABSENT]
    compare("find of an absent word against pdftotext | grep, largest documents", largest,
            lambda p: [cli, "find", p, ABSENT], grep, args.runs)
    compare("find of an absent word against pdftotext | grep, shortest documents", shortest,
            lambda p: [cli, "find", p, ABSENT], grep, args.runs)


if __name__ == "__main__":
    main()
