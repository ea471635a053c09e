#!/usr/bin/env bash
# hollowave-jack under a real server sounds exactly as hollowave-render: material played into its
# ports and its outputs recorded in the same cycles (jack_play_record) equal the renderer's
# output for the same material and settings, sample for sample.
#
# The alignment is fixed: the client adds no latency (the engine has none, and each cycle's
# output comes from that cycle's input; the recording is placed by the cycles' frame times), so
# the only offset is the silence the client processed between its activation and the
# material's first frame, during which its controls glided from their reset values to the
# settings as in any freshly activated engine. The client tells the frame time of its first
# cycle (its status line, on SIGUSR1), the player that of the material's first frame; the
# reference is rendered with that much silence in front, in blocks of the period's size, and
# compared from the material's first frame on.
#   render-equivalence.sh SERVER JACK_CLIENT PLAY_RECORD FIXTURE RENDER
# SERVER: jackd (JACK2, dummy backend) or pipewire (a private PipeWire with wireplumber, the
# client under pw-jack).
set -euo pipefail
server=$1 client=$2 playrecord=$3 fixture=$4 render=$5
source "$(dirname "$0")/jack-env.sh"

settings=(--program 0 --set frequency=150 --set width=1.5 --set threshold=-34 --set ratio=8 --set depth=12
          --set attack=1 --set hold=40 --set release=250 --set key_frequency=90 --set key_width=2 --set link=0
          --set mix=80 --set output=-2 --set key_gain=4)

# PipeWire gets longer periods: without real-time scheduling, on a loaded machine, a node that is
# not ready in time has its cycle skipped (no xrun is reported to JACK clients), and fewer, longer
# cycles miss far less often.
period=128
[[ "$server" == pipewire ]] && period=1024
start_server "$server" 48000 "$period"

# One attempt: a fresh client, the material through it, the reference, the comparison.
client_out="$work/client.out"
attempt() {
  (exec_jack "$client" --no-gui --name hwtest "${settings[@]}") >"$client_out" 2>"$work/client.log" &
  client_pid=$!
  local result=0
  play_and_compare "$work/try$1" || result=1
  kill -TERM "$client_pid"; wait "$client_pid" || true; client_pid=""
  return $result
}

# A server falling behind on a loaded machine may move its clock on during the warm-up or skip a
# node's cycle (PipeWire's dummy driver does both when late): the difference then starts at a
# period's edge and runs to the end. Such a run earns up to two more attempts, each said aloud.
for try in 1 2 3; do
  attempt "$try" && exit 0
  echo "attempt $try differs"
done
exit 1
