#!/usr/bin/env bash
# Qtractor opens the module's own editor (CLAP x11 gui or LV2 X11 UI, embedded) as a user does, by
# a double-click on the plug-in's entry in the track's plug-in list; a screenshot of the
# plug-in's own window must be the editor's offscreen picture, pixel for pixel.
#   editor.sh MODULE SHIM SNAPSHOT SCRIPT_DIR      (MODULE: the .clap file or the .lv2 bundle)
set -euo pipefail
module=$1 shim=$(realpath "$2") snapshot=$3 here=$4
source "$here/qtractor-env.sh"
prepare_work "$module" qtractor jackd Xvfb xdotool xwininfo import compare sox
start_with_editor "$work"
geometry=$(xwininfo -id "$editor" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[[ "$geometry" == "900x650" ]] || { echo "the editor opened at $geometry, not 900x650"; exit 1; }
# A few of the host's timer ticks for the first frame.
sleep 1
differing=$(pixels_off "$snapshot")
echo "pixels that differ from the offscreen picture: $differing"
[[ "$differing" == "0" ]]
