#!/usr/bin/env bash
# Qtractor as a real CLAP host for processing: material played from a session through the
# module in real time under a JACK dummy server, recorded with jack_capture, held against
# hollowave-render on the same material and settings. Qtractor passes no sidechain port, so the
# detector listens to the main input: the plug-in's own editor, opened in Qtractor, switches
# its source button (a session's stored values do not reach a CLAP plug-in in Qtractor 0.9.31),
# so the edit also travels the real host's way, out of process() into Qtractor.
#   process.sh CLAP SHIM FIXTURE RENDER SCRIPT_DIR
# The recording starts one period after the clip and Qtractor fades the first and the last
# period, so the material is padded with silence at both ends and cut again. A loaded machine
# occasionally spoils a take without telling, so a result counts only when two takes agree.
# They agree to the tolerance of the comparison, not bit for bit: the second take starts with
# what is left of the first one's release, a few units in the last place.
set -euo pipefail
clap=$1 shim=$(realpath "$2") fixture=$3 render=$4 here=$5
source "$here/qtractor-env.sh"
prepare_work "$clap" qtractor jackd jack_capture jack_transport Xvfb xdotool xwininfo sox
warmup=49152 pad=$((4 * period))
"$fixture" generate "$work" 3 48000 $warmup
sox "$work/main.wav" "$work/clip.wav" pad ${pad}s ${pad}s
frames=$(soxi -s "$work/main.wav")
length=$(soxi -s "$work/clip.wav")

write_session "$work/hollowave.qtr" "$work/clip.wav" "$work/Morvane-Hollowave.clap" "$length"

start_servers "$work"
start_qtractor "$work" "$work/hollowave.qtr"
open_editor "$work"
# The source button: design (155, 196), at 900 x 650 in the editor's window.
xdotool mousemove --window "$editor" 129 163 click 1
sleep 1
seconds=$(( (length + period * 8) / 48000 + 2 ))

take() {
  local out=$1
  # Qtractor follows a locate only once its own transport has settled after a stop.
  sleep 1
  printf 'locate 0\n' | jack_transport >/dev/null 2>&1
  sleep 1
  printf 'locate 0\n' | jack_transport >/dev/null 2>&1
  jack_capture --daemon -jt -f wav -b FLOAT -c 2 -p Qtractor:Master/out_1 -p Qtractor:Master/out_2 "$out" \
    >"$work/capture.log" 2>&1 &
  local capture=$!
  sleep 1
  printf 'play\n' | jack_transport >/dev/null 2>&1
  sleep "$seconds"
  printf 'stop\n' | jack_transport >/dev/null 2>&1
  wait $capture || true
  [[ -f "$out" ]] || { echo "jack_capture wrote nothing"; cat "$work/capture.log"; return 1; }
}

# The clip's frame `pad` arrives at recorded frame pad + period.
cut_take() {
  sox "$1" -e floating-point -b 32 "$2" trim $((pad + period))s ${frames}s
}

agreed=""
cuts=()
for attempt in 1 2 3 4 5 6; do
  take "$work/take-$attempt.wav" || continue
  cut_take "$work/take-$attempt.wav" "$work/cut-$attempt.wav"
  for earlier in "${cuts[@]}"; do
    if "$fixture" compare "$work/cut-$attempt.wav" "$earlier" 1e-6 0 >/dev/null; then
      agreed="$work/cut-$attempt.wav"
      break 2
    fi
  done
  cuts+=("$work/cut-$attempt.wav")
  echo "take $attempt agrees with no earlier take"
done
[[ -n "$agreed" ]] || { echo "no two takes agreed"; exit 1; }

"$render" "$work/main-warm.wav" -o "$work/reference.wav" --block $period --set source=1
"$fixture" compare "$agreed" "$work/reference.wav" 1e-6 $warmup
