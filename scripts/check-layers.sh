#!/usr/bin/env bash
# Fails when a folder of the core includes a header of a folder above it. The layers, from the
# bottom up, with the folders each may use (besides itself):
#   base      stream ids, number texts, text encoding, the Host seam
#   view      the control table, RunView, the silent host    uses base
#   analysis  settings, run state and the numerics           uses base, view
#   files     the file formats and file choosing            uses base, view, analysis
#   labels    label files people keep, turned into categories uses base, view, analysis, files
#   run       the run engine: passes, stepping, dispatching  uses base, view, analysis, files
#   search    the windows search                            uses ..., run
#   plot      drawing on a canvas                           uses ..., run, search
#   batch     the headless tool                             uses everything below it
# Above the core, the windows (src/ui): each window's parts in a folder of its own
# (visualization/, start/), which may use the core and src/ui's shared pieces (canvas, host,
# style, view) but never the other window's parts; the shared pieces use none of them, but for
# the program's owner (desktop_program), which wires the two windows.
set -euo pipefail
core="$(cd "$(dirname "$0")/.." && pwd)/src/core"
declare -A allowed=(
    [base]=""
    [view]="base"
    [analysis]="base view"
    [files]="base view analysis"
    [labels]="base view analysis files"
    [run]="base view analysis files"
    [search]="base view analysis files run"
    [plot]="base view analysis files run search"
    [batch]="base view analysis files labels run search"
)
status=0
while IFS= read -r file; do
    rel=${file#"$core"/}
    folder=${rel%%/*}
    if [ -z "${allowed[$folder]+set}" ]; then
        echo "$rel: the folder $folder has no place in the layers of scripts/check-layers.sh"
        status=1
        continue
    fi
    while IFS= read -r used; do
        [ "$used" = "$folder" ] && continue
        if [[ " ${allowed[$folder]} " != *" $used "* ]]; then
            echo "$rel includes a header of $used/, which stands above $folder/"
            status=1
        fi
    done < <(sed -n -E 's@^[[:space:]]*#[[:space:]]*include[[:space:]]*"([a-z_]+)/.*@\1@p' "$file" | sort -u)
done < <(find "$core" -name '*.h' -o -name '*.cpp')
ui="$(dirname "$core")/ui"
declare -A foreign=([visualization]="start" [start]="visualization")
for part in "${!foreign[@]}"; do
    [ -d "$ui/$part" ] || continue
    while IFS= read -r file; do
        if grep -q -E "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"${foreign[$part]}/" "$file"; then
            echo "${file#"$(dirname "$ui")"/}: a part of ui/$part/ includes a header of ui/${foreign[$part]}/"
            status=1
        fi
    done < <(find "$ui/$part" -name '*.h' -o -name '*.cpp')
done
# The shared pieces stand below both windows: none but the program's owner includes a header of
# either window's folder.
while IFS= read -r file; do
    case "${file##*/}" in desktop_program.*) continue ;; esac
    if grep -q -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(start|visualization)/' "$file"; then
        echo "${file#"$(dirname "$ui")"/}: a shared piece of ui/ includes a header of a window's parts"
        status=1
    fi
done < <(find "$ui" -maxdepth 1 \( -name '*.h' -o -name '*.cpp' \))
[ $status -eq 0 ] && echo "layers kept: every include points down"
exit $status
