# The walking world, and the footstep sounds with subtitles that show while each one plays.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
import assets  # noqa: E402
import walking_world  # noqa: E402

walking_world.draw()
# 60 ms each: three frames of 20 ms.
for name, hz in (("tap", 880.0), ("tock", 660.0), ("knock", 220.0)):
    assets.write_tone("Resources/Block4/step/%s.wav" % name, 44100, 2646, hz=hz)
assets.write_subtitles("Resources/Block0/sound/subtitres.sub",
                       [("tap.wav", "Tap"), ("tock.wav", "Tock"), ("knock.wav", "Knock")])
