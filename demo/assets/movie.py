"""The intro movie: frames drawn from movie/intro.svg, encoded by ffmpeg as MPEG-4 part 2 in AVI,
video only, into demo/game/movies (the folder that quillmark.ini's CDDir names; the build copies
demo/game into the game folder). Its sound is the resource "sound\\intro.WAV" (sounds.py), which is
the movie's clock, so the movie has as many frames as the sound lasts.

Every frame is a key frame's neighbour at most 24 frames away (a key frame each second), and there
are no B-frames, so one packet is one picture: the player counts packets as pictures and catches up
by decoding to the next key frame.
"""
import math
import tempfile
from pathlib import Path

from assetlib import GAME, HERE, Animation, Frame, frame_svg, render_svg, run
from sounds import LAMP_OUT_AT, intro_length

FPS = 25
SIZE = (800, 600)
OUTPUT = GAME / "movies" / "intro.avi"


def frame_at(n):
    """The scene's changes at frame n (from 0)."""
    t = n / FPS
    changes = {}
    # The beam turns a full circle in three seconds; it lies long across the picture when it points
    # sideways and flares when it points at the viewer.
    angle = 2 * math.pi * t / 3.0
    if t < LAMP_OUT_AT:
        side, towards = math.cos(angle), math.sin(angle)
        changes["beam"] = {"transform": f"translate(600 152) scale({side:.4f} 1)",
                           "opacity": f"{0.35 + 0.5 * max(0.0, towards):.3f}"}
        glow = 1.0
    else:
        changes["beam"] = {"opacity": "0"}
        # The lamp gutters three times and goes out.
        flicker = [0.6, 0.15, 0.7, 0.3, 0.45, 0.1, 0.2, 0.0]
        index = int((t - LAMP_OUT_AT) * FPS)
        glow = flicker[index] if index < len(flicker) else 0.0
    changes["glow"] = {"opacity": f"{glow:.3f}"}
    rock = 2.5 * math.sin(2 * math.pi * t / 2.2)
    bob = 3.0 * math.sin(2 * math.pi * t / 2.2 + 1.0)
    changes["boat"] = {"transform": f"translate({250 - 6 * t:.2f} {470 + bob:.2f}) rotate({rock:.2f})"}
    changes["night"] = {"opacity": f"{min(0.4, 0.05 * t):.3f}"}
    return Frame(place=(0, 0), attributes=changes)


def make_movie():
    frames = round(intro_length() * FPS)
    scene = (HERE / "movie" / "intro.svg").read_text(encoding="utf-8")
    animation = Animation("intro.svg", "", "", SIZE, [])
    OUTPUT.parent.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as folder:
        folder = Path(folder)
        for n in range(frames):
            picture = render_svg(frame_svg(animation, scene, frame_at(n)), *SIZE)
            picture.convert("RGB").save(folder / f"f{n:04d}.png")
        run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-framerate", str(FPS),
             "-i", str(folder / "f%04d.png"), "-c:v", "mpeg4", "-q:v", "4", "-g", str(FPS), "-bf", "0",
             "-pix_fmt", "yuv420p", "-an", "-threads", "1", "-fflags", "+bitexact",
             "-flags:v", "+bitexact", "-map_metadata", "-1", str(OUTPUT)])
    print(f"  intro.avi: {frames} frames, {OUTPUT.stat().st_size} bytes")


def jobs():
    return [("game/movies/intro.avi", make_movie)]
