#!/usr/bin/env bash
# Builds the Debian package spectral-analysis_VERSION_ARCH.deb: the four programs, the desktop
# entry and icon, the Python module. With --check BUILD_DIR (the test suite) it packages that
# build tree instead, into a temporary directory, and checks the package's contents and control
# fields; it installs nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--check" ]; then
    build=$(cd "$2" && pwd)
    out=$(mktemp -d)
    trap 'rm -rf "$out"' EXIT
else
    source scripts/deps.sh
    ensure_packages
    build=${BUILD_DIR:-build-deb}
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSPECTRAL_BUILD_TESTS=OFF \
        -DSPECTRAL_BUILD_BENCH=OFF
    cmake --build "$build"
    out=$PWD
fi
(cd "$build" && cpack -G DEB -B "$out/cpack" >"$out/cpack.log") || { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/cpack/spectral-analysis_*.deb)
mv "$deb" "$out/"
deb="$out/$(basename "$deb")"
rm -rf "$out/cpack" "$out/cpack.log"
[ "${1:-}" = "--check" ] || { echo "$deb"; exit 0; }

fail() { echo "package check: $*" >&2; exit 1; }
contents=$(dpkg-deb --contents "$deb" | awk '{ print $6 }')
python_dir=$(grep -o 'SPECTRAL_PYTHON_DIR:STRING=.*' "$build/CMakeCache.txt" | cut -d= -f2)
for file in usr/bin/spectral-analysis usr/bin/spectral-batch usr/bin/spc-dump usr/bin/make-cath \
    usr/share/applications/spectral-analysis.desktop \
    usr/share/icons/hicolor/scalable/apps/spectral-analysis.svg \
    "usr/$python_dir/spcfile.py" "usr/$python_dir/spectral_analysis/__init__.py"; do
    grep -qx "\./$file" <<<"$contents" || fail "$file missing"
done
grep -qE "^\./usr/$python_dir/spectral_analysis/_core\.cpython-.*\.so$" <<<"$contents" ||
    fail "the module's library missing"
# Nothing of the build tree besides what is installed: no tests, tools or benchmarks.
unexpected=$(grep -vE '/$|^\./usr/bin/(spectral-analysis|spectral-batch|spc-dump|make-cath)$|^\./usr/share/(applications|icons)/|^\./usr/share/doc/|^\./usr/'"$python_dir"'/' <<<"$contents" || true)
[ -z "$unexpected" ] || fail "unexpected files: $unexpected"

info=$(dpkg-deb --info "$deb")
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
names=$(sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$depends")
for package in libc6 libstdc++6 libqt6widgets6 libqt6multimedia6 libqt6printsupport6 python3 \
    python3-numpy; do
    grep -qxF "$package" <<<"$names" || fail "Depends lacks $package: $depends"
done
grep -q '^ Package: spectral-analysis$' <<<"$info" || fail "wrong package name"
grep -q '^ Architecture: ' <<<"$info" || fail "no architecture"

# The unpacked programs and module work from where the package puts them.
root="$out/root"
dpkg-deb -x "$deb" "$root"
usage=$("$root/usr/bin/spectral-batch" --help) || fail "spectral-batch --help"
grep -q -- '--windows-search' <<<"$usage" || fail "spectral-batch --help lacks its options"
# The desktop program starts and waits for the operator (timeout's status 124), offscreen.
status=0
HOME="$out" QT_QPA_PLATFORM=offscreen timeout 3 "$root/usr/bin/spectral-analysis" >/dev/null 2>&1 ||
    status=$?
[ "$status" -eq 124 ] || fail "spectral-analysis ended with status $status instead of running"
PYTHONPATH="$root/usr/$python_dir" /usr/bin/python3 -c \
    'import spectral_analysis, inspect; assert "width" in inspect.signature(spectral_analysis.analyse).parameters' ||
    fail "the module does not import"
echo "package check: $(basename "$deb") holds $(grep -vc '/$' <<<"$contents") files; Depends: $depends"
