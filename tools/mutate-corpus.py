#!/usr/bin/env python3
"""Renders damaged copies of every PDF of a corpus with quillan-cli and reports crashes and slow
renders.

Each file gets MUTANTS copies, each damaged one way: flipped bytes, a truncation, an absurd
number in place of a real one, deeply nested arrays and dictionaries, references that point
back at their own object, or a decompression bomb that the first page's contents name many
times. Each copy is rendered at 72 dpi (page 1) with a time limit. A run that ends by a
signal, prints a sanitizer report, or exits with a status other than the tool's documented
ones is a crash; one over the time limit a hang; one over --slow seconds and twice the
undamaged file's time slow. Crashing and
hanging copies are kept in OUT/ with the command that failed. The mutants are random but
repeatable: --seed fixes them.

usage: mutate-corpus.py [--corpus DIR] [--cli PATH] [--mutants N] [--timeout S] [--slow S]
                        [--seed N] [--out DIR] [--kinds k1,k2] [--start N] [--jobs N]
"""

import argparse
import concurrent.futures
import os
import random
import re
import subprocess
import sys
import tempfile
import time
import zlib

KINDS = ["flip", "truncate", "number", "nesting", "selfref", "bomb"]
ABSURD_NUMBERS = [b"2147483647", b"-2147483648", b"4294967296", b"99999999999999999999", b"-1", b"0",
                  b"1e38", b"-1e38", b"0.0000001", b"65535", b"2147483648", b"NaN"]
# quillan-cli's own exit statuses: success, usage, cannot open, password, no such page.
EXPECTED_STATUSES = {0, 1, 2, 3, 4}
NUMBER = re.compile(rb"(?<![A-Za-z0-9_#./])-?\d+(\.\d+)?(?![A-Za-z0-9_#.])")
REFERENCE = re.compile(rb"(\d+) (\d+) R\b")
OBJECT = re.compile(rb"(\d+) (\d+) obj\b")
BOMB_CACHE = {}


