#!/usr/bin/env bash
# Builds the runtime, its tools, tests and benchmarks with warnings as errors and runs every test; then
# does the same with clang's AddressSanitizer and UndefinedBehaviorSanitizer (clang's also checks array
# bounds, which gcc's does not), and plays the demo for 5000 frames of random input in that build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build/check -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_WERROR=ON
cmake --build build/check
ctest --test-dir build/check --output-on-failure -j "$jobs"

# A build folder configured with another compiler cannot be switched in place.
if [ -f build/sanitize/CMakeCache.txt ] &&
    ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build/sanitize/CMakeCache.txt; then
    rm -rf build/sanitize
fi
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQM_WERROR=ON -DQM_SANITIZE=ON \
    -DQM_BUILD_BENCHMARKS=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build/sanitize
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/sanitize --output-on-failure -j "$jobs"
scripts/soak.sh 5000
echo "All tests passed in both builds."
