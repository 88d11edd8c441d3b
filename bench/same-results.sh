#!/usr/bin/env bash
# Are two builds' outputs the same bytes? Runs spectral-batch of each build on the same inputs and
# compares every file they write (results, reports with slides, search reports, Gauss files).
# Time stamps in the reports are masked; nothing else is.
#
#   bash bench/same-results.sh REFERENCE_BUILD NEW_BUILD [WORK_DIR]
#
# Cases: the demo recording with the default streams (256 and 512 points, and in nepers), with
# every stream, multi mean, standardization, a report and slides, in nepers and through a band
# filter, with slides of unstandardized streams, with the component spectra alone (multi mean
# over vPS and cPS, lifters 2, 33 and 34) and sPS without the mel steps; its windows search at
# --jobs 1, 2 and 7; a 4-second recording at 64, 256, 1024 and 4096 points with every window
# shape, with every stream (seven at 4096) and with seven streams without the phase. Prints one line a file and ends with
# the number of files that differ (exit status 1 when any does). WORK_DIR (1.8 GB) is removed when
# every file is the same, and kept for a look at the files otherwise.
set -euo pipefail

ref=$(realpath "$1")
new=$(realpath "$2")
work=${3:-/dev/shm/same-results}
rm -rf "$work"
mkdir -p "$work/input"
"$new/tools/make-demo" --out "$work/input/demo" >/dev/null
"$new/tools/make-demo" --out "$work/input/short" --seconds 4 >/dev/null

every=0,1,2,3,4,5,6,7,8,9,10,11
shapes=(hamming gauss hann flat-top kaiser-bessel blackman-harris blackman-nuttall rectangle)

# name, then the options of one run; writes NAME.spc (and NAMEReport.txt, NAMEGaussSearch.txt).
cases() {
    local d=$work/input/demo/demo.wav s=$work/input/short/demo.wav
    echo "demo-default $d"
    echo "demo-default-512 --width 512 $d"
    echo "demo-every --streams $every --standardize 1,3,4,5,6,7,8,9,10,11 --report --slides 3,150,1200 $d"
    echo "demo-every-nepers-filter --streams $every --nepers --filter 300 --bundle cPC $d"
    echo "demo-default-nepers --nepers $d"
    echo "demo-slides-plain --streams 1,5,7 --report --slides 3,150,1200 --jobs 2 $d"
    # cPS, vPS and multi mean over vPS or cPS written without standardization: their cells come
    # from short cosine sums where the lifter allows (up to 33), from the full transform beyond.
    echo "demo-components --streams 4,5,11 --bundle vPS $d"
    echo "demo-components-cps --streams 4,5,11 --bundle cPS --no-zero-first-bin --width 1024 $d"
    echo "demo-components-lifter2 --streams 4,5 --lifter 2 $d"
    echo "demo-components-lifter33 --streams 4,5 --lifter 33 --width 64 $d"
    echo "demo-components-lifter34 --streams 4,5 --lifter 34 --width 512 $d"
    echo "demo-smoothed --streams 1,3,7 --jobs 2 $d"
    echo "demo-smoothed-1024 --streams 3,4,5 --width 1024 --no-zero-first-bin $d"
    echo "demo-search-j1 --windows-search --jobs 1 $d"
    echo "demo-search-j2 --windows-search --jobs 2 $d"
    echo "demo-search-j7 --windows-search --jobs 7 $d"
    for n in 64 256 1024 4096; do
        # A record of every stream at 4096 points would not fit the results header.
        local streams=$every
        [ "$n" -eq 4096 ] && streams=1,2,3,4,5,9,10
        for w in "${shapes[@]}"; do
            echo "short-$n-$w --width $n --window $w --streams $streams $s"
            # Without the phase (aPS) the power spectrum takes its four-bins-at-a-time path.
            echo "short-$n-$w-no-phase --width $n --window $w --streams 1,4,5,6,7,9,10 $s"
        done
    done
}

# Both builds run from the same path and write into the same folder in turn, so the paths the
# reports name are the same.
run_build() { # build, folder the outputs are moved to
    mkdir -p "$work/out" "$work/bin"
    cp "$1/spectral-batch" "$work/bin/spectral-batch"
    while read -r name options; do
        # shellcheck disable=SC2086
        "$work/bin/spectral-batch" --quiet --force --output "$work/out/$name.spc" $options >/dev/null
    done < <(cases)
    rm -rf "$2"
    mv "$work/out" "$2"
}
run_build "$ref" "$work/ref"
run_build "$new" "$work/new"

stamp='[0-9][0-9]\.[0-9][0-9]\.[0-9]\{4\} [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'
differ=0
for f in "$work/ref"/*; do
    base=$(basename "$f")
    g=$work/new/$base
    if [ ! -f "$g" ]; then
        echo "MISSING $base"
        differ=$((differ + 1))
        continue
    fi
    case $base in
    *.txt)
        sed -i "s/$stamp/<time>/g" "$f" "$g"
        ;;
    esac
    if cmp -s "$f" "$g"; then
        echo "same    $base ($(stat -c %s "$f") bytes)"
    else
        echo "DIFFERS $base"
        differ=$((differ + 1))
    fi
done
echo "$(ls "$work/ref" | wc -l) files compared, $differ differ"
if [ "$differ" -ne 0 ]; then
    echo "Both builds' files are kept in $work/ref and $work/new."
    exit 1
fi
rm -rf "$work"