def bomb_object(size):
    if size not in BOMB_CACHE:
        packed = zlib.compressobj(1)
        chunk = b"0 0 m " * (1 << 16)
        data = b"".join(packed.compress(chunk) for _ in range(size // len(chunk))) + packed.flush()
        BOMB_CACHE[size] = data
    return BOMB_CACHE[size]


def mutate(data, kind, rng):
    if kind == "flip":
        mutant = bytearray(data)
        for _ in range(rng.randint(1, 16)):
            position = rng.randrange(len(mutant))
            mutant[position] = rng.choice([0, 0xFF, 0x7F, 0x80, ord("("), ord("<"), ord("["), rng.randrange(256)])
        return bytes(mutant)
    if kind == "truncate":
        return data[:rng.randrange(1, len(data))]
    if kind == "number":
        matches = list(NUMBER.finditer(data))
        if not matches:
            return None
        mutant = data
        for match in sorted(rng.sample(matches, min(len(matches), rng.randint(1, 4))), key=lambda m: -m.start()):
            mutant = mutant[:match.start()] + rng.choice(ABSURD_NUMBERS) + mutant[match.end():]
        return mutant
    if kind == "nesting":
        depth = rng.choice([300, 3000, 100000])
        opener, closer = rng.choice([(b"[", b"]"), (b"<</A ", b">>"), (b"q ", b"Q "), (b"{", b"}")])
        position = rng.randrange(len(data))
        closing = closer * rng.choice([0, depth])
        return data[:position] + opener * depth + closing + data[position:]
    if kind == "selfref":
        objects = list(OBJECT.finditer(data))
        references = list(REFERENCE.finditer(data))
        if not objects or not references:
            return None
        mutant = data
        for reference in sorted(rng.sample(references, min(len(references), rng.randint(1, 6))),
                                key=lambda m: -m.start()):
            # The object that holds the reference, or any object: its own number, so that
            # it points at itself (Parent, Kids, Resources, Length chains).
            holder = [o for o in objects if o.start() < reference.start()]
            target = (holder[-1] if holder and rng.random() < 0.7 else rng.choice(objects)).group(1)
            mutant = mutant[:reference.start()] + target + b" 0 R" + mutant[reference.end():]
        return mutant
    if kind == "bomb":
        contents = list(re.finditer(rb"/Contents\s*(\d+ \d+ R|\[[^\]]*\])", data))
        if not contents:
            return None
        bomb = bomb_object(rng.choice([64 << 20, 300 << 20]))
        number = 900000
        body = (b"%d 0 obj\n<< /Length %d /Filter /FlateDecode >>\nstream\n" % (number, len(bomb)) + bomb +
                b"\nendstream\nendobj\n")
        match = rng.choice(contents)
        repeated = b"/Contents [" + b" ".join([b"%d 0 R" % number] * rng.choice([1, 8, 64])) + b"]"
        # The new object goes before the last xref so that a repair scan finds it.
        anchor = data.rfind(b"xref")
        anchor = anchor if anchor > match.end() else len(data)
        return data[:match.start()] + repeated + data[match.end():anchor] + body + data[anchor:]
    raise ValueError(kind)


def render(cli, path, timeout):
    with tempfile.TemporaryDirectory() as folder:
        command = [cli, "render", path, "--dpi", "72", "-o", os.path.join(folder, "page.png")]
        started = time.monotonic()
        try:
            result = subprocess.run(command, capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            return "hang", time.monotonic() - started, b""
        elapsed = time.monotonic() - started
        report = result.stderr
        if (result.returncode not in EXPECTED_STATUSES or b"Sanitizer" in report or b"runtime error:" in report):
            return "crash", elapsed, report
        return "ok", elapsed, report


def run_file(args, kinds, path):
    """Renders the file's mutants; returns the outcome counts and the lines to print."""
    counts = {"ok": 0, "crash": 0, "hang": 0, "slow": 0}
    lines = []
    original = open(path, "rb").read()
    if not original:
        return counts, lines
    rng = random.Random("%d:%s" % (args.seed, os.path.basename(path)))
    # The undamaged file's own time: a mutant is only as slow as the damage makes it.
    _, original_time, _ = render(args.cli, path, args.timeout)
    with tempfile.TemporaryDirectory() as work:
        for number in range(args.mutants):
            kind = kinds[number % len(kinds)]
            mutant = mutate(original, kind, rng)
            if mutant is None:
                continue
            mutant_path = os.path.join(work, "mutant.pdf")
            with open(mutant_path, "wb") as f:
                f.write(mutant)
            outcome, elapsed, report = render(args.cli, mutant_path, args.timeout)
            if outcome == "ok" and elapsed > max(args.slow, 2 * original_time):
                outcome = "slow"
            counts[outcome] += 1
            if outcome != "ok":
                name = "%s-%s-%d-%s" % (outcome, kind, number, os.path.basename(path))
                lines.append("%s %.1fs (original %.1fs) %s" % (outcome, elapsed, original_time, name))
                if outcome in ("crash", "hang"):
                    with open(os.path.join(args.out, name), "wb") as f:
                        f.write(mutant)
                    with open(os.path.join(args.out, name + ".txt"), "wb") as f:
                        f.write(b"render FILE --dpi 72 (%s, %.1fs; the original %.1fs)\n" %
                                (outcome.encode(), elapsed, original_time) + report[-6000:])
    return counts, lines


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--corpus", default=os.path.join(here, "..", "..", "shared", "corpus"))
    parser.add_argument("--cli", default=os.path.join(here, "..", "build", "bin", "quillan-cli"))
    parser.add_argument("--mutants", type=int, default=300)
    parser.add_argument("--timeout", type=float, default=10)
    parser.add_argument("--slow", type=float, default=3)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--out", default="mutate-out")
    parser.add_argument("--kinds", default=",".join(KINDS))
    parser.add_argument("--start", type=int, default=0, help="skip the first START files (to resume a run)")
    parser.add_argument("--jobs", type=int, default=1, help="files rendered at once")
    args = parser.parse_args()
    kinds = args.kinds.split(",")
    files = sorted(os.path.join(folder, name) for folder, _, names in os.walk(args.corpus) for name in names
                   if name.lower().endswith(".pdf") and "crashes" not in folder)
    if not files:
        print("no PDF files under %s" % args.corpus, file=sys.stderr)
        return 1
    os.makedirs(args.out, exist_ok=True)
    counts = {"ok": 0, "crash": 0, "hang": 0, "slow": 0}
    started = time.monotonic()
    todo = files[args.start:]
    # Threads suffice: each mutant is rendered by a process of its own.
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = pool.map(lambda path: run_file(args, kinds, path), todo)
        for index, (path, (file_counts, lines)) in enumerate(zip(todo, results), start=args.start):
            for line in lines:
                print(line, flush=True)
            for outcome, count in file_counts.items():
                counts[outcome] += count
            print("[%d/%d] %s  (%s)" % (index + 1, len(files), os.path.basename(path),
                                        ", ".join("%s %d" % item for item in counts.items())), flush=True)
    print("%d files, %d mutants each, %.0f s: %s" % (len(files), args.mutants, time.monotonic() - started,
                                                     ", ".join("%s %d" % item for item in counts.items())))
    return 1 if counts["crash"] or counts["hang"] else 0


if __name__ == "__main__":
    sys.exit(main())
