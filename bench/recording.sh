# The benchmarks' recording, sourced by peers.sh and python_bench.sh: the demo's voices with a
# little white noise, as WORK/speech.wav and WORK/speech.cath.
# usage: make_bench_recording BUILD SECONDS WORK
make_bench_recording() {
    local build=$1 seconds=$2 work=$3
    "$build/tools/make-demo" --out "$work/demo" --seconds "$seconds" >/dev/null
    sox -n -r 16000 -c 1 -b 16 "$work/noise.wav" synth "$seconds" whitenoise vol 0.0005
    sox -m -v 1 "$work/demo/demo.wav" -v 1 "$work/noise.wav" -b 16 "$work/speech.wav"
    cp "$work/demo/demo.cath" "$work/speech.cath"
    rm -rf "$work/demo" "$work/noise.wav"
}
