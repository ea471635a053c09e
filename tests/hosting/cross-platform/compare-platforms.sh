#!/usr/bin/env bash
# The Windows modules under wine against the Linux modules: the same material (generated once,
# on Linux) through both platforms' CLAP and VST3 modules must give the same bits.
# usage: compare-platforms.sh <linux module-render.paths> <work folder> <windows module_render.exe>
#                             <windows .clap> <windows .vst3 bundle> <emulator...>
set -euo pipefail
paths=$1 work=$2 windows_program=$3 windows_clap=$4 windows_bundle=$5
shift 5
emulator=("$@")

if [[ ! -f $paths ]]; then
  echo "no Linux build to compare with: $paths is missing (build the linux preset first; scripts/test does)"
  exit 1
fi
linux_program=$(sed -n 's/^program=//p' "$paths")
linux_clap=$(sed -n 's/^clap=//p' "$paths")
linux_bundle=$(sed -n 's/^vst3=//p' "$paths")
for file in "$linux_program" "$linux_clap" "$linux_bundle"; do
  [[ -e $file ]] || { echo "the Linux build lacks $file (build module_render in the linux preset)"; exit 1; }
done

rm -rf "$work"
mkdir -p "$work"
"$linux_program" material "$work/material.raw"
fail=0
for format in clap vst3; do
  if [[ $format == clap ]]; then linux_module=$linux_clap windows_module=$windows_clap
  else linux_module=$linux_bundle windows_module=$windows_bundle; fi
  "$linux_program" "$format" "$linux_module" "$work/material.raw" "$work/linux-$format.raw"
  "${emulator[@]}" "$windows_program" "$format" "$windows_module" "$work/material.raw" "$work/windows-$format.raw"
  echo -n "$format, Windows against Linux: "
  "$linux_program" compare "$work/linux-$format.raw" "$work/windows-$format.raw" || fail=1
done
exit $fail
