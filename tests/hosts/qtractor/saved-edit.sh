#!/usr/bin/env bash
# An edit made in the plug-in's own editor while Qtractor's transport stands still (Qtractor then
# runs no block, so the edit has not reached it yet) must be in the session Qtractor saves, and
# come back when the session is opened again. A knob is dragged in the editor, the session is
# saved under a new name (File, Save As: Qtractor's Save stays disabled, as the edit has not
# reached it), the state in it must hold the new value and nothing else changed, and Qtractor,
# started afresh on the saved session, must show the editor with that value, pixel for pixel.
#   saved-edit.sh CLAP SHIM SNAPSHOT SCRIPT_DIR [STATE_OUT]
# STATE_OUT, when given, receives the state as Qtractor stored it (what it hands the plug-in at
# load): that is how the test file of saved states in Qtractor's sessions is made.
set -euo pipefail
clap=$1 shim=$(realpath "$2") snapshot=$3 here=$4 state_out=${5:-}
source "$here/qtractor-env.sh"
prepare_work "$clap" qtractor jackd Xvfb xdotool xwininfo import compare sox python3
start_with_editor "$work"
# The zone knob (its centre lies at 141, 266 in the editor's window) dragged 100 pixels up.
x=141 y=266
xdotool mousemove --window "$editor" $x $y mousedown 1
for step in $(seq 10); do
  xdotool mousemove --window "$editor" $x $((y - 10 * step))
  sleep 0.05
done
xdotool mouseup 1
sleep 1

# File, Save As, and the name Qtractor proposes (hollowave.1.qtr). Its main window lies at 0,0.
xdotool mousemove 20 8 click 1
sleep 1
xdotool mousemove 60 121 click 1
sleep 2
xdotool key Return
saved="$work/hollowave.1.qtr"
for _ in $(seq 50); do [[ -s "$saved" ]] && break; sleep 0.2; done
[[ -s "$saved" ]] || { echo "Qtractor saved no session"; exit 1; }
stop_all

# Qtractor keeps the state as base64 of its compressed form: a 4-byte big-endian length, then
# zlib. The state's strings: the program pair, then symbol and value of every parameter.
frequency=$(python3 - "$saved" "${state_out:-}" <<'PY'
import base64, re, sys, zlib
session = open(sys.argv[1]).read()
found = re.search(r'<config key="state">(.*?)</config>', session, re.S)
if not found:
    sys.exit("the saved session holds no state of the plug-in")
packed = base64.b64decode("".join(found.group(1).split()))
state = zlib.decompress(packed[4:])
if len(state) != int.from_bytes(packed[:4], "big"):
    sys.exit("the state's length differs from the one Qtractor recorded")
if sys.argv[2]:
    open(sys.argv[2], "wb").write(state)
strings = state.split(b"\xfe")[0].split(b"\0")
values = dict(zip(strings[3:-2:2], strings[4:-2:2]))
defaults = {b"width": b"2.5", b"threshold": b"-28", b"ratio": b"4", b"depth": b"6", b"mix": b"100"}
for symbol, value in defaults.items():
    if values.get(symbol) != value:
        sys.exit(f"{symbol.decode()} is {values.get(symbol)} in the saved state, not {value.decode()}")
if values.get(b"frequency") in (None, b"80"):
    sys.exit("the saved state lacks the zone's new frequency")
print(values[b"frequency"].decode())
PY
)
echo "the saved session holds the edited zone frequency $frequency Hz"

# Opened again, the editor shows it. Qtractor starts with a fresh configuration, so that its
# window lies where the first one did.
rm -rf "$work/home"
start_servers "$work"
start_qtractor "$work" "$saved"
open_editor "$work"
sleep 1
differing=$(pixels_off "$snapshot" --set frequency="$frequency")
echo "pixels that differ from the offscreen picture with frequency=$frequency: $differing"
[[ "$differing" == "0" ]]
