#!/usr/bin/env bash
# Cuts the tail off every PDF file of a folder and counts how many still open with
# `quillan-cli info`.
#
#   tools/truncation-survey.sh [--cli PATH] [--percent P] [--list] FOLDER
#
# --cli      the quillan-cli to run (default: build/bin/quillan-cli)
# --percent  how much of each file to cut off, in percent (default: 10)
# --list     print one line per file: "intact cut name", each 0 when it opens
#
# Only files that open intact count. Passwords come from FOLDER/passwords.tsv.
set -euo pipefail

cli=build/bin/quillan-cli
percent=10
list=0
folder=
while [ $# -gt 0 ]; do
    case "$1" in
        --cli) cli=$2; shift 2 ;;
        --percent) percent=$2; shift 2 ;;
        --list) list=1; shift ;;
        -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
        *) folder=$1; shift ;;
    esac
done
if [ -z "$folder" ] || [ ! -d "$folder" ]; then
    echo "usage: $0 [--cli PATH] [--percent P] [--list] FOLDER" >&2
    exit 1
fi
case "$percent" in
    ''|*[!0-9]*) echo "--percent takes a whole number" >&2; exit 1 ;;
esac

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

password_of() {
    local name
    name=$(basename "$1")
    if [ -f "$folder/passwords.tsv" ]; then
        awk -F '\t' -v n="$name" '$1 == n { print $2; exit }' "$folder/passwords.tsv"
    fi
}

run_info() {
    local file=$1 password=$2
    if [ -n "$password" ]; then
        timeout 120 "$cli" info "$file" --password "$password" >/dev/null 2>&1
    else
        timeout 120 "$cli" info "$file" >/dev/null 2>&1
    fi
}

total=0
intact_open=0
cut_open=0
while IFS= read -r -d '' file; do
    total=$((total + 1))
    password=$(password_of "$file")
    intact=0
    run_info "$file" "$password" || intact=$?
    cut=-
    if [ "$intact" -eq 0 ]; then
        intact_open=$((intact_open + 1))
        size=$(stat -c %s "$file")
        head -c $((size * (100 - percent) / 100)) "$file" > "$scratch/cut.pdf"
        cut=0
        run_info "$scratch/cut.pdf" "$password" || cut=$?
        [ "$cut" -eq 0 ] && cut_open=$((cut_open + 1))
    fi
    [ "$list" -eq 1 ] && echo "$intact $cut ${file#"$folder"/}"
done < <(find "$folder" -type f -iname '*.pdf' -print0 | sort -z)

echo "Files: $total"
echo "Open intact: $intact_open"
echo "Open after cutting ${percent}%: $cut_open"
