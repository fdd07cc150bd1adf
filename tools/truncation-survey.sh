#!/usr/bin/env bash
# Damages every PDF file of a folder and counts how often page 1 still renders, with
# quillan-cli and with two other readers: MuPDF's `mutool draw` and poppler's `pdftoppm`.
#
#   tools/truncation-survey.sh [--cli PATH] [--jobs N] [--list] FOLDER
#
# --cli   the quillan-cli to run (default: build/bin/quillan-cli)
# --jobs  files damaged and rendered at once (default: 4)
# --list  print one line per file: for the intact file and each damage the three readers'
#         results (1 rendered, 0 not; Quillan, MuPDF, poppler), then the file's name
#
# The damages: the file cut to 50, 80, 90 and 98% of its length, and 20 bytes in its middle
# overwritten with zeros. Only files whose intact page 1 all three readers render count, so
# that every reader is measured on the same files. Passwords come from FOLDER/passwords.tsv.
set -euo pipefail

cli=build/bin/quillan-cli
jobs=4
list=0
folder=
one=
while [ $# -gt 0 ]; do
    case "$1" in
        --cli) cli=$2; shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        --list) list=1; shift ;;
        --one) one=$2; shift 2 ;;
        -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
        *) folder=$1; shift ;;
    esac
done
if [ -z "$folder" ] || [ ! -d "$folder" ]; then
    echo "usage: $0 [--cli PATH] [--jobs N] [--list] FOLDER" >&2
    exit 1
fi
case "$jobs" in
    ''|*[!0-9]*|0) echo "--jobs takes a positive whole number" >&2; exit 1 ;;
esac
damages="cut50 cut80 cut90 cut98 overwrite20"

password_of() {
    local name
    name=$(basename "$1")
    if [ -f "$folder/passwords.tsv" ]; then
        awk -F '\t' -v n="$name" '$1 == n { print $2; exit }' "$folder/passwords.tsv"
    fi
}

# Page 1 of the file with each reader: "1" when it wrote a picture. The exit status does not
# count: the peers draw what they can of a damaged file and still report its errors.
render_all() {
    local file=$1 password=$2 out=$3 q=1 m=1 p=1
    rm -f "$out".q.png "$out".m.png "$out".p*.png
    if [ -n "$password" ]; then
        timeout 60 "$cli" render "$file" --dpi 36 --password "$password" -o "$out.q.png" >/dev/null 2>&1 || true
        timeout 60 mutool draw -q -r 36 -p "$password" -o "$out.m.png" "$file" 1 >/dev/null 2>&1 || true
        timeout 60 pdftoppm -q -f 1 -l 1 -r 36 -png -upw "$password" "$file" "$out.p" >/dev/null 2>&1 || true
    else
        timeout 60 "$cli" render "$file" --dpi 36 -o "$out.q.png" >/dev/null 2>&1 || true
        timeout 60 mutool draw -q -r 36 -o "$out.m.png" "$file" 1 >/dev/null 2>&1 || true
        timeout 60 pdftoppm -q -f 1 -l 1 -r 36 -png "$file" "$out.p" >/dev/null 2>&1 || true
    fi
    [ -s "$out.q.png" ] || q=0
    [ -s "$out.m.png" ] || m=0
    compgen -G "$out.p*.png" >/dev/null || p=0
    echo "$q$m$p"
}

# One file: the three results for the intact file and for each damage, then its name.
survey_one() {
    local file=$1 scratch password size line damage
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' RETURN
    password=$(password_of "$file")
    line=$(render_all "$file" "$password" "$scratch/page")
    size=$(stat -c %s "$file")
    for damage in $damages; do
        case "$damage" in
            cut*) head -c $((size * ${damage#cut} / 100)) "$file" > "$scratch/damaged.pdf" ;;
            overwrite20)
                cp "$file" "$scratch/damaged.pdf"
                dd if=/dev/zero of="$scratch/damaged.pdf" bs=1 count=20 seek=$((size / 2)) conv=notrunc status=none ;;
        esac
        line="$line $(render_all "$scratch/damaged.pdf" "$password" "$scratch/page")"
    done
    echo "$line ${file#"$folder"/}"
}

if [ -n "$one" ]; then
    survey_one "$one"
    exit 0
fi

results=$(find "$folder" -type f -iname '*.pdf' -print0 | sort -z |
          xargs -0 -r -n 1 -P "$jobs" "$0" --cli "$cli" "$folder" --one | sort)
[ "$list" -eq 1 ] && echo "$results"
echo "$results" | awk -v damages="$damages" '
    NF >= 7 {
        files++
        if ($1 != "111") next
        counted++
        for (i = 2; i <= 6; i++)
            for (r = 1; r <= 3; r++)
                rendered[i, r] += substr($i, r, 1)
    }
    END {
        n = split(damages, names, " ")
        printf "Files: %d\nPage 1 renders intact with all three readers: %d\n", files, counted
        printf "%-12s %8s %8s %8s\n", "damage", "Quillan", "MuPDF", "poppler"
        for (i = 1; i <= n; i++) {
            printf "%-12s %8d %8d %8d\n", names[i], rendered[i + 1, 1], rendered[i + 1, 2], rendered[i + 1, 3]
            for (r = 1; r <= 3; r++) total[r] += rendered[i + 1, r]
        }
        printf "%-12s %8d %8d %8d  (of %d)\n", "all", total[1], total[2], total[3], counted * n
    }'
