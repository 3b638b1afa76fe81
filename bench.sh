#!/bin/sh
# Builds the benchmarks in release mode and runs them; each prints its headline figures as
# "name: value" ratios against a baseline measured in the same run. Full output: build-bench/*.log
# A benchmark whose subject did not run as asked prints "FAILED name: why" and no figure, and
# the script then exits non-zero naming the program.
set -e
cd "$(dirname "$0")"
./scripts/install-deps.sh --test
./scripts/build.sh build-bench -DCMAKE_BUILD_TYPE=Release -DSAVER_BUILD_BENCH=ON -DSAVER_BUILD_TESTS=OFF
failed=""
for b in $(find build-bench/bench -type f -name "bench_*" -perm -u+x | sort); do
  name="$(basename "$b")"
  "$b" --benchmark_min_time=0.2 --benchmark_color=false "$@" > "build-bench/$name.log" 2>&1 || failed="$failed $name"
  sed -n '/--- headline figures/,$p' "build-bench/$name.log" | sed '1d'
done
if [ -n "$failed" ]; then
  echo "benchmarks that failed:$failed (see build-bench/<name>.log)" >&2
  exit 1
fi
