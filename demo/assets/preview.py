#!/usr/bin/python3
"""Draws the demo's sprites onto their backgrounds where their placement values put them, to check
the coordinates of demo/README.md by eye: the street with the boat, the gull, the door and the
toolbar holding both tools, and the cottage with its lamp. Reads the generated files in
demo/Resources (the animations through `qm-mult export`) and writes PNG files. Ada and Pip stand at
the levels' named places, scaled as the walk masks and SetFocus values scale them.

Usage: preview.py --qm-mult PATH --out DIR [--street-scroll X] [--frame N]
"""
import argparse
import math
import subprocess
import tempfile
from pathlib import Path

from PIL import Image

import masks

RESOURCES = Path(__file__).resolve().parent.parent / "Resources"


def read_frames(qm_mult, mult):
    """[(picture, x, y)] of part 0 of every frame, aliases followed for the picture."""
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([qm_mult, "export", str(RESOURCES / mult), folder], check=True, capture_output=True)
        pictures, frames = {}, []
        chunk = 0
        for line in (Path(folder) / "frames.txt").read_text().splitlines():
            words = line.split()
            if not words or words[0] == "#":
                continue
            if words[0] == "chunk":
                chunk = int(words[1])
                continue
            if words[0] != "0":
                continue
            place = words.index("place")
            x, y = float(words[place + 1]), float(words[place + 2])
            if words[1] == "alias":
                target = int(words[words.index("target") + 1])
                pictures[chunk] = pictures[target]
            else:
                file = words[words.index("file") + 1].strip('"')
                pictures[chunk] = Image.open(Path(folder) / file).convert("RGBA")
            frames.append((pictures[chunk], x, y))
        return frames


def level_box(background, picture, x, y):
    """Top-left corner of a level sprite: its placement is its centre, origin at the background's
    centre, y upward."""
    width, height = background.size
    w, h = picture.size
    return (round(width // 2 + x - w // 2), round(height // 2 - y - math.ceil(h / 2)))


def screen_box(picture, x, y):
    """Top-left corner of a screen-fixed sprite: origin at the screen's centre, y upward."""
    w, h = picture.size
    return (math.trunc(x + 400) - w // 2, math.trunc(300 - y) - math.ceil(h / 2))


def hero_at(view, qm_mult, level, folder, place, walk=None):
    """A hero's standing (or walking) picture with its feet at a place of the level, at the scale
    the mask's depth gives there."""
    mask = Image.open(RESOURCES / f"Block0/MASK/{level.name}.TIF")
    x, y = place
    depth = (255 - mask.getpixel((x, y))) * masks.DEPTH_UNIT
    f, _, m = level.focus()
    scale = min(1.0, f * (m / (depth + f)))
    name = f"Block1/{folder}/stop.MULT" if walk is None else f"Block1/{folder}/walk{walk}.MULT"
    picture = read_frames(qm_mult, name)[0][0]
    w, h = math.floor(picture.width * scale), math.floor(picture.height * scale)
    view.alpha_composite(picture.resize((w, h), Image.BILINEAR), (x - w // 2, y - h))


def level_view(qm_mult, name, sprites, heroes):
    """A one-screen level with sprites [(mult, frame)] and heroes [(folder, place name, walk)]."""
    level = next(level for level in masks.LEVELS if level.name == name)
    view = Image.open(RESOURCES / f"Block0/BACK/{name}.TIF").convert("RGBA")
    for mult, n in sprites:
        frames = read_frames(qm_mult, mult)
        picture, x, y = frames[(n - 1) % len(frames)]
        view.alpha_composite(picture, level_box(view, picture, x, y))
    for folder, place, walk in heroes:
        hero_at(view, qm_mult, level, folder, level.points[place], walk)
    return view


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--qm-mult", required=True)
    parser.add_argument("--out", required=True, type=Path)
    parser.add_argument("--street-scroll", type=int, default=0, help="scroll of the street view")
    parser.add_argument("--frame", type=int, default=1, help="frame of the looping sprites")
    args = parser.parse_args()
    args.out.mkdir(parents=True, exist_ok=True)

    def frame_of(mult, n):
        frames = read_frames(args.qm_mult, mult)
        return frames[(n - 1) % len(frames)]

    street = Image.open(RESOURCES / "Block0/BACK/harbour.TIF").convert("RGBA")
    for mult, n in (("Block1/harbour/boat.MULT", args.frame), ("Block1/harbour/door.MULT", 3),
                    ("Block1/harbour/gull.MULT", 20), ("Block1/harbour/gull.MULT", 40)):
        picture, x, y = frame_of(mult, n)
        street.alpha_composite(picture, level_box(street, picture, x, y))
    view = street.crop((args.street_scroll, 0, args.street_scroll + 800, 600))

    # The toolbar: 8 x 1 cells of 64 x 64, the grid 24 pixels in and 8 down from the strip's corner.
    strip, ox, oy = frame_of("Block3/ui/toolbar.MULT", 1)
    view.alpha_composite(strip, screen_box(strip, ox, oy))
    cell, columns, offset = 64, 8, (24, 8)
    x0 = round(cell / 2 + offset[0] - strip.width / 2 + ox)
    row_y = round(strip.height / 2 - cell / 2 - offset[1] + oy)
    for k, mult in enumerate(("Block3/ui/oilcan.MULT", "Block3/ui/key.MULT")):
        icon, _, _ = frame_of(mult, 3)
        view.alpha_composite(icon, screen_box(icon, x0 + k * cell, row_y))
    cursor, _, _ = frame_of("Block3/ui/cursor.MULT", 3)
    view.alpha_composite(cursor, screen_box(cursor, 600 - 400, 300 - 250))  # the mouse at (600, 250)
    view.save(args.out / "street.png")

    cottage = level_view(args.qm_mult, "cottage",
                         [("Block1/cottage/lamp.MULT", args.frame), ("Block1/cottage/matchbox.MULT", 3),
                          ("Block1/cottage/spare.MULT", 3), ("Block1/ada/head.MULT", 3),
                          ("Block1/pip/head.MULT", 1)],
                         [("ada", "table", None), ("pip", "rug", None)])
    look, _, _ = frame_of("Block3/ui/look.MULT", 1)
    cottage.alpha_composite(look, screen_box(look, 300 - 400, 300 - 320))  # the mouse on the lamp
    cottage.save(args.out / "cottage.png")

    street = Image.open(RESOURCES / "Block0/BACK/harbour.TIF").convert("RGBA")
    level = next(level for level in masks.LEVELS if level.name == "harbour")
    hero_at(street, args.qm_mult, level, "ada", level.points["door"])
    hero_at(street, args.qm_mult, level, "pip", level.points["start"], 4)
    hero_at(street, args.qm_mult, level, "ada", (700, 590), 4)
    street.crop((0, 0, 800, 600)).save(args.out / "street-heroes.png")

    level_view(args.qm_mult, "lighthouse", [("Block1/lighthouse/lampdoor.MULT", 2)],
               [("ada", "half", 5), ("pip", "foot", 5), ("adalamp", "landing", None)]).save(
        args.out / "lighthouse.png")
    level_view(args.qm_mult, "lamproom",
               [("Block1/lamproom/beam.MULT", args.frame), ("Block1/lamproom/homeboat.MULT", 30),
                ("Block1/ada/head.MULT", 2)],
               [("ada", "lamp", None), ("pip", "window", None)]).save(args.out / "lamproom.png")


if __name__ == "__main__":
    main()
