#!/usr/bin/env bash
# Builds the release game with the benchmarks, runs every benchmark and prints
# one table: each figure beside its budget. About ten minutes on two cores;
# the figures mean most on an otherwise idle machine. The benchmarks' own
# reports (every sample, each thread's share) go to build/bench/bench.log.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/bench

tools/setup.sh --tests
if ! dpkg-query -W -f='${Status}' libbenchmark-dev 2>/dev/null | grep -q 'ok installed'; then
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  echo "Installing: libbenchmark-dev"
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends libbenchmark-dev
fi

cmake --preset release -B "$build" -DBENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target one-shot-before-dawn hot_paths game_bench minimal_window \
  prompt_floor prompt_floor_bench minimal_terminal minimal_terminal_bare start_up_bench

log=$build/bench.log
table=$build/bench-table.md
: >"$log"
trap 'echo "bench: a benchmark failed; its report is in $log" >&2' ERR
mesa=$(dpkg-query -W -f='${Version}' libgl1-mesa-dri 2>/dev/null || echo unknown)
cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
{
  echo "Measured $(date -u +%Y-%m-%d) on $(nproc) cores ($cpu), Xvfb, Mesa $mesa llvmpipe."
  echo
  echo "| what | figure | budget | verdict |"
  echo "| --- | --- | --- | --- |"
  "$build/bench/hot_paths" --benchmark_enable_random_interleaving=true 2>>"$log"
  "$build/bench/game_bench" 2>>"$log"
  "$build/bench/prompt_floor_bench" 2>>"$log"
  "$build/bench/start_up_bench" 2>>"$log"
  bench/terminal_prompt.sh "$build/app/one-shot-before-dawn" 2>>"$log"
  node bench/web/web_bench.js build/web/page 30 3 2>>"$log"
} | tee "$table"
! grep -q MISSED "$table"
