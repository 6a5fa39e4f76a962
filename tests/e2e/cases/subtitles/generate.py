# The case's sounds and subtitles, written into Resources\Block0 of the game folder before the run.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
import assets  # noqa: E402

assets.write_tone("Resources/Block0/speech/hello.wav", 44100, 22050)  # half a second
assets.write_subtitles("Resources/Block0/sound/subtitres.sub", [("hello.wav", "Hello, keeper!")])
