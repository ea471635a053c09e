#!/usr/bin/env bash
# Runs session.lua in Ardour's headless Lua tool on a copy of the bundle and compares the
# exported audio with hollowave-render's, which runs the plug-in directly on the same material
# and settings.
#   session.sh FORMAT BUNDLE FIXTURE RENDER SCRIPT_DIR      (FORMAT: VST3 or LV2)
set -euo pipefail
format=$1 bundle=$2 fixture=$3 render=$4 here=$5
source "$here/ardour-env.sh"
ardour_session_work "$format" "$bundle" "$here"

# The reference run gets this much silence in front, cut again before comparing (session.lua).
warmup=49152
"$fixture" generate "$work" 4 48000 $warmup

settings=(frequency=120 width=2 threshold=-30 ratio=6 depth=9 attack=2 hold=30 release=200
          key_frequency=100 key_width=2.5 source=0 key_filter=1 mode=0 monitor=0 mix=75 output=-3
          bypass=0 key_gain=3 link=1)
# The tool may crash on its way out (in its tempo map, on the audio thread); what counts is the
# marker written after the export. Ardour 7.3's own export code has also crashed now and then
# before the marker, with no plug-in code on the stack: such a run is tried once more.
for attempt in 1 2; do
  rm -rf "$work/session" "$work/export"/*
  HOLLOWAVE_SETTINGS="${settings[*]}" timeout 240 ardour7-lua "$here/session.lua" \
    >"$work/session.log" 2>&1 || true
  grep -v "Ignored format" "$work/session.log"
  [[ -f "$work/exported" ]] && break
  echo "attempt $attempt: the session did not export"
done
[[ -f "$work/exported" ]] || exit 1
exported=$(find "$work/export" -name '*.wav' | head -n 1)
[[ -n "$exported" ]] || { echo "no exported file"; exit 1; }

sets=()
for setting in "${settings[@]}"; do sets+=(--set "$setting"); done
"$render" "$work/main-warm.wav" --sidechain "$work/key-warm.wav" -o "$work/reference.wav" --block 1024 "${sets[@]}"
"$fixture" compare "$exported" "$work/reference.wav" 1e-6 $warmup
