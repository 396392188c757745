#!/usr/bin/env bash
# Set-up (the build packages and the test tooling), then every test: the
# sanitizer build and the normal build.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
export SDL_AUDIODRIVER=dummy
jobs=$(nproc)

scripts/setup.sh --tests build-asan -DSUITE_TESTS=ON -DSUITE_SANITIZE=ON
echo "== tests under the address and undefined-behaviour sanitizers"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 600

scripts/setup.sh --tests build -DSUITE_TESTS=ON
echo "== tests"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 600
