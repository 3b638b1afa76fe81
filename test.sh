#!/bin/sh
# Installs what is missing, builds, and runs the whole suite twice: in a normal build and in an
# address+undefined sanitizer build. Under xvfb-run when there is no display.
set -e
cd "$(dirname "$0")"
./scripts/install-deps.sh

if [ -z "$DISPLAY" ] && [ -z "$SAVER_UNDER_XVFB" ]; then
  export SAVER_UNDER_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

jobs="$(nproc)"
./scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

./scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DSAVER_SANITIZE=ON
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_odr_violation=0" \
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 1200
echo "All tests passed, in the normal and the sanitizer build."
