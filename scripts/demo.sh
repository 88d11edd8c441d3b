#!/usr/bin/env bash
# Builds everything, makes the demo recording (two persons, six vowels, about 20 s), analyses it
# headless with spectral-batch and reads the results back with spc-dump. On a desktop it then
# starts spectral-analysis with the demo's files proposed in its file dialogs.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build"

echo
"$build/tools/make-demo" --out demo
# 512 points (32 ms) let the cepstrum reach the 8 ms period of the lower voice.
"$build/spectral-batch" --force --quiet --width 512 demo/demo.wav
echo
"$build/spc-dump" demo/demo.spc
"$build/spc-dump" --csv --stream 7 demo/demo.spc > demo/demo_pc.csv

echo
echo "Summary"
echo "  demo/demo.wav + demo/demo.cath  the recording and its per-sample labels"
echo "  demo/demo.spc                   the results: one record per 10 ms portion of 512 points"
echo "  demo/demo_pc.csv                portion, labels, F0 and the power cepstrum, as CSV"
echo
echo "  Mean F0 found in the vowel portions, per person (the demo speaks at about 210 and 120 Hz):"
awk -F, 'NR > 1 && $2 ~ /^[aeiouy]$/ { sum[$3] += $6; n[$3]++ }
         END { for (p in sum) printf "    person %s: %6.1f Hz over %d portions\n", p, sum[p] / n[p], n[p] }' \
    demo/demo_pc.csv | sort

echo
if [ ! -x "$build/spectral-analysis" ]; then
    echo "The desktop program was not built (Qt 6 is missing)."
    exit 0
fi
if [ -n "${CI:-}" ] || { [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; }; then
    echo "No display here. On a desktop, start the windows with:"
    echo "  $build/spectral-analysis"
    echo "(or run this script there: it proposes the demo files in the program's dialogs)."
    exit 0
fi

# The init file beside the program proposes the demo's files in the dialogs of the first run:
# wave, results, report, Gauss search results, category file, examples per vowel, the four
# category names, then the standardize and output codes (PS, sPS, msPS, vPS, cPS, PC, mPC, vPC
# and the signal), the frames in averaging and the category choice. The results are proposed
# under the WAV's name in the results folder, so the desktop run's go to demo/desktop/ and the
# headless results above stay as they are.
demo_dir=$(cd demo && pwd)
mkdir -p demo/desktop
printf '%s\r\n' "$demo_dir/demo.wav" "$demo_dir/desktop/demo.spc" \
    "$demo_dir/desktop/demoReport.txt" "$demo_dir/desktop/demoGaussSearch.txt" \
    "$demo_dir/demo.cath" 20 phon person gender age "8192 1909 35 1" > "$build/SpectrInit.txt"
echo "Starting spectral-analysis: click \"Step analysis (Run)\", confirm the proposed files (the results go to demo/desktop/), \"Exit\" the preview, then step with \"Next\"."
exec "$build/spectral-analysis"
