#!/usr/bin/env bash
# The whole of hollowave-jack at 48 kHz with 128-frame periods, window open (on a private Xvfb)
# and meters moving (material playing through it), against the engine's own cost:
#   - the client's CPU time (all its threads: JACK's process thread, the window, the state
#     writer) over 10 s of wall time, from /proc, as a share of one core;
#   - the engine's own share: live_cycle_bench's PluginThroughFrame at a 128-frame period;
#   - the difference, whose goal is under 2 % of one core.
# The X server and the JACK server are other processes and are not counted.
#   bench/jack/client-cpu.sh [BUILD_DIR]    (default build/linux)
# HOLLOWAVE_BENCH_SILENT=1 measures with nothing playing; HOLLOWAVE_BENCH_CLIENT_OPTIONS adds
# options to the client (--no-gui: the client without its window).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/linux}
client=$build/tools/jack/hollowave-jack
playrecord=$build/tests/hosts/jack/jack_play_record
fixture=$build/tests/hosts/host_audio_fixture
bench=$build/bench/jack/live_cycle_bench
for f in "$client" "$playrecord" "$fixture" "$bench"; do
  [[ -x "$f" ]] || { echo "build $f first (cmake --build --preset linux --target $(basename "$f"))"; exit 1; }
done
source tests/hosts/jack/jack-env.sh

exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
server_pids+=($!)
read -r -t 10 -u "$display_fd" number
export DISPLAY=":$number"

start_server jackd 48000 128
client_out="$work/client.out"
(exec_jack "$client" --name hwbench ${HOLLOWAVE_BENCH_CLIENT_OPTIONS:-}) >"$client_out" 2>"$work/client.log" &
client_pid=$!
wait_for_line "$work/client.log" "running as 'hwbench'" 10
"$fixture" generate "$work" 14 48000 0 >/dev/null
# jack_play_record drives the client named hwtest's ports; here the client is hwbench.
[[ -n "${HOLLOWAVE_BENCH_SILENT:-}" ]] || run_jack "$playrecord" hwbench "$work/main.wav" "$work/key.wav" "$work/out.wav" >/dev/null &
player=$!
sleep 2

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$client_pid/stat"; }
before=$(cpu_ticks); start=$(date +%s%N)
sleep 10
after=$(cpu_ticks); end=$(date +%s%N)
wait "$player" || true
status=$(client_status)

client_percent=$(python3 -c "print(f'{100.0 * ($after - $before) / $ticks / (($end - $start) / 1e9):.2f}')")
engine_percent=$("$bench" --benchmark_filter='PluginThroughFrame/128' --benchmark_format=json 2>/dev/null |
  python3 -c "import json,sys
b = json.load(sys.stdin)['benchmarks'][0]
seconds = b['cpu_time'] * {'ns': 1e-9, 'us': 1e-6, 'ms': 1e-3, 's': 1.0}[b['time_unit']]
print(f'{100.0 * seconds * 48000 / 128:.2f}')")
above=$(python3 -c "print(f'{$client_percent - $engine_percent:.2f}')")
echo "hollowave-jack, 48 kHz, 128-frame periods, window open, meters moving ($status)"
echo "  whole client:   $client_percent % of one core"
echo "  engine alone:   $engine_percent % of one core"
echo "  above the engine: $above % (goal: under 2 %)"
