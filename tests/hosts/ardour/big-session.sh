#!/usr/bin/env bash
# 32 stereo tracks, each through the plug-in keyed by one kick track, in one headless Ardour
# session, built, saved and exported in one run of Ardour's Lua tool (big-session.lua says why
# not from the session loaded again, and why one mix rather than one file per track).
# The exported mix must equal the sum of hollowave-render's output on every track's material
# with the same settings. The tracks differ in level, so one track processed wrongly shows.
#   big-session.sh FORMAT BUNDLE FIXTURE RENDER SCRIPT_DIR      (FORMAT: VST3 or LV2)
set -euo pipefail
format=$1 bundle=$2 fixture=$3 render=$4 here=$5
tracks=32
source "$here/ardour-env.sh"
ardour_session_work "$format" "$bundle" "$here"

# The reference runs get this much silence in front, cut again before comparing.
warmup=49152
seconds=3 rate=48000
"$fixture" generate "$work" $seconds $rate $warmup

# Each track plays the fixture's material at its own level and pitch, so no two are alike; the
# levels are low enough for the mix of 32 to stay below full scale. sox carries samples as
# 32-bit integers: a clipped sample would make the copies differ.
soxq() { sox -D "$@" 2>&1 | { ! grep -i clip; }; }
for ((n = 1; n <= tracks; n++)); do
  t=$(printf '%s/track%02d' "$work" "$n")
  soxq "$work/main.wav" -e floating-point -b 32 "$t-pitched.wav" vol "0.0$((20 + n))" pitch $(((n - 16) * 25))
  # pitch may leave a frame more; a trim in the same chain does not always catch it
  soxq "$t-pitched.wav" "$t.wav" trim 0 $((seconds * rate))s
  soxq "$t.wav" -t raw "$t.f32"
  soxq "$t.wav" "$t-warm.wav" pad ${warmup}s
done

settings=(frequency=120 width=2 threshold=-30 ratio=6 depth=9 attack=2 hold=30 release=200
          key_frequency=100 key_width=2.5 source=0 key_filter=1 mode=0 monitor=0 mix=75 output=-3
          bypass=0 key_gain=3 link=1)
export HOLLOWAVE_TRACKS=$tracks HOLLOWAVE_SETTINGS="${settings[*]}"
# The tool may crash on its way out, and Ardour 7.3's export now and then before its end (see
# session.sh): what counts is the marker each stage writes; a stage that left none runs again.
stage() {
  local name=$1 marker=$2
  for attempt in 1 2; do
    [[ $name == build ]] && rm -rf "$work/session"
    rm -rf "$work/export"/* "$work/$marker"
    HOLLOWAVE_STAGE=$name timeout 240 ardour7-lua "$here/big-session.lua" >"$work/$name.log" 2>&1 || true
    grep -v "Ignored format" "$work/$name.log"
    [[ -f "$work/$marker" ]] && return 0
    echo "attempt $attempt: the $name stage left no $marker marker"
  done
  return 1
}
HOLLOWAVE_EXPORT=1 stage build exported

sets=()
for setting in "${settings[@]}"; do sets+=(--set "$setting"); done
references=()
for ((n = 1; n <= tracks; n++)); do
  t=$(printf '%s/track%02d' "$work" "$n")
  "$render" "$t-warm.wav" --sidechain "$work/key-warm.wav" -o "$t-reference.wav" --block 1024 "${sets[@]}" >/dev/null
  references+=(-v 1 "$t-reference.wav")
done
soxq -m "${references[@]}" -e floating-point -b 32 "$work/reference.wav"
"$fixture" compare "$work/export/mix.wav" "$work/reference.wav" 1e-6 $warmup
