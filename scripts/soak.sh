#!/usr/bin/env bash
# Soak test: plays the demo game headless in the AddressSanitizer build (build/sanitize, clang) for
# FRAMES frames of random but seeded input, and checks the exit status, the sanitizers' silence and
# that resident memory does not grow (scripts/soak.py says how).
#
#   scripts/soak.sh FRAMES [SEED]      5000 frames run in the test command; 180000 are an hour of play
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]] || { [ $# -ge 2 ] && ! [[ "$2" =~ ^[0-9]+$ ]]; }; then
    echo "usage: scripts/soak.sh FRAMES [SEED]" >&2
    exit 2
fi
if [ ! -f build/sanitize/CMakeCache.txt ]; then
    cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQM_WERROR=ON -DQM_SANITIZE=ON \
        -DQM_BUILD_BENCHMARKS=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
fi
cmake --build build/sanitize --target quillmark demo_game
exec /usr/bin/python3.11 scripts/soak.py --program build/sanitize/quillmark --game build/sanitize/demo-game \
    --work build/sanitize/soak --frames "$1" --seed "${2:-1}"
