# The case's archive source, written into Resources\Block0 of the game folder before the run: speech
# with lip-sync tracks, its subtitles and the choice lines, a grey background, and Ada's talking head
# and the pointer from the demo's sprites.
import os
import shutil
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", ".."))
import assets  # noqa: E402

block = "Resources/Block0"
# 800 ms whose mouth is shut (code 0) for 36 steps of 11.61 ms (418 ms), then wide open (code 2).
assets.write_tone(block + "/speech/hello.wav", 44100, 35280, hz=220.0, track=[0x00] * 9 + [0xAA] * 9)
assets.write_tone(block + "/speech/where.wav", 44100, 8820, track=[0x55] * 5)
assets.write_tone(block + "/speech/bye.wav", 44100, 8820, track=[0x55] * 5)
assets.write_tone(block + "/speech/never.wav", 44100, 8820)
# Two seconds of a wide-open mouth.
assets.write_tone(block + "/speech/long.wav", 44100, 88200, hz=330.0, track=[0xAA] * 44)
assets.write_subtitles(block + "/sound/subtitres.sub", [
    ("hello.wav", "Hello, Pip."),
    ("long.wav", "This could take a while."),
    ("c_where", "Where is the lamp?"),
    ("c_never", "Never offered."),
    ("c_bye", "Goodbye."),
    ("c_again", "Once more?"),
    ("c_done", "That is all."),
])
assets.write_grey_tiff(block + "/BACK/room.tif", 800, 600, level=40)
demo = os.path.join(here, "..", "..", "..", "..", "demo", "Resources")
os.makedirs(block + "/heads", exist_ok=True)
os.makedirs(block + "/ui", exist_ok=True)
shutil.copyfile(os.path.join(demo, "Block1", "ada", "head.MULT"), block + "/heads/ada.MULT")
shutil.copyfile(os.path.join(demo, "Block3", "ui", "cursor.MULT"), block + "/ui/cursor.MULT")
