#!/usr/bin/env bash
# Regenerates every asset of the demo game: the pictures, animations, walk masks, sounds and
# subtitles of demo/Resources and the intro movie of demo/game/movies; a rerun writes the same bytes.
# Needs the Debian packages librsvg2-bin, python3-pil, fonts-dejavu-core, espeak-ng, sox, vorbis-tools
# and ffmpeg (the runtime's build does not), and the runtime's qm-mult: the one named by QM_MULT, or
# else the one of the build folder build/, which is brought up to date first.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"

missing=()
command -v rsvg-convert >/dev/null || missing+=(librsvg2-bin)
/usr/bin/python3 -c "import PIL" 2>/dev/null || missing+=(python3-pil)
fc-list 2>/dev/null | grep -q "DejaVuSerif" || missing+=(fonts-dejavu-core)
command -v espeak-ng >/dev/null || missing+=(espeak-ng)
command -v sox >/dev/null || missing+=(sox)
command -v oggenc >/dev/null || missing+=(vorbis-tools)
command -v ffmpeg >/dev/null || missing+=(ffmpeg)
if [ ${#missing[@]} -ne 0 ]; then
    echo "Regenerating the demo's assets needs: ${missing[*]}" >&2
    echo "  sudo apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
fi

if [ -n "${QM_MULT:-}" ]; then
    qm_mult="$QM_MULT"
else
    if [ ! -f "$root/build/build.ninja" ] && [ ! -f "$root/build/Makefile" ]; then
        echo "No configured build in $root/build: run cmake -S . -B build -G Ninja first, or set QM_MULT." >&2
        exit 1
    fi
    cmake --build "$root/build" --target qm-mult -j2 >/dev/null
    qm_mult="$root/build/tools/qm-mult"
fi

exec /usr/bin/python3 "$root/demo/assets/generate.py" --qm-mult "$qm_mult" "$@"
