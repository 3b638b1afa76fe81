#!/bin/sh
# Installs what is missing, builds, and runs the whole suite twice: in a normal build and in an
# address+undefined sanitizer build. Under xvfb-run when there is no display.
set -e
cd "$(dirname "$0")"
./scripts/install-deps.sh --test

if [ -z "$DISPLAY" ] && [ -z "$SAVER_UNDER_XVFB" ]; then
  export SAVER_UNDER_XVFB=1
  # -noreset: without it the server resets whenever its last client leaves, and a test that
  # connects at that moment finds no display.
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi

jobs="$(nproc)"
# The tests are asked for explicitly: ./run.sh configures the same tree without them.
./scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSAVER_BUILD_TESTS=ON
ctest --test-dir build --no-tests=error --output-on-failure -j "$jobs" --timeout 600
# The Debian package, built from the normal build: lintian must find no error and no warning.
rm -rf build/package
(cd build && cpack -G DEB -B package >/dev/null)
lintian --fail-on error,warning --tag-display-limit 0 build/package/*.deb
echo "lintian: build/package/$(basename build/package/*.deb) has no error and no warning"

./scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DSAVER_SANITIZE=ON -DSAVER_BUILD_TESTS=ON
# intercept_tls_get_addr=0: this libasan takes a dynamic TLS block that happens to start 16 bytes
# into a page for one with an old glibc's header, reads its bounds from what is no header, and
# the leak check at exit crashes scanning them (it depends on the heap's layout, so any change
# can set it off).
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_odr_violation=0:intercept_tls_get_addr=0" \
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir build-asan --no-tests=error --output-on-failure -j "$jobs" --timeout 1200
# libFuzzer targets, built with clang (installed above): a fixed number of inputs each, from the
# seeds in fuzz/corpus/<target>/ (new inputs go to the build tree, never into the repository).
command -v clang++ >/dev/null 2>&1 ||
  { echo "clang++ is missing: the fuzzers need it (scripts/install-deps.sh --test installs clang)" >&2; exit 1; }
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DSAVER_FUZZ=ON -DSAVER_BUILD_TESTS=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_tga fuzz_version fuzz_settings
runs=20000
for target in tga version settings; do
  mkdir -p "build-fuzz/corpus-$target"
  seeds="$(find "fuzz/corpus/$target" -type f | wc -l)"
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_odr_violation=0" \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "build-fuzz/fuzz/fuzz_$target" -runs=$runs -seed=1 -artifact_prefix=build-fuzz/ \
      "build-fuzz/corpus-$target" "fuzz/corpus/$target" > "build-fuzz/fuzz_$target.log" 2>&1 ||
    { tail -n 40 "build-fuzz/fuzz_$target.log"; echo "fuzz_$target failed; log: build-fuzz/fuzz_$target.log"; exit 1; }
  grep -q "^Done $runs runs" "build-fuzz/fuzz_$target.log" ||
    { tail -n 20 "build-fuzz/fuzz_$target.log"; echo "fuzz_$target did not run its $runs inputs; log: build-fuzz/fuzz_$target.log"; exit 1; }
  echo "fuzz_$target: $runs inputs from $seeds seeds and $(find "build-fuzz/corpus-$target" -type f | wc -l) kept inputs, no failure"
done
echo "All tests passed, in the normal and the sanitizer build, and the fuzzers."
