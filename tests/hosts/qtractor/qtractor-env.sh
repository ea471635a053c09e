# Sourced by the Qtractor scripts: a private Xvfb server, a private JACK dummy server and a
# Qtractor started on them with the ALSA sequencer shim preloaded, all ended on exit.
#   prepare_work MODULE TOOLS...    exits 77 when a tool is missing; sets work to a fresh folder
#                                   (kept when HOLLOWAVE_KEEP is set) holding a copy of the module
#                                   (a .clap file or a .lv2 bundle, then on LV2_PATH), sets plugin
#                                   to what a session names it by (the copy's path or the LV2
#                                   URI), and ends everything started here on exit
#   start_servers WORK SHIM         Xvfb and jackd; sets DISPLAY, JACK_DEFAULT_SERVER
#   write_session FILE CLIP PLUGIN LENGTH PARAMS... a session: one stereo track, the clip at
#                                   frame 0, the plug-in (a .clap path or an LV2 URI) as its only
#                                   plug-in (PARAMS: index=value)
#   start_qtractor WORK SESSION     Qtractor with its own configuration; waits for the session
#   open_editor WORK                opens the plug-in's own editor (a double-click on its entry in
#                                   the track's plug-in list); sets editor to its X window
#   start_with_editor WORK          all of it for a second of silence through the plug-in: the
#                                   session, the servers, Qtractor and the editor
#   pixels_off SNAPSHOT ARGS...     how many pixels of the editor differ from SNAPSHOT's offscreen
#                                   picture with ARGS (its --set and --program options)
#   stop_all                        ends what was started, by process id

# JACK keeps one machine-wide registry in /dev/shm with room for a few servers, and a server that
# ended badly (a test run that was killed) keeps its place there for good: enough of them and no
# server starts. Where the system allows it (root), each run gets a /dev/shm of its own, so
# nothing an earlier run left behind can get in the way. The sourcing script starts over inside.
if [[ -z "${HOLLOWAVE_PRIVATE_SHM:-}" ]] && unshare -m --propagation private true 2>/dev/null; then
  export HOLLOWAVE_PRIVATE_SHM=1
  exec unshare -m --propagation private bash -c 'mount -t tmpfs tmpfs /dev/shm && exec bash "$0" "$@"' "$0" "$@"
fi

pids=()
period=1024

prepare_work() {
  local module=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps --hosts)"; exit 77; }
  done
  work=$(mktemp -d)
  trap 'stop_all; [[ -n "${HOLLOWAVE_KEEP:-}" ]] || rm -rf "$work"' EXIT
  if [[ -d "$module" ]]; then
    # Qtractor lists LV2 plug-ins through lilv, from the folders on LV2_PATH; the manifest's
    # first subject is the plug-in.
    mkdir -p "$work/lv2"
    cp -r "$module" "$work/lv2/"
    export LV2_PATH="$work/lv2"
    plugin=$(grep -m 1 -o '^<[^>]*>' "$module/manifest.ttl" | tr -d '<>')
  else
    cp "$module" "$work/Morvane-Hollowave.clap"
    plugin="$work/Morvane-Hollowave.clap"
  fi
}

# Newest first, so Qtractor leaves its JACK server before the server goes. A JACK server must
# end by itself: one that is killed leaves its entry in the machine's JACK registry, and enough
# such entries keep every later server from starting.
stop_all() {
  local i pid
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[$i]}
    kill -TERM "$pid" 2>/dev/null || continue
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  pids=()
}

start_servers() {
  local work=$1
  Xvfb -displayfd 5 -screen 0 1600x1200x24 -nolisten tcp 5>"$work/display" >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  local i number=""
  for i in $(seq 100); do
    number=$(head -n 1 "$work/display" 2>/dev/null || true)
    [[ -n "$number" ]] && break
    sleep 0.1
  done
  [[ -n "$number" ]] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; return 1; }
  export DISPLAY=":$number"
  export JACK_DEFAULT_SERVER="hollowave-$$" JACK_NO_START_SERVER=1
  jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p $period >"$work/jackd.log" 2>&1 &
  pids+=($!)
  local i
  for i in $(seq 50); do jack_lsp >/dev/null 2>&1 && return 0; sleep 0.2; done
  echo "jackd did not start"; cat "$work/jackd.log"; return 1
}

