#!/usr/bin/env bash
# lilv's lv2apply renders the demo material through the built bundle, as one four-channel file
# (main L/R, sidechain L/R), and the result must hold the same bits as hollowave-render's for
# the same settings. lv2apply runs one frame per block, so the reference does too.
#   apply.sh BUNDLE FIXTURE RENDER
set -euo pipefail
bundle=$1 fixture=$2 render=$3
command -v lv2apply >/dev/null || { echo "lilv-utils is not installed (scripts/install-deps --hosts)"; exit 77; }
work=$(mktemp -d)
[[ -n "${HOLLOWAVE_KEEP:-}" ]] || trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lv2"
cp -r "$bundle" "$work/lv2/"

"$render" --make-demo "$work" >/dev/null
# The demo's kick is mono: it feeds both sidechain channels, as hollowave-render reads it.
"$fixture" merge "$work/four.wav" "$work/bass.wav" "$work/kick.wav" "$work/kick.wav"

settings=(frequency=150 width=1.5 threshold=-34 ratio=8 depth=12 attack=1 hold=40 release=250
          key_frequency=90 key_width=2 key_filter=1 mode=0 monitor=0 mix=80 output=-2 key_gain=4 link=0)
controls=() sets=()
for setting in "${settings[@]}"; do
  controls+=(-c "${setting%%=*}" "${setting#*=}")
  sets+=(--set "$setting")
done
LV2_PATH="$work/lv2" lv2apply -i "$work/four.wav" -o "$work/applied.wav" "${controls[@]}" urn:morvane:hollowave
"$render" "$work/bass.wav" --sidechain "$work/kick.wav" -o "$work/reference.wav" --block 1 "${sets[@]}" >/dev/null
"$fixture" compare "$work/applied.wav" "$work/reference.wav" 0 0
