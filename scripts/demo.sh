#!/usr/bin/env bash
# Builds everything and makes the demo recording (two persons, six vowels, about 20 s).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build"
"$build/tools/make-demo" --out demo
echo
echo "Demo recording and its labels are in demo/ (demo.wav, demo.cath)."
echo "The headless analysis of them (spectral-batch) is not built yet."
