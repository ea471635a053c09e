#!/usr/bin/env bash
# One version everywhere: the project() version of the release build names every package file
# and is the Debian package's Version, what the packaged modules report to hosts (the VST3
# module's class information; the LV2 bundle's minor and micro version, LV2 having no major),
# and what the install notes and manual pages say. A stale file of another version in dist/
# fails too: a user would not know which is current.
# usage: check-versions.sh <dist folder> <release package-contents.txt> <package-tests.paths>
#        [--aarch64]   (the aarch64 archive is expected too)
set -euo pipefail
dist=$(realpath "$1") contents=$2 tests_paths=$3 aarch64=${4:-}
version=$(sed -n 's/^version=//p' "$contents")
module_version=$(sed -n 's/^module_version=//p' "$tests_paths")
[[ $version =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] || { echo "no x.y.z version in $contents"; exit 1; }
minor=${BASH_REMATCH[2]} micro=${BASH_REMATCH[3]}
fail=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; fail=1; fi; }

expected=(Morvane-Hollowave-$version-linux-x86_64.tar.gz morvane-hollowave_${version}_amd64.deb
          Morvane-Hollowave-$version-windows-x64.zip Morvane-Hollowave-$version-windows-x64-setup.exe)
[[ $aarch64 == --aarch64 ]] && expected+=(Morvane-Hollowave-$version-linux-aarch64.tar.gz)
for file in "${expected[@]}"; do
  check "dist/$file" '[[ -f $dist/$file ]]'
done
shopt -s nullglob
for file in "$dist"/Morvane-Hollowave-* "$dist"/morvane-hollowave_*; do
  check "$(basename "$file") is of version $version" '[[ $file == *[-_]$version[-_]* ]]'
done
((fail == 0)) || exit 1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
deb=$dist/morvane-hollowave_${version}_amd64.deb
check "the Debian package's Version is $version" '[[ $(dpkg-deb -f "$deb" Version) == "$version" ]]'
dpkg-deb -x "$deb" "$work/deb"
check "the packaged VST3 module reports $version" \
  '[[ $("$module_version" "$work/deb/usr/lib/vst3/Morvane-Hollowave.vst3") == "$version" ]]'
for page in "$work"/deb/usr/share/man/man1/*.1.gz; do
  check "$(basename "$page") names $version" 'zcat "$page" | grep -q "^\.TH .*\"Morvane Hollowave $version\""'
done

# lv2_bundle <folder> <what>: the bundle's minor and micro version.
lv2_bundle() {
  local ttl=$1/Morvane-Hollowave.ttl
  check "$2: LV2 minor version $minor" 'grep -q "lv2:minorVersion $minor ;" "$ttl"'
  check "$2: LV2 micro version $micro" 'grep -q "lv2:microVersion $micro ;" "$ttl"'
}
lv2_bundle "$work/deb/usr/lib/lv2/Morvane-Hollowave.lv2" "the Debian package"

for archive in "${expected[@]}"; do
  [[ $archive == Morvane-Hollowave-*.tar.gz || $archive == *.zip ]] || continue
  name=${archive%.tar.gz}
  name=${name%.zip}
  mkdir -p "$work/$name"
  (cd "$work/$name" && cmake -E tar xf "$dist/$archive")
  top=$work/$name/$name
  check "$archive has its top folder $name" '[[ -d $top ]]'
  check "$archive: the install note names $version" 'grep -q "^Morvane Hollowave $version for " "$top/INSTALL.txt"'
  [[ -d $top/Morvane-Hollowave.lv2 ]] && lv2_bundle "$top/Morvane-Hollowave.lv2" "$archive"
  if [[ $archive == *-linux-x86_64.tar.gz ]]; then
    check "$archive: the VST3 module reports $version" \
      '[[ $("$module_version" "$top/Morvane-Hollowave.vst3") == "$version" ]]'
  fi
done
exit $fail
