#!/usr/bin/env python3
"""Compares `quillan-cli info` with poppler's `pdfinfo` over a folder of PDF files.

For every file that pdfinfo opens, the page count must be equal and the first page's size
must agree within 0.5 pt. pdfinfo prints the size before rotation and the rotation apart,
while quillan-cli prints the size as the page is shown, so pdfinfo's width and height are
exchanged for pages turned by 90 or 270 degrees.

usage: tools/compare-info.py [--cli build/bin/quillan-cli] [--passwords FILE] FOLDER...
"""

import argparse
import pathlib
import re
import subprocess
import sys


def run(command):
    try:
        result = subprocess.run(command, capture_output=True, timeout=60)
    except subprocess.TimeoutExpired:
        return None
    if result.returncode != 0:
        return None
    return result.stdout.decode("utf-8", "replace")


def pdfinfo_facts(path, password):
    attempts = [[]]
    if password:
        attempts = [["-upw", password], ["-opw", password]]
    for extra in attempts:
        output = run(["pdfinfo", *extra, str(path)])
        if output is None:
            continue
        pages = re.search(r"^Pages:\s+(\d+)", output, re.M)
        size = re.search(r"^Page size:\s+([\d.]+) x ([\d.]+) pts", output, re.M)
        rotation = re.search(r"^Page rot:\s+(\d+)", output, re.M)
        if not pages:
            return None
        facts = {"pages": int(pages.group(1))}
        if size:
            width, height = float(size.group(1)), float(size.group(2))
            if rotation and int(rotation.group(1)) % 180 == 90:
                width, height = height, width
            facts["size"] = (width, height)
        return facts
    return None


def quillan_facts(cli, path, password):
    command = [cli, "info", str(path)]
    if password:
        command += ["--password", password]
    output = run(command)
    if output is None:
        return None
    pages = re.search(r"^Pages: (\d+)", output, re.M)
    size = re.search(r"^Page 1: ([\d.]+) x ([\d.]+) pt", output, re.M)
    facts = {"pages": int(pages.group(1))}
    if size:
        facts["size"] = (float(size.group(1)), float(size.group(2)))
    return facts


def main():
    parser = argparse.ArgumentParser(description="Compare quillan-cli info with pdfinfo.")
    parser.add_argument("--cli", default="build/bin/quillan-cli")
    parser.add_argument("--passwords", default=None, help="file name, tab, password per line")
    parser.add_argument("folders", nargs="+")
    args = parser.parse_args()

    passwords = {}
    password_file = args.passwords
    if password_file is None:
        candidate = pathlib.Path(args.folders[0]) / "passwords.tsv"
        password_file = str(candidate) if candidate.exists() else None
    if password_file:
        for line in pathlib.Path(password_file).read_text(encoding="utf-8").splitlines():
            if "\t" in line:
                name, password = line.split("\t", 1)
                passwords[name] = password

    files = sorted(p for folder in args.folders for p in pathlib.Path(folder).rglob("*.pdf"))
    compared = agreed = 0
    for path in files:
        password = passwords.get(path.name)
        reference = pdfinfo_facts(path, password)
        if reference is None:
            continue
        compared += 1
        ours = quillan_facts(args.cli, path, password)
        problems = []
        if ours is None:
            problems.append("quillan-cli failed")
        else:
            if ours["pages"] != reference["pages"]:
                problems.append(f"pages {ours['pages']} vs {reference['pages']}")
            if "size" in reference:
                if "size" not in ours:
                    problems.append("no first page size")
                elif any(abs(a - b) > 0.5 for a, b in zip(ours["size"], reference["size"])):
                    problems.append(f"size {ours['size']} vs {reference['size']}")
        if problems:
            print(f"{path}: {'; '.join(problems)}")
        else:
            agreed += 1
    print(f"agree on {agreed} of {compared} files that pdfinfo opens ({len(files)} files in all)")
    return 0 if agreed == compared else 1


if __name__ == "__main__":
    sys.exit(main())
