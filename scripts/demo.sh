#!/usr/bin/env bash
# Builds the runtime and plays the bundled demo game: in a window when a display is present, else
# headless for a few seconds, writing a screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCHMARKS=OFF
cmake --build build/release

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec build/release/quillmark --windowed "$@"
fi
shot="$PWD/build/demo-screenshot.png"
build/release/quillmark --headless --fixed-step 20 --frames 150 --screenshot "150:$shot" "$@"
echo "No display here: the demo ran headless for 150 frames (3 s of game time)."
echo "Its last frame is at $shot"
