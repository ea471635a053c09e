#!/usr/bin/env bash
# The release archives as a user gets them: unpacked into a folder whose path has spaces and
# non-ASCII letters, each holds its install note, the licence and the plug-ins in the layout
# hosts expect, and the modules load from there (Windows ones under wine) and give the same
# bits as each other on the same material.
# usage: check-packages.sh <dist folder> <linux module-render.paths> <windows module-render.paths>
#                          <emulator...>
set -euo pipefail
dist=$(realpath "$1") linux_paths=$2 windows_paths=$3
shift 3
emulator=("$@")

for paths in "$linux_paths" "$windows_paths"; do
  [[ -f $paths ]] || { echo "no $paths: build the linux and windows-tests presets first"; exit 1; }
done
linux_program=$(sed -n 's/^program=//p' "$linux_paths")
windows_program=$(sed -n 's/^program=//p' "$windows_paths")

shopt -s nullglob
linux_archives=("$dist"/Morvane-Hollowave-*-linux-x86_64.tar.gz)
windows_archives=("$dist"/Morvane-Hollowave-*-windows-x64.zip)
if ((${#linux_archives[@]} != 1 || ${#windows_archives[@]} != 1)); then
  echo "expected one archive per platform in $dist (scripts/package writes them)"
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unpacked="$work/Plug-ins de prueba ñandú"
mkdir -p "$unpacked"
(cd "$unpacked" && tar xzf "${linux_archives[0]}" && cmake -E tar xf "${windows_archives[0]}")

fail=0
expect() { [[ -e $2 ]] || { echo "missing in the $1 archive: ${2#"$unpacked"/}"; fail=1; }; }
linux_top=$(find "$unpacked" -maxdepth 1 -name '*-linux-x86_64' -type d)
windows_top=$(find "$unpacked" -maxdepth 1 -name '*-windows-x64' -type d)
for file in INSTALL.txt LICENSE.txt Morvane-Hollowave.clap Morvane-Hollowave.vst3/Contents/x86_64-linux/Morvane-Hollowave.so; do
  expect Linux "$linux_top/$file"
done
for file in INSTALL.txt LICENSE.txt Morvane-Hollowave.clap Morvane-Hollowave.vst3/Contents/x86_64-win/Morvane-Hollowave.vst3; do
  expect Windows "$windows_top/$file"
done
version=${linux_top##*/Morvane-Hollowave-}
version=${version%-linux-x86_64}
grep -q "Morvane Hollowave $version for Linux" "$linux_top/INSTALL.txt" || { echo "the Linux note names no version $version"; fail=1; }
grep -q "Morvane Hollowave $version for Windows" "$windows_top/INSTALL.txt" || { echo "the Windows note names no version $version"; fail=1; }
((fail == 0)) || exit 1

"$linux_program" material "$work/material.raw"
"$linux_program" clap "$linux_top/Morvane-Hollowave.clap" "$work/material.raw" "$work/linux-clap.raw"
"$linux_program" vst3 "$linux_top/Morvane-Hollowave.vst3" "$work/material.raw" "$work/linux-vst3.raw"
"${emulator[@]}" "$windows_program" clap "$windows_top/Morvane-Hollowave.clap" "$work/material.raw" "$work/windows-clap.raw"
"${emulator[@]}" "$windows_program" vst3 "$windows_top/Morvane-Hollowave.vst3" "$work/material.raw" "$work/windows-vst3.raw"
for render in linux-vst3 windows-clap windows-vst3; do
  echo -n "$render against linux-clap, from the archives: "
  "$linux_program" compare "$work/linux-clap.raw" "$work/$render.raw" || fail=1
done
exit $fail
