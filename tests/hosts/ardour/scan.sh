#!/usr/bin/env bash
# Ardour's VST3 scanner on a copy of the bundle: it must load the module, list the processor
# class with its identity and buses, and write its index entry without an error.
#   scan.sh BUNDLE
set -euo pipefail
bundle=$1
scanner=/usr/lib/ardour7/ardour-vst3-scanner
[[ -x $scanner ]] || { echo "Ardour is not installed (scripts/install-deps --hosts)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$bundle" "$work/"
# The scanner's exit status says nothing; its log and its index entry do.
XDG_CACHE_HOME="$work/cache" LD_LIBRARY_PATH=/usr/lib/ardour7 \
  "$scanner" -f -v "$work/Morvane-Hollowave.vst3" >"$work/scan.log" 2>&1 || true
cat "$work/scan.log"
fail() { echo "FAIL: $*"; exit 1; }
! grep -q '\[ERROR\]' "$work/scan.log" || fail "the scanner reported an error"
grep -q "Class: 0 'Morvane Hollowave' 'Audio Module Class'" "$work/scan.log" || fail "processor class"
grep -q 'dir: kInput type: kAux' "$work/scan.log" || fail "sidechain bus"
entry=$(find "$work/cache" -name '*.v3i' | head -n 1)
[[ -n "$entry" ]] || fail "no index entry"
for expected in 'uid="2046504473616C637748764D6E76724D"' 'name="Morvane Hollowave"' 'vendor="Morvane"' \
                'category="Fx|Dynamics|EQ"' 'version="0.1.1"' 'n_inputs="2"' 'n_outputs="2"' \
                'n_aux_inputs="2"' 'n_aux_outputs="0"' 'n_midi_inputs="0"'; do
  grep -qF "$expected" "$entry" || fail "index entry lacks $expected"
done
echo "index entry: $entry"
