# The case's movies (uncompressed I420 in AVI, every frame a key frame) and their sounds, written into
# the copied game folder before the run.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
import assets  # noqa: E402


def frames(width, height, count):
    # Each frame its own colour and brightness (the same again after 25 frames), darker at the top
    # left than at the bottom right, so that a screenshot tells which frame it shows, the right way up.
    return [assets.i420_frame(width, height, (50 + 4 * k, 80 + 4 * k, 110 + 4 * k, 140 + 4 * k),
                              90 + 4 * k, 170 - 3 * k)
            for k in (i % 25 for i in range(count))]


# 160 x 120 at 25 frames a second, 30 frames (1.2 s) under a sound of 1 s: the sound ends it.
assets.write_avi("movies/clip.avi", 160, 120, 25, frames(160, 120, 30))
assets.write_tone("Resources/Block5/e2e/clip.wav", 44100, 44100)
# 200 x 100, 50 frames under 2 s of sound; skipped before either ends.
assets.write_avi("movies/wide.avi", 200, 100, 25, frames(200, 100, 50))
assets.write_tone("Resources/Block5/e2e/wide.wav", 44100, 88200)
# A movie with its own sound stream is refused.
assets.write_avi("movies/talkie.avi", 160, 120, 25, frames(160, 120, 5), audio=True)
