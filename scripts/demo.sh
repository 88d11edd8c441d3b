#!/usr/bin/env bash
# Builds everything, makes the demo recording (two persons, six vowels, about 20 s), analyses it
# headless with spectral-batch and reads the results back with spc-dump.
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
