#!/usr/bin/env bash
# hollowave-jack waits for a server that is not there yet, and once it runs, the server goes
# away under the client and comes back at another rate: the client says so
# in one line, keeps running, joins the new server within its one-second retry at the new rate,
# registers its ports again, restores its --connect connections, follows a change of the block
# size, and processes exactly as the renderer does at that rate (each new session starts the
# plug-in afresh; the block size changes nothing of the sound). SIGTERM then ends it within a
# second with status 0.
#   reconnect.sh JACK_CLIENT PLAY_RECORD FIXTURE RENDER
set -euo pipefail
client=$1 playrecord=$2 fixture=$3 render=$4
source "$(dirname "$0")/jack-env.sh"
settings=(--program 2 --set threshold=-40 --set mix=90)
client_out="$work/client.out"

# connected OURS OTHER: jack_lsp -c lists OTHER under hwtest:OURS.
connected() {
  run_jack jack_lsp -c "hwtest:$1" | grep -qx "   $2"
}

# Started before its server: one line says it waits, and it joins the server once it is up.
server_kind=jackd
(exec_jack "$client" --no-gui --name hwtest --connect main_l=system:capture_1 --connect key_r=system:capture_2 \
  --connect out_l=system:playback_1 "${settings[@]}") >"$client_out" 2>"$work/client.log" &
client_pid=$!
sleep 2.5
[[ $(grep -c "no JACK server" "$work/client.log") == 1 ]] || { echo "not one line while waiting:"; cat "$work/client.log"; exit 1; }
start_server jackd 48000 128
wait_for_line "$work/client.log" "running as 'hwtest'" 10
for pair in main_l=system:capture_1 key_r=system:capture_2 out_l=system:playback_1; do
  connected "${pair%%=*}" "${pair#*=}" || { echo "not connected at start: $pair"; exit 1; }
done

# The server dies without a word to its clients.
kill -KILL "${server_pids[0]}"; wait "${server_pids[0]}" 2>/dev/null || true; server_pids=()
wait_for_line "$work/client.log" "went away" 5 || { echo "the client did not notice"; cat "$work/client.log"; exit 1; }
sleep 1.5
kill -0 "$client_pid" || { echo "the client ended with its server"; exit 1; }
[[ $(grep -c "went away" "$work/client.log") == 1 ]] || { echo "more than one line for one loss"; exit 1; }

start_server jackd 44100 128
for _ in $(seq 50); do
  [[ $(grep -c "running as 'hwtest'" "$work/client.log") == 2 ]] && break
  sleep 0.1
done
[[ $(grep -c "running as 'hwtest'" "$work/client.log") == 2 ]] || { echo "no reconnection"; cat "$work/client.log"; exit 1; }
grep -q "running as 'hwtest' at 44100 Hz" "$work/client.log" || { echo "the new rate was not taken"; exit 1; }
for pair in main_l=system:capture_1 key_r=system:capture_2 out_l=system:playback_1; do
  connected "${pair%%=*}" "${pair#*=}" || { echo "not connected again: $pair"; exit 1; }
done
# The block size changes under the running client; the material then goes through its new
# session at the new size.
run_jack jack_bufsize 256 >/dev/null
jack_period=256
client_status | grep -q " rate=44100 period=256 " || { echo "the new block size was not taken"; exit 1; }
play_and_compare "$work/after"

stopped=$(date +%s%N)
kill -TERM "$client_pid"
status=0; wait "$client_pid" || status=$?
client_pid=""
elapsed_ms=$(( ($(date +%s%N) - stopped) / 1000000 ))
echo "SIGTERM: status $status after $elapsed_ms ms"
(( status == 0 && elapsed_ms < 1000 ))
