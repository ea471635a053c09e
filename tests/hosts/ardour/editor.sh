#!/usr/bin/env bash
# Ardour's GUI, unattended under a private Xvfb server, opens the plug-in's own editor: a
# session made headless (editor.lua) is saved with the plug-in's window marked visible and Ardour
# opens it at start-up. The plug-in's window (a descendant of Ardour's window for it, on the
# plug-in's own X connection) must show exactly what hollowave-snapshot renders offscreen, and a
# click on its bypass button must reach Ardour: the session Ardour saves afterwards holds bypass on.
#   editor.sh FORMAT BUNDLE SNAPSHOT_TOOL SCRIPT_DIR      (FORMAT: VST3 or LV2)
# With HOLLOWAVE_SCREENSHOT=FILE.png it also keeps a picture of Ardour's window for the plug-in.
set -euo pipefail
format=$1 bundle=$2 snapshot=$3 here=$4
for tool in ardour ardour7-lua Xvfb xwininfo xdotool import compare; do
  command -v $tool >/dev/null || { echo "$tool is not installed (scripts/install-deps --hosts)"; exit 77; }
done
work=$(mktemp -d)
xvfb_pid="" ardour_pid=""
cleanup() {
  [[ -n $ardour_pid ]] && kill "$ardour_pid" 2>/dev/null && sleep 2
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  [[ -n "${HOLLOWAVE_KEEP:-}" ]] || rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

source "$here/ardour-env.sh"
ardour_prepare "$format" "$bundle" "$work"
# The Lua tool crashes now and then on its own (see session.sh; with LV2 also in its audio
# thread's lilv_plugin_get_num_ports while the session is being built, no plug-in code on the
# stack): such a run is tried again.
for attempt in 1 2 3; do
  rm -rf "$work/session"
  timeout 120 ardour7-lua "$here/editor.lua" >"$work/lua.log" 2>&1 || true
  grep -q '^saved' "$work/lua.log" && break
  echo "attempt $attempt: the session was not made"
done
grep -q '^saved' "$work/lua.log" || { cat "$work/lua.log"; fail "the session was not made"; }

# The plug-in's window, marked open in the session (ids of the track's route and the processor).
session="$work/session/hollowave.ardour"
route=$(grep -o '<Route [^>]* name="T"[^>]*>' "$session" | grep -o ' id="[0-9]*"' | head -n 1 | tr -dc 0-9)
processor=$(grep -o '<Processor id="[0-9]*" name="Morvane Hollowave"' "$session" | head -n 1 | grep -o 'id="[0-9]*"' | tr -dc 0-9)
[[ -n $route && -n $processor ]] || fail "no route or processor id in the session"
sed -i "s|</Session>|  <Extra><UI><Window name=\"P-$route-$processor\" visible=\"1\" x-off=\"0\" y-off=\"0\" custom-ui=\"1\"/></UI></Extra>\n</Session>|" "$session"

# No first-run wizard, the Dummy backend shown and started by itself (every attribute of the
# engine state present, or Ardour drops it and asks).
touch "$work/config/ardour7/.a7"
cat >"$work/config/ardour7/config" <<CONFIG
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device=""
               sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0"
               input-channels="0" output-channels="0" lm-input="" lm-output="" active="1" use-buffered-io="0"
               midi-option="" lru="$(date +%s)">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
CONFIG

# Xvfb picks a free display itself and writes its number.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"

ardour "$session" >"$work/ardour.log" 2>&1 &
ardour_pid=$!

# Ardour's window for the plug-in, then the plug-in's own window inside it: the 900 x 650
# descendant made by another X client (its id has another resource base).
title="\"T: Morvane Hollowave (by Morvane) [$format]\""
host_window="" plugin_window="" x=0 y=0
for _ in $(seq 1 120); do
  host_window=$(xwininfo -root -tree -int 2>/dev/null | grep -F "$title" | awk '{print $1}' | head -n 1 || true)
  if [[ -n "$host_window" ]]; then
    while read -r id size absolute; do
      if (( (id & ~0x1fffff) != (host_window & ~0x1fffff) )) && [[ $size == 900x650* ]]; then
        plugin_window=$id
        x=$(cut -d+ -f2 <<<"$absolute") y=$(cut -d+ -f3 <<<"$absolute")
      fi
    done < <(xwininfo -id "$host_window" -tree -int | sed -n 's/^ *\([0-9][0-9]*\) [^:]*: ([^)]*)  *\([0-9x+-]*\)  *\([0-9+-]*\)$/\1 \2 \3/p')
    [[ -n "$plugin_window" ]] && break
  fi
  kill -0 "$ardour_pid" 2>/dev/null || { tail -n 20 "$work/ardour.log"; fail "Ardour ended"; }
  sleep 1
done
[[ -n "$plugin_window" ]] || { xwininfo -root -tree -int | head -n 40; fail "the plug-in's own editor did not open"; }
echo "Ardour's window $host_window holds the plug-in's window $plugin_window at +$x+$y"

# The screenshot equals the offscreen render (a few tries: the first frame comes on a tick).
"$snapshot" -o "$work/expected.png" >/dev/null
differing=unknown
for _ in $(seq 1 10); do
  xdotool windowraise "$host_window"
  sleep 0.5
  import -window "$plugin_window" "$work/shot.png"
  differing=$(compare -metric AE "$work/shot.png" "$work/expected.png" null: 2>&1 || true)
  [[ "$differing" == "0" ]] && break
done
[[ "$differing" == "0" ]] || fail "the plug-in's window differs from the offscreen render in $differing pixels"
echo "the plug-in's window equals the offscreen render"
# The README's picture: Ardour's window for the plug-in, title bar included.
if [[ -n "${HOLLOWAVE_SCREENSHOT:-}" ]]; then
  import -window "$host_window" "$HOLLOWAVE_SCREENSHOT"
  echo "screenshot: $HOLLOWAVE_SCREENSHOT"
fi

# A click in the middle of the bypass button (design units 770 + 265 / 2, 130 + 32 / 2, at 900 / 1080).
xdotool mousemove $((x + 752)) $((y + 122)) click 1
sleep 1
# The session's window (titled "*hollowave - Ardour" once the session changed) saves on Ctrl+S.
main_window=$(xwininfo -root -tree -int | grep -E '"[*]?hollowave - Ardour"' | awk '{print $1}' | head -n 1 || true)
[[ -n "$main_window" ]] || fail "no session window"
xdotool windowraise "$main_window"
xdotool windowfocus --sync "$main_window"
xdotool key ctrl+s
# Ardour keeps the value as the parameter's controllable (and, for LV2, as the port's value).
bypass_on='<Controllable name="Bypass"[^>]* value="1"|<Port symbol="bypass" value="1"'
for _ in $(seq 1 20); do
  grep -q -E "$bypass_on" "$session" && break
  sleep 0.5
done
grep -q -E "$bypass_on" "$session" || fail "the click on bypass did not reach Ardour"
echo "the click on bypass reached Ardour"
