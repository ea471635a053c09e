#!/usr/bin/env bash
# Ardour's GUI, unattended under a private Xvfb server, opens the plug-in's own editor: a
# session made headless (editor.lua) is saved with the plug-in's window marked visible, Ardour
# opens it at start-up, and the window must hold a child of another X client (our editor's own
# connection) at least the editor's minimum size, showing the editor's page colour.
#   editor.sh FORMAT BUNDLE SCRIPT_DIR      (FORMAT: VST3 or LV2)
set -euo pipefail
format=$1 bundle=$2 here=$3
for tool in ardour ardour7-lua Xvfb xwininfo xdotool import convert; do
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
# The Lua tool crashes now and then on its own (see session.sh): such a run is tried once more.
for attempt in 1 2; do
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
title="T: Morvane Hollowave (by Morvane) [$format]"
host_window=""
for _ in $(seq 90); do
  host_window=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$title\"" | awk '{ print $1 }' | head -n 1 || true)
  [[ -n $host_window ]] && break
  sleep 1
done
[[ -n $host_window ]] || { tail -n 20 "$work/ardour.log"; fail "Ardour opened no window \"$title\""; }
echo "Ardour's window for the plug-in: $host_window"

# The editor: a viewable descendant from another client (its own X connection), at least the
# editor's minimum size. Ardour falls back to its generic editor, in its own client, when the
# plug-in's cannot be made.
ours=""
for _ in $(seq 20); do
  host_base=$(( host_window & ~0x1fffff ))
  while read -r id width height; do
    if (( (id & ~0x1fffff) != host_base && width >= 720 && height >= 520 )); then ours=$id; break; fi
  done < <(xwininfo -tree -id "$host_window" | awk '$1 ~ /^0x/ { split($0, a, /\)  /); split(a[2], g, /[x+]/);
                                                                 if (g[1] != "") print $1, g[1], g[2] }')
  [[ -n $ours ]] && break
  sleep 1
done
xwininfo -tree -id "$host_window" | sed -n '1,20p'
[[ -n $ours ]] || fail "no editor window of the plug-in's own inside Ardour's"
echo "the plug-in's editor: $ours"

xdotool windowraise "$host_window"
sleep 2
import -window "$ours" "$work/editor.png"
corner=$(convert "$work/editor.png" -format '%[pixel:p{5,5}]' info:)
echo "editor corner: $corner"
[[ $corner == "srgb(11,18,27)" ]] || fail "the editor did not draw its page (corner $corner)"
