#!/usr/bin/env bash
# Qtractor's plug-in scanner must list the module: one line
#   CLAP|name|audio_ins:audio_outs|midi_ins:midi_outs|params_in:params_out|flags|PATH|index|hash
# with our name, the two main channels each way (the sidechain port is not counted), no MIDI,
# 19 input and 4 read-only parameters, and the state and editor flags. The scanner exits 0 whatever happens,
# so only its line counts.
set -euo pipefail
module=${1:?usage: scan-clap.sh MODULE SOURCE_DIR}
source_dir=${2:?usage: scan-clap.sh MODULE SOURCE_DIR}
scanner=/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan

"$source_dir/scripts/install-deps" --hosts
[[ -x "$scanner" ]] || { echo "no Qtractor scanner at $scanner"; exit 1; }
[[ "$module" != *:* ]] || { echo "the scanner cannot take a path with ':' ($module)"; exit 1; }

# A copy of our own, so the scan never sees a module being rebuilt.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$module" "$scratch/Morvane-Hollowave.clap"
output=$(echo "CLAP:$scratch/Morvane-Hollowave.clap" | timeout 120 "$scanner" 2>"$scratch/stderr" || true)
echo "$output"

line=$(grep '^CLAP|' <<<"$output" | head -n 1 || true)
[[ -n "$line" ]] || { echo "the scanner did not list the module"; cat "$scratch/stderr"; exit 1; }
IFS='|' read -r type name audio midi params flags path index hash <<<"$line"
fail=0
expect() { [[ "$2" == "$3" ]] || { echo "$1: expected '$3', got '$2'"; fail=1; }; }
expect name "$name" "Morvane Hollowave"
expect "audio channels" "$audio" "2:2"
expect "MIDI ports" "$midi" "0:0"
expect "parameters in:out" "$params" "19:4"
expect path "$path" "$scratch/Morvane-Hollowave.clap"
expect index "$index" "0"
[[ ",$flags," == *,EXT,* ]] || { echo "flags '$flags' lack EXT (state save and load)"; fail=1; }
[[ ",$flags," == *,RT,* ]] || { echo "flags '$flags' lack RT"; fail=1; }
[[ ",$flags," == *,GUI,* ]] || { echo "flags '$flags' lack GUI (the x11 editor)"; fail=1; }
exit $fail
