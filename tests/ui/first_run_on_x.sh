#!/usr/bin/env bash
# The desktop program's first run on a real X server, as a new user makes it: the built
# spectral-analysis started fresh under Xvfb (xcb platform, real event loop, real dialogs), its
# proposals accepted with the keyboard, the preview left, the run switched to continuous at the
# first portion, the program ended. The results must hold the records spectral-batch writes with
# the program's defaults. Skips (77) where Xvfb or xdotool is missing.
#
# usage: [FIRST_RUN_SHOT=FILE.png] first_run_on_x.sh SPECTRAL_ANALYSIS SPECTRAL_BATCH MAKE_DEMO
set -euo pipefail

if [ "${FIRST_RUN_INSIDE_X:-}" != 1 ]; then
    for tool in xvfb-run xdotool; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIPPED: $tool is not installed (scripts/deps.sh installs it)"
            exit 77
        fi
    done
    FIRST_RUN_INSIDE_X=1 exec xvfb-run -a -s "-screen 0 1680x1050x24" bash "$0" "$@"
fi

program=$1 batch=$2 make_demo=$3
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
pid=
fail() {
    echo "FAILED: $*"
    xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | sed 's/^/  window: /'
    exit 1
}

# The recording, and the program in a folder of its own whose init file proposes the recording
# and results in a folder beside it, as the demo script's does.
"$make_demo" --out "$work/demo" >/dev/null
mkdir -p "$work/program" "$work/demo/desktop" "$work/home"
cp "$program" "$work/program/spectral-analysis"
d=$work/demo
printf '%s\r\n' "$d/demo.wav" "$d/desktop/demo.spc" "$d/desktop/demoReport.txt" \
    "$d/desktop/demoGaussSearch.txt" "$d/demo.cath" 20 phon person gender age "8192 1909 35 1" \
    > "$work/program/SpectrInit.txt"

HOME=$work/home QT_QPA_PLATFORM=xcb "$work/program/spectral-analysis" > "$work/program.log" 2>&1 &
pid=$!

# The newest visible window whose title matches, other than `not`; waits up to 30 s.
answered=
await() {
    local name=$1 id
    for _ in $(seq 300); do
        kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for \"$name\""
        id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | grep -vx "${answered:-none}" |
             tail -n 1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return
        fi
        sleep 0.1
    done
    fail "no window \"$name\" within 30 s"
}
# Answers the dialog or box titled `name` with `key`.
answer() {
    local id
    id=$(await "$1")
    xdotool windowfocus --sync "$id" key "$2"
    answered=$id
    echo "answered \"$1\" with $2"
}
# Every message box carries the program's name as its title.
box='^Spectral analysis$'

start=$(await '^Spectral Analysis - Start')
sleep 1
# "Step analysis (Run)" on the start window, which stands at the screen's top left.
xdotool mousemove 1075 287 click 1
answer '^Open wave file' Return
answer '^Open cath type file' Return
answer '^Save spectrum analysis results' Return
answer "$box" Return # the results file does not exist yet
answer '^Save to report file' Return
answer "$box" Return # nor the report
# The preview: its "Exit" button has the focus.
sleep 1
xdotool windowfocus --sync "$start" key space
answer "$box" Return # end of file encountered
answer "$box" Return # end of the file reading
await '^Spectrum.Visualization' >/dev/null
sleep 1
# FIRST_RUN_SHOT=FILE.png keeps a picture of the screen at the first portion.
if [ -n "${FIRST_RUN_SHOT:-}" ]; then import -window root "$FIRST_RUN_SHOT"; fi
# At the first portion: "Stepwise/continuos performance" off, then "Next".
xdotool mousemove 940 901 click 1
sleep 0.3
xdotool mousemove 1049 843 click 1
answer "$box" Return # outputs are locked during the run
answer "$box" Return # analyses are finished
answer "$box" Escape # not once more
answer "$box" Return # program finished
xdotool windowfocus --sync "$start"
answer "$box" Return # program terminated
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program did not end"

results=$d/desktop/demo.spc
[ -f "$results" ] || fail "no results file $results"
[ -f "$d/desktop/demoReport.txt" ] || fail "no report"
"$batch" --quiet --output "$work/batch.spc" "$d/demo.wav"
# The record size is the low half of the header's second word.
record=$(( $(od -An -tu2 -j4 -N2 "$work/batch.spc" | tr -d ' ') ))
[ "$record" -gt 0 ] || fail "no record size in the batch's header"
cmp <(tail -c +$((8 * record + 1)) "$results") <(tail -c +$((8 * record + 1)) "$work/batch.spc") ||
    fail "the desktop run's records differ from spectral-batch's"
echo "1 passed, 0 failed"
