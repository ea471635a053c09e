#!/usr/bin/env bash
# lilv's lv2bench on the built LV2 bundle, beside the CLAP module in lv2bench's own setup (48 kHz,
# 512-frame blocks, default controls, one silent input buffer, one output buffer), in one run:
# rounds alternate between lv2bench and lv2_clap_module_bench (which drives both modules through
# their binary interfaces, interleaved at random), and wall-clock nanoseconds per frame (what
# lv2bench measures) are printed as the minimum and the median over all runs, with the ratios.
# On a shared machine the minimum is the steadier figure. The goal: the LV2 module within 3 % of
# the CLAP module.
#   bench/lv2/lv2bench-vs-clap.sh [BUILD_DIR [ROUNDS]]      (default build/linux, 7 rounds)
set -euo pipefail
build=${1:-build/linux}
rounds=${2:-7}
bundle=$build/Morvane-Hollowave.lv2
bench=$build/bench/lv2/lv2_clap_module_bench
command -v lv2bench >/dev/null || { echo "lv2bench is not installed (scripts/install-deps --hosts)"; exit 1; }
[[ -d $bundle && -x $bench ]] || { echo "build the bundle and lv2_clap_module_bench first"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lv2path"
cp -r "$bundle" "$work/lv2path/"

block=512
frames=$((1 << 22))
# "minimum median" of a column of numbers.
summary() { sort -g | awk '{ v[NR] = $1 } END { print v[1], (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
: >"$work/lv2bench" >"$work/lv2" >"$work/clap"
for ((round = 1; round <= rounds; ++round)); do
  seconds=$(LV2_PATH="$work/lv2path" lv2bench -b $block -n $frames urn:morvane:hollowave | awk 'NF == 2 { print $1 }')
  awk -v s="$seconds" -v n=$frames 'BEGIN { printf "%.4f\n", s * 1e9 / n }' >>"$work/lv2bench"
  # CSV rows: name,iterations,real_time,cpu_time,time_unit,... (real time per 512-frame block);
  # the aggregate rows are left out.
  "$bench" --benchmark_filter='setup:0' --benchmark_min_time=0.2 --benchmark_repetitions=3 \
    --benchmark_enable_random_interleaving=true --benchmark_format=csv 2>/dev/null |
    awk -F, -v b=$block -v dir="$work" '
      $1 ~ /_(mean|median|stddev|cv)"?$/ { next }
      $1 ~ /BM_Lv2Module/  { printf "%.4f\n", $3 / b >> (dir "/lv2") }
      $1 ~ /BM_ClapModule/ { printf "%.4f\n", $3 / b >> (dir "/clap") }'
done
read -r lv2bench_min lv2bench_median < <(summary <"$work/lv2bench")
read -r lv2_min lv2_median < <(summary <"$work/lv2")
read -r clap_min clap_median < <(summary <"$work/clap")
awk -v am="$lv2bench_min" -v ad="$lv2bench_median" -v lm="$lv2_min" -v ld="$lv2_median" \
    -v cm="$clap_min" -v cd="$clap_median" -v r="$rounds" 'BEGIN {
  printf "wall-clock ns per frame over %d rounds (48 kHz, 512-frame blocks, silent input, default controls)\n", r
  printf "                                        minimum            median\n"
  printf "  LV2 module, lv2bench               %7.3f (%+6.2f %%) %7.3f (%+6.2f %%)\n", am, (am / cm - 1) * 100, ad, (ad / cd - 1) * 100
  printf "  LV2 module, lv2_clap_module_bench  %7.3f (%+6.2f %%) %7.3f (%+6.2f %%)\n", lm, (lm / cm - 1) * 100, ld, (ld / cd - 1) * 100
  printf "  CLAP module, lv2_clap_module_bench %7.3f            %7.3f\n", cm, cd
  printf "(percentages against the CLAP module)\n"
}'
