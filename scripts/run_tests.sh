#!/usr/bin/env bash
# Builds tessiro and runs every test twice: a Release build, then a build under AddressSanitizer and
# UndefinedBehaviorSanitizer, where any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTESSIRO_WERROR=ON
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure --no-tests=error -j"$jobs")

# Warnings are enforced by the Release build; GCC 12 gives false maybe-uninitialized warnings inside
# std::regex when sanitizers are on.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSIRO_SANITIZE=ON
cmake --build build-sanitize -j"$jobs"
(cd build-sanitize &&
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:exitcode=86 \
    UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1:exitcode=86 \
    ctest --output-on-failure --no-tests=error -j"$jobs")

# The fuzz targets of test/fuzz, built with clang in build-fuzz, each run for FUZZ_SECONDS (default 60).
scripts/run_fuzzers.sh
