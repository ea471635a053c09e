#!/usr/bin/env bash
# lv2_validate (Debian's lv2-dev, with sord_validate from sordi) on every Turtle file of the
# built bundle, against the LV2 vocabularies installed on the system.
#   validate.sh BUNDLE
set -euo pipefail
bundle=$1
command -v lv2_validate >/dev/null && command -v sord_validate >/dev/null ||
  { echo "lv2_validate or sord_validate is not installed (scripts/install-deps --hosts)"; exit 77; }
shopt -s nullglob
files=("$bundle"/*.ttl)
((${#files[@]} >= 3)) || { echo "FAIL: the bundle holds ${#files[@]} Turtle files"; exit 1; }
log=$(lv2_validate "${files[@]}" 2>&1) || { echo "$log"; echo "FAIL: lv2_validate"; exit 1; }
echo "$log" | tail -n 1
grep -q 'Found 0 errors' <<<"$log" || { echo "$log"; echo "FAIL: errors found"; exit 1; }