write_session() {
  local file=$1 clip=$2 plugin=$3 length=$4 type=CLAP label=audio.morvane.hollowave
  shift 4
  [[ "$plugin" == *.clap ]] || { type=LV2; label=$plugin; }
  local params="" setting
  for setting in "$@"; do params+="      <param index=\"${setting%%=*}\">${setting#*=}</param>"$'\n'; done
  cat >"$file" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE qtractorSession>
<session version="Qtractor 0.9.31" name="hollowave">
 <properties>
  <directory>$(dirname "$file")</directory>
  <sample-rate>48000</sample-rate>
  <tempo>120</tempo>
  <ticks-per-beat>960</ticks-per-beat>
  <beats-per-bar>4</beats-per-bar>
  <beat-divisor>2</beat-divisor>
 </properties>
 <state><loop-start>0</loop-start><loop-end>0</loop-end><punch-in>0</punch-in><punch-out>0</punch-out></state>
 <tracks>
  <track name="Bass" type="audio">
   <properties><input-bus>Master</input-bus><output-bus>Master</output-bus></properties>
   <state><mute>0</mute><solo>0</solo><record>0</record><monitor>0</monitor><gain>1</gain><panning>0</panning></state>
   <view><height>96</height></view>
   <clips>
    <clip name="material">
     <properties>
      <name>material</name><start>0</start><offset>0</offset><length>$length</length>
      <gain>1</gain><panning>0</panning><mute>0</mute>
      <fade-in type="Linear">0</fade-in><fade-out type="Linear">0</fade-out>
     </properties>
     <audio-clip><filename>$clip</filename></audio-clip>
    </clip>
   </clips>
   <plugins>
    <plugin type="$type">
     <filename>$plugin</filename>
     <index>0</index>
     <label>$label</label>
     <activated>1</activated>
     <params>
$params     </params>
    </plugin>
   </plugins>
  </track>
 </tracks>
</session>
XML
}

start_qtractor() {
  local work=$1 session=$2
  mkdir -p "$work/home" && chmod 700 "$work/home"
  (cd "$work" && HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/home" \
     LD_PRELOAD="$shim" exec qtractor "$session" >"$work/qtractor.log" 2>&1) &
  pids+=($!)
  local i
  for i in $(seq 100); do
    jack_lsp 2>/dev/null | grep -q '^Qtractor:Master/out_2$' && xwininfo -root -tree 2>/dev/null | grep -q "$(basename "$session")" \
      && return 0
    sleep 0.2
  done
  echo "Qtractor did not open the session"; cat "$work/qtractor.log"; return 1
}

# Qtractor's main window opens at 0,0 with the track's plug-in list at a fixed place; the
# editor's window is the child of the window titled after the plug-in and the track.
open_editor() {
  local work=$1 i top=""
  xdotool mousemove 180 179 click --repeat 2 --delay 80 1
  for i in $(seq 50); do
    top=$(xdotool search --name "^Morvane Hollowave - Bass" 2>/dev/null | head -n 1 || true)
    [[ -n "$top" ]] && break
    sleep 0.2
  done
  [[ -n "$top" ]] || { echo "Qtractor opened no editor window"; return 1; }
  editor=""
  for i in $(seq 50); do
    editor=$(xwininfo -children -id "$top" 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p' | head -n 1)
    [[ -n "$editor" ]] && xwininfo -id "$editor" | grep -q IsViewable && break
    sleep 0.2
  done
  [[ -n "$editor" ]] || { echo "the editor window has no child of the plug-in's own"; return 1; }
  xdotool windowraise "$top"
  sleep 0.5
}

start_with_editor() {
  local work=$1
  sox -n -r 48000 -c 2 -b 32 -e floating-point "$work/silence.wav" trim 0 1
  write_session "$work/hollowave.qtr" "$work/silence.wav" "$plugin" 48000
  start_servers "$work"
  unset DPF_SCALE_FACTOR
  start_qtractor "$work" "$work/hollowave.qtr"
  open_editor "$work"
}

pixels_off() {
  local snapshot=$1
  shift
  import -window "$editor" "$work/host.png"
  "$snapshot" -o "$work/offscreen.png" "$@"
  compare -metric AE "$work/host.png" "$work/offscreen.png" "$work/difference.png" 2>&1 || true
}
