#!/usr/bin/env bash
# What 32 instances cost an Ardour session when it loads: the session of
# tests/hosts/ardour/big-session.lua (32 stereo tracks, the VST3 module on each, keyed by one
# kick track), saved, then loaded by Ardour's headless Lua tool several times, beside the same
# session without the plug-in. Each load is timed by /usr/bin/time -v: wall clock from start to
# the loaded session's plug-in count, and the peak resident set size. Prints every run, the
# median of each, and the difference per instance. Ardour's own peak memory moves by tens of MiB
# from one load to the next (the spread is printed): a difference per instance smaller than that
# spread over 32 is below what this measures.
#   bench/ardour/big-session.sh [BUILD_DIR [RUNS]]      (default build/linux, 5 runs)
set -euo pipefail
build=${1:-build/linux}
runs=${2:-5}
instances=32
here=$(cd "$(dirname "$0")/../../tests/hosts/ardour" && pwd)
bundle=$build/Morvane-Hollowave.vst3
[[ -d $bundle ]] || { echo "build hollowave_vst3 first"; exit 1; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is not installed"; exit 1; }
source "$here/ardour-env.sh"
# Skips with exit 77 when Ardour is missing; sets `work`.
ardour_session_work VST3 "$bundle" "$here"
export HOLLOWAVE_TRACKS=$instances HOLLOWAVE_PLAYERS=0

# One saved session per case, each in its own folder.
make_session() {
  local name=$1 plugins=$2
  mkdir -p "$work/$name"
  # The tool often crashes on its way out after saving (the marker tells); the shell's note of
  # that crash stays in the subshell.
  (HOLLOWAVE_WORK="$work/$name" HOLLOWAVE_PLUGINS=$plugins HOLLOWAVE_STAGE=build \
    timeout 300 ardour7-lua "$here/big-session.lua" >"$work/$name/build.log" 2>&1 || true) 2>/dev/null
  [[ -f "$work/$name/saved" ]] || { cat "$work/$name/build.log"; echo "the $name session was not saved"; exit 1; }
}
make_session plain 0
make_session plugins 1

# "seconds kilobytes" of one load, or nothing when the load did not finish.
load_once() {
  local name=$1 plugins=$2
  rm -f "$work/$name/loaded"
  HOLLOWAVE_WORK="$work/$name" HOLLOWAVE_PLUGINS=$plugins HOLLOWAVE_STAGE=load \
    /usr/bin/time -v -o "$work/$name/time" timeout 300 /usr/lib/ardour7/luasession "$here/big-session.lua" \
    >"$work/$name/load.log" 2>&1 || true
  [[ -f "$work/$name/loaded" ]] || { cat "$work/$name/load.log" >&2; return 1; }
  awk -F': ' '
    /Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + t[i] }
    /Maximum resident set size/ { kb = $2 }
    END { printf "%.3f %d\n", s, kb }' "$work/$name/time"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The environment of ardour7-lua (its wrapper script) without the wrapper, so /usr/bin/time
# measures Ardour itself.
eval "$(grep '^export ' "$(command -v ardour7-lua)")"
: >"$work/plain.runs" >"$work/plugins.runs"
printf '%-8s %-26s %s\n' run "without plug-in (s, MiB)" "with $instances instances (s, MiB)"
for ((run = 1; run <= runs; ++run)); do
  plain=$(load_once plain 0) || { echo "a load without the plug-in failed"; exit 1; }
  plugins=$(load_once plugins 1) || { echo "a load with the plug-in failed"; exit 1; }
  echo "$plain" >>"$work/plain.runs"
  echo "$plugins" >>"$work/plugins.runs"
  printf '%-8s %-26s %s\n' "$run" \
    "$(awk '{ printf "%.2f %.1f", $1, $2 / 1024 }' <<<"$plain")" "$(awk '{ printf "%.2f %.1f", $1, $2 / 1024 }' <<<"$plugins")"
done
plain_s=$(cut -d' ' -f1 "$work/plain.runs" | median)
plain_kb=$(cut -d' ' -f2 "$work/plain.runs" | median)
plugins_s=$(cut -d' ' -f1 "$work/plugins.runs" | median)
plugins_kb=$(cut -d' ' -f2 "$work/plugins.runs" | median)
awk -v ps="$plain_s" -v pk="$plain_kb" -v s="$plugins_s" -v k="$plugins_kb" -v n=$instances 'BEGIN {
  printf "median load: %.2f s without the plug-in, %.2f s with %d instances: %.1f ms per instance\n",
    ps, s, n, (s - ps) * 1000 / n
  printf "median peak RSS: %.1f MiB without, %.1f MiB with: %.2f MiB per instance\n",
    pk / 1024, k / 1024, (k - pk) / 1024 / n }'
spread() { cut -d' ' -f2 "$1" | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.1f-%.1f MiB", lo / 1024, hi / 1024 }'; }
echo "peak RSS spread: $(spread "$work/plain.runs") without, $(spread "$work/plugins.runs") with"
