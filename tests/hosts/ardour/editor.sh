#!/usr/bin/env bash
# Ardour's GUI opens the plug-in's own editor (VST3 or LV2) on a private Xvfb server, unattended:
# the session is built headless, then opened with the editor window saved as visible. The
# plug-in's window (a descendant of Ardour's editor window, on the plug-in's own X connection)
# must show exactly what hollowave-snapshot renders offscreen, and a click on its bypass button
# must reach Ardour: the session Ardour saves afterwards holds bypass on.
#   editor.sh FORMAT BUNDLE SNAPSHOT_TOOL SCRIPT_DIR      (FORMAT: VST3 or LV2)
# With HOLLOWAVE_SCREENSHOT=FILE.png it also keeps a picture of Ardour's window for the plug-in.
set -euo pipefail
format=$1 bundle=$2 snapshot=$3 here=$4
for tool in ardour ardour7-lua Xvfb xdotool xwininfo import compare; do
  command -v $tool >/dev/null || { echo "$tool is not installed (scripts/install-deps --hosts)"; exit 77; }
done
[[ -x /usr/lib/ardour7/ardour-vst3-scanner ]] || { echo "Ardour is not installed (scripts/install-deps --hosts)"; exit 77; }

work=$(mktemp -d)
xvfb=0 ardour=0
cleanup() {
  local status=$?
  if [[ $ardour -gt 0 ]]; then kill "$ardour" 2>/dev/null || true; wait "$ardour" 2>/dev/null || true; fi
  if [[ $xvfb -gt 0 ]]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  [[ -n "${HOLLOWAVE_KEEP:-}" ]] || rm -rf "$work"
  exit $status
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
  timeout 120 ardour7-lua "$here/editor-session.lua" >"$work/lua.log" 2>&1 || true
  grep -q '^ids ' "$work/lua.log" && break
  echo "attempt $attempt: the session was not built"
done
read -r route processor < <(sed -n 's/^ids \([0-9]*\) \([0-9]*\)$/\1 \2/p' "$work/lua.log")
[[ -n "${processor:-}" ]] || { cat "$work/lua.log"; fail "the session was not built"; }
session="$work/session/hollowave.ardour"
# The plug-in's own editor (custom-ui) is saved as open; Ardour opens it once started.
sed -i "s|</Session>|<Extra><UI><Window name=\"P-$route-$processor\" visible=\"1\" x-off=\"0\" y-off=\"0\" custom-ui=\"1\"/></UI></Extra>\n</Session>|" "$session"

# No first-run wizard, the Dummy backend visible and started without the setup dialog (a state
# lacking any attribute is dropped silently).
touch "$work/config/ardour7/.a7"
cat >"$work/config/ardour7/config" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="2" input-latency="0" output-latency="0" input-channels="0" output-channels="0" active="1" use-buffered-io="0" midi-option="None (Dummy)" lm-input="" lm-output="" lru="$(date +%s)">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
XML

# A private X server: Xvfb picks a free display and names it on descriptor 3.
exec 3< <(Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>&1 2>"$work/xvfb.log" & echo "pid $!")
read -r _ xvfb <&3
read -r number <&3
[[ -n "$number" ]] || fail "Xvfb did not start"
export DISPLAY=":$number"

ardour "$session" >"$work/ardour.log" 2>&1 &
ardour=$!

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
  kill -0 "$ardour" 2>/dev/null || { tail -n 20 "$work/ardour.log"; fail "Ardour ended"; }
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
for _ in $(seq 1 20); do
  grep -q '<Controllable name="Bypass"[^>]* value="1"' "$session" && break
  sleep 0.5
done
grep -q '<Controllable name="Bypass"[^>]* value="1"' "$session" || fail "the click on bypass did not reach Ardour"
echo "the click on bypass reached Ardour"
