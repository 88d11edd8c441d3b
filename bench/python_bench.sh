#!/usr/bin/env bash
# spectral_analysis.analyse() against spectral-batch on the 10-minute recording bench/peers.sh
# makes, with the same settings: wall time and peak memory, medians of RUNS runs each.
#
#   bash bench/python_bench.sh     # RUNS=5 SECONDS_OF_SPEECH=600 JOBS=1 STREAMS=0,1,4,5,6,7,9,10
#
# The module's time is that of the analyse() call (the interpreter's start and numpy's import
# are not the analysis); its memory is the process's peak less what it held after the import,
# against the batch's peak plus the bytes of the arrays analyse() returns.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${RUNS:-5}
seconds=${SECONDS_OF_SPEECH:-600}
jobs=${JOBS:-1}
streams=${STREAMS:-0,1,4,5,6,7,9,10}
build=${BUILD_DIR:-build-peers}
python=/usr/bin/python3
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=${WORK:-/dev/shm/spectral-python}; else
    work=${WORK:-/tmp/spectral-python}
fi
for p in sox time; do
    dpkg -s "$p" >/dev/null 2>&1 || { echo "python_bench: needs $p (apt-get install $p)" >&2; exit 1; }
done

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSPECTRAL_BUILD_TESTS=OFF \
    -DSPECTRAL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target spectral-batch make-demo spectral_analysis_core >/dev/null

# The recording of bench/peers.sh.
source bench/recording.sh
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
make_bench_recording "$build" "$seconds" "$work"

median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

batch_wall=() batch_kb=()
module_wall=() module_kb=() array_kb=()
for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f "%e %M" -o "$work/time" "$build/spectral-batch" --force --quiet \
        --jobs "$jobs" --streams "$streams" --output "$work/batch.spc" "$work/speech.wav"
    read -r w m <"$work/time"
    batch_wall+=("$w") batch_kb+=("$m")
    read -r w m a < <(PYTHONPATH="$build/python" "$python" - "$work/speech.wav" "$jobs" "$streams" <<'PY'
import resource, sys, time
import spectral_analysis as sa
wave, jobs, streams = sys.argv[1], int(sys.argv[2]), [int(s) for s in sys.argv[3].split(",")]
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
start = time.perf_counter()
spc = sa.analyse(wave, jobs=jobs, streams=streams)
wall = time.perf_counter() - start
arrays = sum(a.nbytes for a in spc.streams.values()) + spc.slices.nbytes + spc.f0.nbytes
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
print(f"{wall:.3f} {peak - before} {arrays // 1024}")
PY
    )
    module_wall+=("$w") module_kb+=("$m") array_kb+=("$a")
done
bw=$(printf '%s\n' "${batch_wall[@]}" | median)
bk=$(printf '%s\n' "${batch_kb[@]}" | median)
mw=$(printf '%s\n' "${module_wall[@]}" | median)
mk=$(printf '%s\n' "${module_kb[@]}" | median)
ak=$(printf '%s\n' "${array_kb[@]}" | median)
echo "settings: ${seconds} s at 16 kHz, streams $streams, jobs $jobs, median of $runs runs"
printf '%-28s %8s s %10s KB\n' "spectral-batch" "$bw" "$bk"
printf '%-28s %8s s %10s KB (arrays %s KB)\n' "spectral_analysis.analyse()" "$mw" "$mk" "$ak"
awk -v bw="$bw" -v mw="$mw" -v bk="$bk" -v mk="$mk" -v ak="$ak" 'BEGIN {
    printf "time ratio module/batch %.3f; memory module %.0f KB against batch + arrays %.0f KB\n",
           mw / bw, mk, bk + ak }'
