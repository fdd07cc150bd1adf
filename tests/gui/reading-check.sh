#!/bin/bash
# Drives the viewer under Xvfb with a window manager, by keys, and checks what a reader sees:
# the title names the file; F11 makes the window the size of the screen; Ctrl+I darkens the
# page area; replacing the open file on disk changes what is shown within 3 s; closing and
# reopening a document shows the same picture as before it was closed.
#
#   tests/gui/reading-check.sh [BUILD_DIR] [DISPLAY_NUMBER]
#
# With READING_CHECK_PICTURES=FOLDER the pictures taken are kept there.
# Needs Xvfb, openbox, xdotool, ImageMagick (import, convert, compare). Exits 0 when every
# check passes, 1 when one fails, 77 when a tool is missing.
set -u
BUILD=${1:-build}
NUMBER=${2:-97}
VIEWER=$(cd "$(dirname "$0")/../.." && pwd)/$BUILD/bin/quillan
for tool in Xvfb openbox xdotool import convert compare; do
    command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -x "$VIEWER" ] || { echo "no viewer at $VIEWER"; exit 1; }

WORK=$(mktemp -d)
export DISPLAY=:$NUMBER HOME=$WORK/home XDG_STATE_HOME=$WORK/state XDG_CONFIG_HOME=$WORK/config
mkdir -p "$HOME"
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    [ -n "${READING_CHECK_PICTURES:-}" ] && mkdir -p "$READING_CHECK_PICTURES" && cp "$WORK"/*.png "$READING_CHECK_PICTURES"/
    rm -rf "$WORK"
}
trap cleanup EXIT

# A PDF of three pages, each a coloured field with its page number in black.
make_pdf() { # file red green blue
    local objects=() body offsets=() out="%PDF-1.4"$'\n' i
    objects+=("<< /Type /Catalog /Pages 2 0 R >>")
    objects+=("<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 >>")
    for page in 1 2 3; do
        local content="$2 $3 $4 rg 40 40 532 712 re f 0 g BT /F1 300 Tf 200 300 Td ($page) Tj ET"
        objects+=("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents $(( ${#objects[@]} + 2 )) 0 R /Resources << /Font << /F1 9 0 R >> >> >>")
        objects+=("<< /Length ${#content} >>"$'\n'"stream"$'\n'"$content"$'\n'"endstream")
    done
    objects+=("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    for i in "${!objects[@]}"; do
        offsets+=(${#out})
        out+="$((i + 1)) 0 obj"$'\n'"${objects[$i]}"$'\n'"endobj"$'\n'
    done
    local xref=${#out}
    out+="xref"$'\n'"0 $(( ${#objects[@]} + 1 ))"$'\n'"0000000000 65535 f "$'\n'
    for i in "${offsets[@]}"; do out+=$(printf '%010d 00000 n ' "$i")$'\n'; done
    out+="trailer"$'\n'"<< /Size $(( ${#objects[@]} + 1 )) /Root 1 0 R >>"$'\n'"startxref"$'\n'"$xref"$'\n'"%%EOF"$'\n'
    printf '%s' "$out" > "$1"
}
make_pdf "$WORK/lectura.pdf" 1 1 1
make_pdf "$WORK/other.pdf" 0.9 0.3 0.2

Xvfb $DISPLAY -screen 0 1600x1000x24 >/dev/null 2>&1 & PIDS+=($!)
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 & PIDS+=($!)
sleep 0.5

FAILED=0
check() { # name result
    if [ "$2" = 0 ]; then echo "ok: $1"; else echo "FAILED: $1"; FAILED=1; fi
}

WINDOW=
start_viewer() {
    "$VIEWER" "$WORK/lectura.pdf" >>"$WORK/viewer.log" 2>&1 & VIEWER_PID=$!
    PIDS+=($VIEWER_PID)
    WINDOW=
    for _ in $(seq 100); do
        WINDOW=$(xdotool search --onlyvisible --name 'lectura\.pdf' 2>/dev/null | head -1)
        [ -n "$WINDOW" ] && break
        sleep 0.1
    done
    [ -n "$WINDOW" ] && xdotool windowactivate --sync "$WINDOW" >/dev/null 2>&1
    settle
}
# Waits until two pictures of the window a moment apart are the same (rendering has ended).
settle() {
    local previous=
    for _ in $(seq 40); do
        sleep 0.25
        import -window "$WINDOW" "$WORK/now.png" 2>/dev/null || continue
        if [ -n "$previous" ] && [ "$(compare -metric AE "$WORK/now.png" "$previous" null: 2>&1)" = 0 ]; then
            return
        fi
        cp "$WORK/now.png" "$WORK/previous.png"
        previous=$WORK/previous.png
    done
}
shot() { import -window "$WINDOW" "$1"; }
# Mean lightness (0..1) of the window's middle, where the pages are.
lightness() { convert "$1" -gravity center -crop 50%x60%+0+0 -colorspace Gray -format '%[fx:mean]' info:; }

start_viewer
check "the title names the file" $([ -n "$WINDOW" ] && xdotool getwindowname "$WINDOW" | grep -q '^lectura\.pdf - ' && echo 0 || echo 1)
[ -n "$WINDOW" ] || { echo "no window"; exit 1; }

xdotool key --window "$WINDOW" F11
sleep 1
GEOMETRY=$(xdotool getwindowgeometry "$WINDOW" | awk '/Geometry/ {print $2}')
check "F11 makes the window the size of the screen ($GEOMETRY)" $([ "$GEOMETRY" = 1600x1000 ] && echo 0 || echo 1)
xdotool key --window "$WINDOW" F11
sleep 1
settle

shot "$WORK/day.png"
xdotool key --window "$WINDOW" ctrl+i
settle
shot "$WORK/night.png"
DAY=$(lightness "$WORK/day.png")
NIGHT=$(lightness "$WORK/night.png")
check "Ctrl+I darkens the page area ($DAY to $NIGHT)" $(awk -v d="$DAY" -v n="$NIGHT" 'BEGIN { print (n < d - 0.3) ? 0 : 1 }')
xdotool key --window "$WINDOW" ctrl+i
settle

shot "$WORK/before.png"
cp "$WORK/other.pdf" "$WORK/new.pdf" && mv "$WORK/new.pdf" "$WORK/lectura.pdf"
START=$(date +%s%N)
CHANGED=1
while [ $(( ($(date +%s%N) - START) / 1000000 )) -lt 3000 ]; do
    shot "$WORK/after.png"
    if [ "$(compare -metric AE "$WORK/after.png" "$WORK/before.png" null: 2>&1)" != 0 ]; then CHANGED=0; break; fi
    sleep 0.1
done
check "replacing the file changes what is shown within 3 s ($(( ($(date +%s%N) - START) / 1000000 )) ms)" $CHANGED

# Somewhere in the middle of the document, at another zoom, then closed and opened again.
xdotool key --window "$WINDOW" ctrl+g
xdotool type --window "$WINDOW" 2
xdotool key --window "$WINDOW" Return ctrl+minus ctrl+minus Down Down Down
settle
shot "$WORK/closed.png"
xdotool key --window "$WINDOW" ctrl+q
sleep 1
ABOUT=$(xdotool search --onlyvisible --name . 2>/dev/null | while read -r w; do [ "$w" != "$WINDOW" ] && echo "$w"; done | tail -1)
[ -n "$ABOUT" ] && xdotool windowactivate --sync "$ABOUT" key Escape >/dev/null 2>&1
for _ in $(seq 50); do kill -0 $VIEWER_PID 2>/dev/null || break; sleep 0.1; done
kill $VIEWER_PID 2>/dev/null
start_viewer
shot "$WORK/reopened.png"
DIFFERENT=$(compare -metric AE "$WORK/reopened.png" "$WORK/closed.png" null: 2>&1)
check "closing and reopening shows the same picture ($DIFFERENT pixels differ)" $([ "$DIFFERENT" = 0 ] && echo 0 || echo 1)

exit $FAILED
