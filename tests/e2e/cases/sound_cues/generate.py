# The case's sounds and its background, written into Resources\Block5 of the game folder before the run.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
import assets  # noqa: E402

# The same 320 ms at two rates.
assets.write_tone("Resources/Block5/e2e/slow.wav", 22050, 7056)
assets.write_tone("Resources/Block5/e2e/fast.wav", 44100, 14112)
assets.write_tone("Resources/Block5/e2e/long.wav", 44100, 26460)  # 600 ms
assets.write_tone("Resources/Block5/e2e/ping.wav", 44100, 4410, hz=880.0)
# 800 ms of speech whose mouth is shut (code 0) for its first 36 steps of 11.61 ms (418 ms), then
# wide open (code 2).
assets.write_tone("Resources/Block5/e2e/talk.wav", 44100, 35280, hz=220.0, track=[0x00] * 9 + [0xAA] * 9)
# A black background as wide as the harbour's, so that the door stands where it does there.
assets.write_grey_tiff("Resources/Block5/BACK/night.tif", 1600, 600)
