# Installs the Debian packages the build needs, only when some are missing.
# Sourced by the build scripts; runs apt-get as root (or through sudo).
# praat reopens exported TextGrids in a test; python3-numpy runs the Python reader's test;
# Qt 6, GL headers and the Liberation fonts build and test the windows' drawing layer;
# python3-dev and pybind11-dev build the Python module, dpkg-dev and file its Debian package;
# xvfb, xauth and xdotool run the desktop program's first run on a real X server in a test.
packages=(g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev praat python3-numpy
          qt6-base-dev qt6-multimedia-dev libgl-dev fonts-liberation python3-dev pybind11-dev
          dpkg-dev file xvfb xauth xdotool)

ensure_packages() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
