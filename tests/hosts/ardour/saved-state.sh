#!/usr/bin/env bash
# Ardour saves a session with the VST3 module set to known values. Ardour keeps the plug-in's
# state as base64 of a VST3 preset image ("VST3", version, the processor's class id, the offset
# of a chunk list naming the component's state "Comp"); the component's state in it must be
# the plug-in's saved state with exactly those values.
#   saved-state.sh BUNDLE SCRIPT_DIR [STATE_OUT]
# STATE_OUT, when given, receives the component's state as Ardour stored it (what it hands the
# plug-in at load): that is how the test file of saved states in Ardour's sessions is made.
set -euo pipefail
bundle=$1 here=$2 state_out=${3:-}
source "$here/ardour-env.sh"
ardour_session_work VST3 "$bundle" "$here"

settings=(frequency=150 threshold=-33 depth=12 mix=80 hold=40 source=1)
HOLLOWAVE_SETTINGS="${settings[*]}" timeout 120 ardour7-lua "$here/saved-state.lua" >"$work/session.log" 2>&1 || true
[[ -f "$work/saved" ]] || { grep -v "Ignored format" "$work/session.log"; echo "the session was not saved"; exit 1; }

python3 - "$work/session/hollowave.ardour" "$state_out" "${settings[@]}" <<'PY'
import base64, re, struct, sys
session, out, settings = open(sys.argv[1]).read(), sys.argv[2], sys.argv[3:]
processor = re.search(r'<Processor [^>]*name="Morvane Hollowave"[^>]*unique-id="([0-9A-F]{32})"', session)
chunk = re.search(r'<chunk>([^<]*)</chunk>', session)
if not processor or not chunk:
    sys.exit("the saved session holds no VST3 state of the plug-in")
image = base64.b64decode(chunk.group(1))
if image[:4] != b"VST3" or image[8:40].decode() != processor.group(1):
    sys.exit("the state is not a VST3 preset image of the plug-in's processor")
list_at = struct.unpack_from("<q", image, 40)[0]
if image[list_at:list_at + 4] != b"List":
    sys.exit("the preset image has no chunk list")
count = struct.unpack_from("<i", image, list_at + 4)[0]
entries = {}
for i in range(count):
    name, offset, size = struct.unpack_from("<4sqq", image, list_at + 8 + 20 * i)
    entries[name] = image[offset:offset + size]
component = entries.get(b"Comp")
if component is None:
    sys.exit("the preset image lacks the component's state")
if out:
    open(out, "wb").write(component)
strings = component.split(b"\xfe")[0].split(b"\0")
values = dict(zip(strings[3:-2:2], strings[4:-2:2]))
for setting in settings:
    symbol, value = setting.encode().split(b"=")
    if values.get(symbol) != value:
        sys.exit(f"{symbol.decode()} is {values.get(symbol)} in Ardour's saved state, not {value.decode()}")
if values.get(b"ratio") != b"4" or len(values) != 19:
    sys.exit(f"Ardour's saved state holds other values too: {values}")
print(f"Ardour's saved state holds the {len(settings)} settings made and the other values unchanged")
PY
