#!/bin/sh
# Builds the benchmarks in release mode and runs them; each prints its headline figures as
# "name: value" ratios against a baseline measured in the same run. Full output: build-bench/*.log
set -e
cd "$(dirname "$0")"
./scripts/install-deps.sh --test
./scripts/build.sh build-bench -DCMAKE_BUILD_TYPE=Release -DSAVER_BUILD_BENCH=ON -DSAVER_BUILD_TESTS=OFF
for b in $(find build-bench/bench -type f -name "bench_*" -perm -u+x | sort); do
  name="$(basename "$b")"
  "$b" --benchmark_min_time=0.2 --benchmark_color=false "$@" > "build-bench/$name.log" 2>&1
  sed -n '/--- headline figures/,$p' "build-bench/$name.log" | sed '1d'
done
