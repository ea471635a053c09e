#!/usr/bin/env bash
# The 64-bit ARM archive under qemu-user: the engine's tests pass on aarch64; the archive holds
# the plug-ins for aarch64 in the layout hosts expect; its CLAP module and VST3 bundle, driven by
# the aarch64 test host, render the x86-64 CLAP module's bits exactly (the engine's arithmetic
# is fixed: no fused multiply-add, its own transcendental functions); and its hollowave-render
# renders the demo with the x86-64 renderer's meters.
# usage: check-aarch64.sh <dist folder> <aarch64 build folder> <linux module-render.paths>
#                         <the x86-64 hollowave-render>
set -euo pipefail
dist=$(realpath "$1") build=$2 linux_paths=$3 linux_render=$4
linux_program=$(sed -n 's/^program=//p' "$linux_paths")
linux_clap=$(sed -n 's/^clap=//p' "$linux_paths")
arm_program=$(sed -n 's/^program=//p' "$build/module-render.paths")
qemu=(qemu-aarch64 -L /usr/aarch64-linux-gnu)

echo "the engine's tests on aarch64 (qemu-user):"
# The two programs side by side: under emulation they take minutes (some 25 times their native 17 s).
ctest --test-dir "$build" -R '^engine_(portable_)?tests$' --output-on-failure -j "$(nproc)"

shopt -s nullglob
archives=("$dist"/Morvane-Hollowave-*-linux-aarch64.tar.gz)
((${#archives[@]} == 1)) || { echo "expected one aarch64 archive in $dist (scripts/package writes it)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && tar xzf "${archives[0]}")
top=$(find "$work" -maxdepth 1 -name 'Morvane-Hollowave-*-linux-aarch64' -type d)

fail=0
for file in INSTALL.txt LICENSE.txt hollowave-render Morvane-Hollowave.clap \
  Morvane-Hollowave.vst3/Contents/aarch64-linux/Morvane-Hollowave.so \
  Morvane-Hollowave.lv2/Morvane-Hollowave.so Morvane-Hollowave.lv2/Morvane-Hollowave_ui.so Morvane-Hollowave.lv2/manifest.ttl; do
  if [[ ! -e $top/$file ]]; then
    echo "missing in the aarch64 archive: $file"; fail=1
  elif [[ $file != *.t* ]] && ! readelf -h "$top/$file" | grep -q 'Machine: *AArch64'; then
    echo "not an aarch64 binary: $file"; fail=1
  fi
done
((fail == 0)) || exit 1

"$linux_program" material "$work/material.raw"
"$linux_program" clap "$linux_clap" "$work/material.raw" "$work/x86_64.raw"
for format in clap vst3; do
  if [[ $format == clap ]]; then module=$top/Morvane-Hollowave.clap; else module=$top/Morvane-Hollowave.vst3; fi
  "${qemu[@]}" "$arm_program" "$format" "$module" "$work/material.raw" "$work/aarch64-$format.raw"
  echo -n "the aarch64 $format module against the x86-64 CLAP module: "
  "$linux_program" compare "$work/x86_64.raw" "$work/aarch64-$format.raw" || fail=1
done

demo=$work/demo
mkdir "$demo"
"$linux_render" --make-demo "$demo"
"$linux_render" "$demo/bass.wav" --sidechain "$demo/kick.wav" -o "$demo/x86_64.wav" --program 0 \
  --report "$demo/x86_64.csv" >/dev/null
"${qemu[@]}" "$top/hollowave-render" "$demo/bass.wav" --sidechain "$demo/kick.wav" -o "$demo/aarch64.wav" --program 0 \
  --report "$demo/aarch64.csv" >/dev/null
if cmp -s "$demo/x86_64.csv" "$demo/aarch64.csv"; then
  echo "the aarch64 hollowave-render: the demo's meters equal the x86-64 renderer's"
else
  echo "the aarch64 hollowave-render's meters differ from the x86-64 renderer's"; fail=1
fi
exit $fail
