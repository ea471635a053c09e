#!/usr/bin/env bash
# The Debian package on this machine, as a user installs it: lintian finds no error in it;
# `dpkg -i` installs it; lilv lists the plug-in from /usr/lib/lv2; our test host loads the CLAP
# module and the VST3 bundle from /usr/lib/clap and /usr/lib/vst3 and they render the same bits
# as the build's own modules (stripping changed nothing that runs); /usr/bin/hollowave-render
# renders the demo with the same meters as the build's renderer; and `dpkg -r` leaves none of
# the package's files or folders behind.
# It installs and removes a system package, so it runs only where that is allowed: as root, with
# HOLLOWAVE_SYSTEM_PACKAGE_TESTS=1 (scripts/test sets it; CI runs on a fresh machine).
# usage: check-deb.sh <dist folder> <linux module-render.paths> <the build's hollowave-render>
set -euo pipefail
if [[ ${HOLLOWAVE_SYSTEM_PACKAGE_TESTS:-} != 1 || $(id -u) != 0 ]]; then
  echo "check-deb: installs a system package; runs as root with HOLLOWAVE_SYSTEM_PACKAGE_TESTS=1 only" >&2
  exit 2
fi
dist=$(realpath "$1") paths=$2 build_render=$3
package=morvane-hollowave
program=$(sed -n 's/^program=//p' "$paths")
clap=$(sed -n 's/^clap=//p' "$paths")
bundle=$(sed -n 's/^vst3=//p' "$paths")

shopt -s nullglob
debs=("$dist"/${package}_*_amd64.deb)
((${#debs[@]} == 1)) || { echo "expected one $package .deb in $dist (scripts/package writes it)"; exit 1; }
deb=${debs[0]}
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
  echo "$package is installed already: remove it first (dpkg -r $package)"
  exit 1
fi

work=$(mktemp -d)
installed=0
cleanup() {
  ((installed == 0)) || dpkg -r "$package" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail=0

# Errors fail the check; warnings are shown (none are expected: the package has no overrides).
lintian --fail-on error "$deb" >"$work/lintian" 2>&1 || { echo "lintian reports an error in $deb:"; fail=1; }
grep -v 'running with root privileges' "$work/lintian" || echo "lintian: no error, no warning"

dpkg-deb -c "$deb" | awk '{print substr($6, 3)}' | sed 's|/$||; /^$/d' >"$work/paths"
dpkg -i "$deb"
installed=1

echo -n "lv2ls from /usr/lib/lv2: "
LV2_PATH=/usr/lib/lv2 lv2ls | grep -x 'urn:morvane:hollowave' || { echo "the plug-in is not listed"; fail=1; }
description=$(LV2_PATH=/usr/lib/lv2 lv2info urn:morvane:hollowave)
grep -q 'Bundle: *file:///usr/lib/lv2/Morvane-Hollowave.lv2/$' <<<"$description" ||
  { echo "lv2info names another bundle"; fail=1; }

"$program" material "$work/material.raw"
for format in clap vst3; do
  if [[ $format == clap ]]; then built=$clap system=/usr/lib/clap/Morvane-Hollowave.clap
  else built=$bundle system=/usr/lib/vst3/Morvane-Hollowave.vst3; fi
  "$program" "$format" "$built" "$work/material.raw" "$work/built-$format.raw"
  "$program" "$format" "$system" "$work/material.raw" "$work/system-$format.raw"
  echo -n "$format from $system against the build's: "
  "$program" compare "$work/built-$format.raw" "$work/system-$format.raw" || fail=1
done

demo=$work/demo
mkdir "$demo"
/usr/bin/hollowave-render --make-demo "$demo"
/usr/bin/hollowave-render "$demo/bass.wav" --sidechain "$demo/kick.wav" -o "$demo/ducked.wav" --program 0 \
  --report "$demo/meters.csv"
"$build_render" "$demo/bass.wav" --sidechain "$demo/kick.wav" -o "$demo/built.wav" --program 0 \
  --report "$demo/built-meters.csv" >/dev/null
[[ -s $demo/ducked.wav ]] || { echo "/usr/bin/hollowave-render wrote no demo"; fail=1; }
cmp "$demo/meters.csv" "$demo/built-meters.csv" && echo "/usr/bin/hollowave-render: the demo's meters equal the build's" ||
  { echo "/usr/bin/hollowave-render's meters differ from the build's renderer"; fail=1; }

dpkg -r "$package"
installed=0
# Left behind: a path of the package that is still there and that no other package owns.
left=0
while read -r path; do
  [[ -e /$path ]] || continue
  dpkg-query -S "/$path" >/dev/null 2>&1 && continue
  echo "left behind after dpkg -r: /$path"
  left=1
done <"$work/paths"
((left == 0)) && echo "dpkg -r: none of the package's $(wc -l <"$work/paths") paths left behind" || fail=1
exit $fail
