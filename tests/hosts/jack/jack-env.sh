# Shared by the JACK tests: a private server that no other test or user meets, and helpers.
#   source jack-env.sh; start_server jackd|pipewire [RATE] [PERIOD]; run_jack CMD...; stop_server
# jackd: JACK2 on the dummy backend under a name of its own, in synchronous mode (every client
# of a cycle finishes within it). pipewire: a PipeWire daemon and wireplumber in a private
# XDG_RUNTIME_DIR (without a session bus they warn and carry on), its dummy driver running the
# graph; JACK clients reach it through pw-jack with the period as their quantum.
export JACK_NO_START_SERVER=1
work=$(mktemp -d)
server_kind=""
server_pids=()
jack_server_name="hollowave-test-$$-$RANDOM"
jack_period=128
jack_rate=48000

run_jack() {
  if [[ "$server_kind" == pipewire ]]; then
    pw-jack -s "$jack_rate" -p "$jack_period" "$@"
  else
    JACK_DEFAULT_SERVER="$jack_server_name" "$@"
  fi
}

# exec_jack CMD...: becomes CMD as run_jack runs it; in the background as
#   (exec_jack CMD...) & pid=$!   so that $! is CMD's own process.
exec_jack() {
  if [[ "$server_kind" == pipewire ]]; then
    exec pw-jack -s "$jack_rate" -p "$jack_period" "$@"
  else
    JACK_DEFAULT_SERVER="$jack_server_name" exec "$@"
  fi
}

start_server() {
  server_kind=$1 jack_rate=${2:-48000} jack_period=${3:-128}
  if [[ "$server_kind" == pipewire ]]; then
    for tool in pipewire wireplumber pw-jack; do
      command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps --hosts)"; exit 77; }
    done
    export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
    mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
    chmod 700 "$XDG_RUNTIME_DIR"
    unset DBUS_SESSION_BUS_ADDRESS PIPEWIRE_REMOTE
    pipewire >>"$work/pipewire.log" 2>&1 &
    server_pids+=($!)
    for _ in $(seq 50); do [[ -S "$XDG_RUNTIME_DIR/pipewire-0" ]] && break; sleep 0.1; done
    wireplumber >>"$work/wireplumber.log" 2>&1 &
    server_pids+=($!)
  else
    command -v jackd >/dev/null || { echo "jackd2 is not installed (scripts/install-deps --hosts)"; exit 77; }
    jackd -n "$jack_server_name" --no-realtime --sync -d dummy -r "$jack_rate" -p "$jack_period" \
      >>"$work/jackd.log" 2>&1 &
    server_pids+=($!)
  fi
  for _ in $(seq 100); do
    run_jack jack_lsp >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "the $server_kind server did not start:"; cat "$work"/*.log; return 1
}

stop_server() {
  local pid
  for pid in "${server_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${server_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  server_pids=()
}

# wait_for_port NAME [SECONDS]: true once the port exists.
wait_for_port() {
  local tries=$(( ${2:-10} * 10 ))
  for _ in $(seq "$tries"); do
    run_jack jack_lsp 2>/dev/null | grep -qx "$1" && return 0
    sleep 0.1
  done
  return 1
}

# wait_for_line FILE TEXT [SECONDS]: true once FILE holds a line with TEXT.
wait_for_line() {
  local tries=$(( ${3:-10} * 10 ))
  for _ in $(seq "$tries"); do
    grep -q -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# client_status: asks the client at $client_pid (stdout in $client_out) for its status line
# (SIGUSR1) and prints it.
client_status() {
  local before
  before=$(wc -l <"$client_out")
  kill -USR1 "$client_pid"
  for _ in $(seq 50); do
    (( $(wc -l <"$client_out") > before )) && { tail -1 "$client_out"; return 0; }
    sleep 0.1
  done
  echo "no status line from the client" >&2
  return 1
}

# play_and_compare DIR: plays fresh material through the client named hwtest (at $client_pid,
# with "${settings[@]}") and compares the recording with hollowave-render's output for the
# same settings, placed at the client's first cycle (see render-equivalence.sh). Needs
# $playrecord, $fixture, $render and $jack_period.
play_and_compare() {
  local dir=$1 start first warmup
  mkdir -p "$dir"
  "$fixture" generate "$dir" 3 "$jack_rate" 0 >/dev/null
  start=$(run_jack "$playrecord" hwtest "$dir/main.wav" "$dir/key.wav" "$dir/recorded.wav" |
          sed -n 's/^start_frame //p')
  first=$(client_status | sed -n 's/.*first_frame=\([0-9]*\).*/\1/p')
  [[ -n "$start" && -n "$first" ]] || return 1
  warmup=$(( (start - first + 4294967296) % 4294967296 ))
  echo "material at frame $start, client's first cycle at $first: $warmup frames of warm-up"
  "$fixture" generate "$dir" 3 "$jack_rate" "$warmup" >/dev/null
  "$render" "$dir/main-warm.wav" --sidechain "$dir/key-warm.wav" -o "$dir/reference.wav" --block "$jack_period" \
    "${settings[@]}" >/dev/null
  "$fixture" compare "$dir/recorded.wav" "$dir/reference.wav" 0 "$warmup"
}

cleanup_jack_test() {
  [[ -n "${client_pid:-}" ]] && kill -KILL "$client_pid" 2>/dev/null
  stop_server
  [[ -n "${HOLLOWAVE_KEEP:-}" ]] || rm -rf "$work"
}
trap cleanup_jack_test EXIT
