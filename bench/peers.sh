#!/usr/bin/env bash
# spectral-batch beside the tools people use instead (SPTK, Praat), on one 10-minute 16 kHz
# recording: wall time and peak memory of each, as medians of RUNS runs, and their ratios.
#
#   bash bench/peers.sh            # RUNS=5 SECONDS_OF_SPEECH=600 by default
#
# spectral-batch runs with --jobs 1 and with its default (the number of cores); JOBS="1 4" names
# other counts. Then the windows search of the 20-second demo recording, with --jobs 1 and 2.
#
# Installs sptk, praat and sox with apt-get when they are missing. Builds a Release tree of its
# own (build-peers). The recording is the demo generator's voices repeated, with a little white
# noise mixed in so that no portion is digital silence. Every program reads the recording from
# and writes its results to WORK (tmpfs when there is one), so the disk does not decide.
# Peak memory is the largest resident set of any one process of a run (for a pipeline, its
# largest member).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${RUNS:-5}
seconds=${SECONDS_OF_SPEECH:-600}
jobs_list=${JOBS:-"1 $(nproc)"}
build=${BUILD_DIR:-build-peers}
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=${WORK:-/dev/shm/spectral-peers}; else
    work=${WORK:-/tmp/spectral-peers}
fi

missing=()
for p in sptk praat sox time; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
fi
sptk=/usr/libexec/sptk/bin
[ -x "$sptk/fftcep" ] || sptk=$(dirname "$(command -v fftcep)")

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSPECTRAL_BUILD_TESTS=OFF \
    -DSPECTRAL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target spectral-batch make-demo >/dev/null

source bench/recording.sh
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
make_bench_recording "$build" "$seconds" "$work"
sox "$work/speech.wav" -t raw -e signed -b 16 "$work/speech.raw"

# "wall KB" of one run of the command.
measure() {
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>"$work/stderr" ||
        { cat "$work/stderr" >&2; exit 1; }
    cat "$work/time"
}

# Median wall time and median peak memory of RUNS runs: "wall KB".
median_of() {
    local walls=() peaks=() w m
    for ((i = 0; i < runs; i++)); do
        read -r w m < <(measure "$@")
        walls+=("$w")
        peaks+=("$m")
    done
    printf '%s %s\n' "$(printf '%s\n' "${walls[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')" \
        "$(printf '%s\n' "${peaks[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')"
}

ours() { # jobs streams width
    median_of "$build/spectral-batch" --force --quiet --jobs "$1" --streams "$2" --width "$3" \
        --output "$work/ours.spc" "$work/speech.wav"
}

sptk_pipeline() { # width
    local n=$1
    median_of bash -c "'$sptk/x2x' +sf < '$work/speech.raw' | '$sptk/frame' -l $n -p 160 |
        '$sptk/window' -l $n -w 1 -n 0 | '$sptk/fftcep' -l $n -m $((n - 1)) > '$work/sptk.out'"
}

praat_cepstrogram() { # pitch floor
    cat >"$work/cepstrogram.praat" <<EOF
sound = Read from file: "$work/speech.wav"
To PowerCepstrogram: $1, 0.01, 8000, 50
Save as binary file: "$work/praat.out"
EOF
    median_of praat --run "$work/cepstrogram.praat"
}

row() { # analysis, our "wall KB", peer name, peer "wall KB"
    local ow om pw pm
    read -r ow om <<<"$2"
    read -r pw pm <<<"$4"
    awk -v a="$1" -v ow="$ow" -v om="$om" -v p="$3" -v pw="$pw" -v pm="$pm" 'BEGIN {
        printf "| %s | %.2f s | %.1f MB | %s | %.2f s | %.1f MB | %.2f | %.2f |\n",
            a, ow, om / 1024, p, pw, pm / 1024, ow / pw, om / pm }'
}

default=0,1,4,5,6,7,9,10
# The peers do not depend on our job count: measured once.
declare -A sptk
for n in 256 512 1024; do sptk[$n]=$(sptk_pipeline $n); done
praat187=$(praat_cepstrogram 187.5)
praat60=$(praat_cepstrogram 60)

for jobs in $jobs_list; do
    echo "Recording: $seconds s at 16 kHz ($(du -h "$work/speech.wav" | cut -f1)), $runs runs each," \
        "medians; spectral-batch --jobs $jobs; $(nproc) cores"
    echo
    echo "| analysis | this project | peak | peer | peer wall | peer peak | wall ratio | memory ratio |"
    echo "|---|---|---|---|---|---|---|---|"
    for n in 256 512 1024; do
        row "power cepstrum only (--streams 7), N = $n" "$(ours "$jobs" 7 $n)" \
            "SPTK fftcep pipeline, $n" "${sptk[$n]}"
    done
    row "default streams, N = 256" "$(ours "$jobs" $default 256)" \
        "Praat PowerCepstrogram 187.5 Hz" "$praat187"
    row "default streams, N = 512" "$(ours "$jobs" $default 512)" "SPTK fftcep pipeline, 512" \
        "${sptk[512]}"
    ours1024=$(ours "$jobs" $default 1024)
    row "default streams, N = 1024" "$ours1024" "Praat PowerCepstrogram 60 Hz (50 ms)" "$praat60"
    row "default streams, N = 1024" "$ours1024" "SPTK fftcep pipeline, 1024" "${sptk[1024]}"
    echo
done
echo "The two default-streams rows beside SPTK set eight streams against its one power cepstrum:" \
    "they show the scale of the default run, not a like-for-like comparison."
echo "Peak memory of spectral-batch includes the recording's samples," \
    "$(awk -v b="$(stat -c %s "$work/speech.wav")" 'BEGIN { printf "%.1f MB", (b - 44) / 1048576 }')."

echo
"$build/tools/make-demo" --out "$work/search" >/dev/null
search() { # jobs
    median_of "$build/spectral-batch" --force --quiet --windows-search --jobs "$1" \
        --output "$work/search/out.spc" "$work/search/demo.wav"
}
read -r s1 m1 <<<"$(search 1)"
read -r s2 m2 <<<"$(search 2)"
awk -v s1="$s1" -v m1="$m1" -v s2="$s2" -v m2="$m2" 'BEGIN {
    printf "| windows search, 20-s demo | --jobs 1 | --jobs 2 | speed-up |\n|---|---|---|---|\n"
    printf "| wall (peak) | %.2f s (%.1f MB) | %.2f s (%.1f MB) | %.2f |\n",
        s1, m1 / 1024, s2, m2 / 1024, s1 / s2 }'
