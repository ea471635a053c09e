#!/usr/bin/env bash
# hollowave-jack's window on a private Xvfb with a private JACK2 server:
#  - the editor's pixels in the window equal hollowave-snapshot's offscreen render;
#  - the strip draws nothing while nothing plays, and changes (and draws) while the key plays;
#  - a click (xdotool) on the bypass button makes the output equal the input.
#   window.sh JACK_CLIENT PLAY_RECORD FIXTURE SNAPSHOT
set -euo pipefail
client=$1 playrecord=$2 fixture=$3 snapshot=$4
for tool in Xvfb xdotool xwininfo import compare; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps)"; exit 77; }
done
source "$(dirname "$0")/jack-env.sh"
client_out="$work/client.out"

# A display of our own; Xvfb names the free number it took.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
server_pids+=($!)
read -r -t 10 -u "$display_fd" number || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$number"
# The pointer away from the editor, so no knob shows its hover.
xdotool mousemove 1270 1010

# Long periods: the window shares two cores with the server, and every xrun is news the strip
# shows.
start_server jackd 48000 1024
(exec_jack "$client" --name hwtest) >"$client_out" 2>"$work/client.log" &
client_pid=$!

window_id() { xwininfo -root -tree | awk -v name="\"$1\":" '$2 == name || ($2 " " $3) == name || ($2 " " $3 " " $4) == name {print $1; exit}'; }
for _ in $(seq 100); do
  editor=$(window_id "Morvane Hollowave") strip=$(window_id "Hollowave strip")
  [[ -n "$editor" && -n "$strip" ]] && break
  sleep 0.1
done
[[ -n "$editor" && -n "$strip" ]] || { echo "no window"; xwininfo -root -tree; cat "$work/client.log"; exit 1; }
wait_for_line "$work/client.log" "running as 'hwtest'" 10
sleep 1

# The editor as the modules show it.
import -window "$editor" "$work/editor.png"
"$snapshot" -o "$work/offscreen.png" --program 0
differing=$(compare -metric AE "$work/editor.png" "$work/offscreen.png" null: 2>&1 || true)
echo "editor against the offscreen render: $differing pixels differ"
[[ "$differing" == 0 ]] || exit 1

counter() { sed -n "s/.*$1=\([0-9]*\).*/\1/p" <<<"$2"; }
# Nothing plays (the server runs, nothing is connected): the strip draws nothing, unless the
# server reports an xrun, whose count it shows.
quiet_before=$(client_status); sleep 2; quiet_after=$(client_status)
drawn=$(( $(counter strip_frames "$quiet_after") - $(counter strip_frames "$quiet_before") ))
xruns=$(( $(counter xruns "$quiet_after") - $(counter xruns "$quiet_before") ))
echo "over 2 s of silence: $drawn strip frames, $xruns xruns"
(( drawn <= xruns )) || exit 1
import -window "$strip" "$work/strip-quiet.png"

# The key plays: the strip draws and shows something else.
"$fixture" generate "$work" 3 48000 0 >/dev/null
run_jack "$playrecord" hwtest "$work/main.wav" "$work/key.wav" "$work/playing.wav" >/dev/null &
player=$!
sleep 1.5
import -window "$strip" "$work/strip-playing.png"
wait "$player"
playing=$(client_status)
drawn=$(( $(counter strip_frames "$playing") - $(counter strip_frames "$quiet_after") ))
changed=$(compare -metric AE "$work/strip-quiet.png" "$work/strip-playing.png" null: 2>&1 || true)
echo "while the key played: $drawn strip frames, $changed pixels changed"
(( drawn > 20 && changed > 1000 )) || exit 1

# Before the click the client ducks: its output is not its input.
if "$fixture" compare "$work/playing.wav" "$work/main.wav" 0 0 >/dev/null; then
  echo "the output equals the input before bypass"; exit 1
fi

# Bypass, clicked where the editor draws it (the button's centre, in the window's pixels).
geometry=$(xwininfo -id "$editor" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
read -r width height <<<"$geometry"
x=$(( 9025 * width / 10800 )) y=$(( 1460 * height / 7800 ))
xdotool mousemove --window "$editor" "$x" "$y" click 1
xdotool mousemove 1270 1010
# The bypass glides in within milliseconds; the material starts well after.
sleep 1
run_jack "$playrecord" hwtest "$work/main.wav" "$work/key.wav" "$work/bypassed.wav" >/dev/null
echo -n "bypassed output against the main input: "
"$fixture" compare "$work/bypassed.wav" "$work/main.wav" 0 0
