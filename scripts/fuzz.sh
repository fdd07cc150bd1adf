#!/bin/sh
# Builds the libFuzzer targets into build-fuzz/ (clang) and runs them one after another, each
# for the given time, one process at a time.
#
# usage: scripts/fuzz.sh [--time SECONDS] [--no-build] [--keep-going] [TARGET...]
#
# Without targets every target runs. Each target's corpus grows in build-fuzz/corpus/TARGET
# (seeded from build-fuzz/seeds/TARGET, made by tools/fuzz-seeds.py on the first run); inputs
# that crash, hang (over 10 s) or take more than 2 GiB are kept in build-fuzz/findings/TARGET/.
# A finding, once fixed, belongs in tests/fuzz-regressions/TARGET/, which the test suite
# replays. --keep-going carries on past findings (libFuzzer's fork mode) instead of stopping
# at the first. A summary line per target (executions per second, findings) goes to
# build-fuzz/fuzz-summary.txt.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
seconds=600
do_build=1
keep_going=0
targets=""
all="document flate lzw asciihex ascii85 runlength predictor ccitt dct truetype cff type1 cmap postscript jbig2 jpx"

while [ $# -gt 0 ]; do
    case "$1" in
        --time) seconds="$2"; shift 2 ;;
        --no-build) do_build=0; shift ;;
        --keep-going) keep_going=1; shift ;;
        -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
        -*) echo "unknown option $1" >&2; exit 1 ;;
        *) targets="$targets $1"; shift ;;
    esac
done
[ -n "$targets" ] || targets="$all"
for target in $targets; do
    case " $all " in
        *" $target "*) ;;
        *) echo "no fuzz target named $target (targets: $all)" >&2; exit 1 ;;
    esac
done

if [ "$do_build" = 1 ]; then
    if [ ! -f "$build/build.ninja" ]; then
        CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLAN_FUZZ=ON
    fi
    ninja -C "$build" -j1 $(for target in $targets; do printf 'fuzz_%s ' "$target"; done)
fi
if [ ! -d "$build/seeds" ]; then
    python3 "$root/tools/fuzz-seeds.py" "$build/seeds"
fi

dictionary_of() {
    case "$1" in
        document) echo "$root/fuzz/pdf.dict" ;;
        cmap) echo "$root/fuzz/cmap.dict" ;;
        postscript|type1) echo "$root/fuzz/postscript.dict" ;;
        truetype) echo "$root/fuzz/truetype.dict" ;;
        *) echo "" ;;
    esac
}

# Whole documents and font programs are large; the codecs' inputs are smaller.
max_length_of() {
    case "$1" in
        document|truetype|cff|type1) echo 262144 ;;
        *) echo 65536 ;;
    esac
}

status=0
for target in $targets; do
    corpus="$build/corpus/$target"
    findings="$build/findings/$target"
    log="$build/logs/$target.log"
    mkdir -p "$corpus" "$findings" "$build/logs"
    set -- "$build/fuzz/$target" "$corpus" "$build/seeds/$target" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -malloc_limit_mb=2048 -max_len="$(max_length_of "$target")" -print_final_stats=1 \
        -artifact_prefix="$findings/"
    dictionary=$(dictionary_of "$target")
    [ -z "$dictionary" ] || set -- "$@" -dict="$dictionary"
    [ "$keep_going" = 0 ] || set -- "$@" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1
    echo "== $target for ${seconds}s (log: $log)"
    before=$(ls "$findings" | wc -l)
    if "$@" >"$log" 2>&1; then result=ok; else result=finding; status=1; fi
    after=$(ls "$findings" | wc -l)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    if [ -z "$runs" ]; then
        # Fork mode prints no final statistics: its last progress line counts the runs.
        runs=$(sed -n 's/^#\([0-9][0-9]*\): cov:.*/\1/p' "$log" | tail -1)
        [ -z "$runs" ] || speed=$((runs / seconds))
    fi
    line="$target: ${speed:-?} exec/s, ${runs:-?} runs in ${seconds}s, $((after - before)) new findings ($result)"
    echo "$line"
    echo "$(date -u +%FT%TZ) $line" >>"$build/fuzz-summary.txt"
done
exit $status
