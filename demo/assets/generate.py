#!/usr/bin/python3
"""Makes every asset of "The Keeper's Lamp": the pictures, animations and walk masks of
demo/Resources, the heroes' walk cycles, the sounds and subtitles of block 4, and the intro movie of
demo/game/movies.

Pictures are the SVG files beside this script. Backgrounds (pictures/) are rasterised by rsvg-convert
and written as TIFF files, RGB with deflate compression and the horizontal predictor. Animations
(sprites/) are rendered frame by frame, each frame being the sprite's SVG with some of its elements
shown, hidden or moved; the frames, their part names, numbers and placement values go through
`qm-mult build`. A frame whose picture is the same as an earlier one of the same file becomes an
alias of it, keeping its own placement values. The heroes (heroes.py), the walk masks (masks.py),
the sounds (sounds.py) and the movie (movie.py) have generators of their own. Every step is
deterministic: a rerun writes the same bytes.

Usage: generate.py --qm-mult PATH [--only NAME ...]
"""
import argparse
import math
import shutil
import sys
import xml.etree.ElementTree as ElementTree
from dataclasses import dataclass

from PIL import Image, ImageChops

import heroes
import masks
import movie
import sounds
from assetlib import (COTTAGE_SIZE, HARBOUR_SIZE, HERE, LAMPROOM_SIZE, LIGHTHOUSE_SIZE, RESOURCES,
                      SVG, Animation, Frame, box_place, centre_of, make_animation, render_svg,
                      write_tiff)

# ---------------------------------------------------------------------------------------------------
# Backgrounds

@dataclass
class Background:
    svg: str       # file in pictures/
    output: str    # path below demo/Resources
    size: tuple


BACKGROUNDS = [
    Background("harbour.svg", "Block0/BACK/harbour.TIF", HARBOUR_SIZE),
    Background("cottage.svg", "Block0/BACK/cottage.TIF", COTTAGE_SIZE),
    Background("lighthouse.svg", "Block0/BACK/lighthouse.TIF", LIGHTHOUSE_SIZE),
    Background("lamproom.svg", "Block0/BACK/lamproom.TIF", LAMPROOM_SIZE),
    Background("title.svg", "Block2/BACK/title.TIF", (800, 600)),
    Background("menu.svg", "Block2/BACK/menu.TIF", (800, 600)),
]


def make_background(background):
    text = (HERE / "pictures" / background.svg).read_text(encoding="utf-8")
    picture = render_svg(text, *background.size)
    write_tiff(picture, RESOURCES / background.output)


# --- The animations and where they stand -----------------------------------------------------------

def boat_frames():
    """The moored boat rolls about its waterline and rises and falls a little, a quarter of a swell
    out of step; frames with the same roll share a picture. Its waterline's middle rests at harbour
    pixel (1235, 455), which is 63 rows below the frame's centre."""
    rolls = [0, 1.2, 2, 1.2, 0, -1.2, -2, -1.2]
    heaves = [1, 2, 1, 0, -1, -2, -1, 0]  # pixels up
    x, y = centre_of(HARBOUR_SIZE, 1235, 455 - 63)
    return [Frame(place=(x, y + heave), attributes={"boat": {"transform": f"translate(110 138) rotate({-roll})"}},
                  number=str(n))
            for n, (roll, heave) in enumerate(zip(rolls, heaves))]


def gull_frames():
    """The gull crosses the whole street from left to right in 58 frames, 30 pixels a frame, rising
    and falling gently; it beats its wings up, level, down, level. The first and last frames lie
    beyond the picture's edges, so the gull comes in and leaves unseen."""
    poses = ["wings-up", "wings-level", "wings-down", "wings-level"]
    frames = []
    for n in range(58):
        x = -40 + 30 * n
        y = 112 + round(16 * math.sin(n * 2 * math.pi / 28))
        frames.append(Frame(place=centre_of(HARBOUR_SIZE, x, y), show=(poses[n % 4],), number=str(x)))
    return frames


def door_frames():
    """Ada's door opens (frames 1 to 3: closed, ajar, open) and closes again (3 to 5). It fills the
    doorway 540..600 x 360..470 of the street, whose centre is (570, 415)."""
    place = centre_of(HARBOUR_SIZE, 570, 415)
    states = ["closed", "ajar", "open", "ajar", "closed"]
    return [Frame(place=place, show=(state,), number=str(["closed", "ajar", "open"].index(state)))
            for state in states]


def lamp_frames():
    """The lamp on the cottage table: frames 1 to 6 burn with a flickering flame (a loop), frame 7
    is the lamp cold. The number says whether it burns (1) or not (0). Its foot stands at cottage
    pixel (300, 356), 50 rows below the frame's centre."""
    place = centre_of(COTTAGE_SIZE, 300, 356 - 50)
    flicker = [(1.0, 0.0, 1.0), (0.92, 2.0, 0.9), (1.06, -1.5, 1.0), (0.96, 1.0, 0.85),
               (1.1, -2.5, 0.95), (0.9, 0.5, 0.8)]  # flame height, lean (degrees), glow
    frames = []
    for height, lean, glow in flicker:
        frames.append(Frame(place=place, show=("flame", "glow", "warm-glass"), number="1", attributes={
            "flame": {"transform": f"translate(48 74) rotate({lean}) scale({2 - height:.2f} {height})"},
            "glow": {"opacity": f"{glow}"}}))
    frames.append(Frame(place=place, show=("wick",), number="0"))
    return frames


def sparkle_frames(element, centre, scales):
    """A screen-fixed picture whose sparkle grows and fades: placement (0, 0), so that the object
    showing it is placed by its owner (the mouse for a cursor, a toolbar cell for a tool)."""
    x, y = centre
    return [Frame(place=(0, 0), number=str(n),
                  attributes={element: {"transform": f"translate({x} {y}) scale({scale})"}})
            for n, scale in enumerate(scales)]


def glint_frames():
    """The look cursor: the glint sweeps over the lens and back; placement (0, 0) like every
    cursor."""
    return [Frame(place=(0, 0), number=str(n), attributes={"glint": {"transform": f"rotate({angle} 32 32)"}})
            for n, angle in enumerate([-40, -20, 0, 20, 0, -20])]


# Sparkles grow, shine and fade; the last frame rests, so a loop does not flicker.
SPARKLE = [0.35, 0.65, 1.0, 0.65, 0.35, 0.0]


def spark_walk_frames(element, positions, scale=1.0):
    """A cursor whose spark moves from place to place (the dots of the talk cursor)."""
    return [Frame(place=(0, 0), number=str(n),
                  attributes={element: {"transform": f"translate({x} {y}) scale({scale})"}})
            for n, (x, y) in enumerate(positions)]


def cog_frames():
    """The use cursor: the cog turns by 15 degrees a frame; its four teeth repeat every 90."""
    return [Frame(place=(0, 0), number=str(n), attributes={"cog": {"transform": f"rotate({15 * n} 14 48)"}})
            for n in range(6)]


def item_frames(background, box, size, element, centre):
    """A thing to pick up, lying where the level's picture has room for it: its glint grows and
    fades. Numbered by the glint's step."""
    place = box_place(background, *box, size)
    x, y = centre
    return [Frame(place=place, number=str(n),
                  attributes={element: {"transform": f"translate({x} {y}) scale({scale})"}})
            for n, scale in enumerate(SPARKLE)]


def head_frames(background, box):
    """A talking head: frames 1, 2 and 3 with the mouth closed, half open and open, which the talk
    picks by the speech's lip-sync codes. The portrait stands in the top right corner of the
    screen, clear of the subtitles at the top left and the inventory at the bottom."""
    place = box_place(background, *box, (120, 140))
    return [Frame(place=place, show=(mouth,), number=str(n))
            for n, mouth in enumerate(("mouth-closed", "mouth-half", "mouth-open"), start=1)]


def lampdoor_frames():
    """The lamp-room door opens (frames 1 to 3: closed, ajar, open) and closes (3 to 5), in the
    wall above the stair's top landing, 694..754 x 40..150."""
    place = box_place(LIGHTHOUSE_SIZE, 694, 40, (60, 110))
    states = ["closed", "ajar", "open", "ajar", "closed"]
    return [Frame(place=place, show=(state,), number=str(["closed", "ajar", "open"].index(state)))
            for state in states]


BEACON_BOX = (300, 126)


def beacon_frames():
    """The great lens: frame 1 cold (number 0), frames 2 to 4 the burner catching (number 1)."""
    place = box_place(LAMPROOM_SIZE, *BEACON_BOX, (200, 260))
    frames = [Frame(place=place, number="0")]
    for size in (0.45, 0.7, 1.0):
        frames.append(Frame(place=place, show=("flame",), number="1",
                            attributes={"flame": {"transform": f"translate(100 140) scale({size})"}}))
    return frames


def beam_frames():
    """The lens lit and turning (number 2), a loop of 8: two bullseye panels go round the drum, a
    quarter of their way every two frames; the one facing the room flares."""
    place = box_place(LAMPROOM_SIZE, *BEACON_BOX, (200, 260))
    frames = []
    for n in range(8):
        changes = {}
        for name, offset in (("eye-a", 0.0), ("eye-b", math.pi)):
            angle = 2 * math.pi * n / 8 + offset
            across, facing = math.sin(angle), math.cos(angle)
            if facing > 0.05:
                changes[name] = {"transform": f"translate({100 + 62 * across:.2f} 127) scale({facing:.3f} 1)"}
            else:
                changes[name] = {"display": "none"}
        changes["flare"] = {"opacity": f"{max(0.0, math.cos(2 * math.pi * n / 8)) ** 3:.3f}"}
        frames.append(Frame(place=place, show=("core", "halo", "flare"), number="2", attributes=changes))
    return frames


HOMEBOAT_SIZE = (40, 24)


def homeboat_frames():
    """The fishing boat crossing the bay from the right towards the harbour on the left, 10 pixels
    a frame, rising and falling a pixel on the swell; numbered by its left edge. Each frame is the
    lamp room's own picture with the boat painted in under the glazing bars, less the picture
    without it: the pixels that change, and nothing else, so the boat stays outside the glass."""
    room = ElementTree.fromstring((HERE / "pictures" / "lamproom.svg").read_text(encoding="utf-8"))
    boat = ElementTree.fromstring((HERE / "sprites" / "homeboat.svg").read_text(encoding="utf-8"))
    boat_group = next(element for element in boat.iter() if element.get("id") == "boat")
    parent = next(element for element in room.iter()
                  if any(child.get("id") == "bars" for child in element))
    bars_index = [child.get("id") for child in parent].index("bars")
    width, height = HOMEBOAT_SIZE

    def crop(left, top, with_boat):
        root = ElementTree.fromstring(ElementTree.tostring(room))
        holder = next(element for element in root.iter()
                      if any(child.get("id") == "bars" for child in element))
        if with_boat:
            placed = ElementTree.Element(f"{{{SVG}}}g", {"transform": f"translate({left} {top})"})
            placed.append(boat_group)
            holder.insert(bars_index, placed)
        root.set("width", str(width))
        root.set("height", str(height))
        root.set("viewBox", f"{left} {top} {width} {height}")
        return render_svg(ElementTree.tostring(root, encoding="unicode"), width, height)

    frames = []
    swell = [0, 1, 1, 0, -1, -1]
    for n in range(69):
        left, top = 740 - 10 * n, 304 + swell[n % len(swell)]
        empty, full = crop(left, top, False), crop(left, top, True)
        changed = ImageChops.difference(empty.convert("RGB"), full.convert("RGB")).convert("L")
        mask = changed.point(lambda v: 255 if v else 0)
        picture = Image.new("RGBA", HOMEBOAT_SIZE, (0, 0, 0, 0))
        picture.paste(full, (0, 0), mask)
        frames.append(Frame(place=box_place(LAMPROOM_SIZE, left, top, HOMEBOAT_SIZE), number=str(left),
                            picture=picture))
    return frames


def screen_still():
    """A screen-fixed picture of one frame, placed by its owner: values (0, 0)."""
    return [Frame(place=(0, 0))]


def toolbar_frames():
    """The inventory strip lies centred at the bottom of the screen, its middle at screen pixel
    (400, 556): screen-centre coordinates (0, -256)."""
    return [Frame(place=(0, -256))]


ANIMATIONS = [
    Animation("boat.svg", "Block1/harbour/boat.MULT", "boat", (220, 150), boat_frames()),
    Animation("gull.svg", "Block1/harbour/gull.MULT", "gull", (48, 32), gull_frames(),
              choices=("wings-up", "wings-level", "wings-down")),
    Animation("door.svg", "Block1/harbour/door.MULT", "door", (60, 110), door_frames(),
              choices=("closed", "ajar", "open")),
    Animation("lamp.svg", "Block1/cottage/lamp.MULT", "lamp", (96, 112), lamp_frames(),
              choices=("flame", "glow", "warm-glass", "wick")),
    Animation("cursor.svg", "Block3/ui/cursor.MULT", "Cursor", (64, 64),
              sparkle_frames("spark", (32, 32), SPARKLE)),
    Animation("look.svg", "Block3/ui/look.MULT", "Cursor", (64, 64), glint_frames()),
    Animation("toolbar.svg", "Block3/ui/toolbar.MULT", "inventory", (560, 80), toolbar_frames()),
    Animation("oilcan.svg", "Block3/ui/oilcan.MULT", "oilcan", (56, 56),
              sparkle_frames("shine", (21, 33), SPARKLE)),
    Animation("key.svg", "Block3/ui/key.MULT", "key", (56, 56), sparkle_frames("shine", (5, 23), SPARKLE)),
    # The cottage: things to pick up.
    Animation("spare.svg", "Block1/cottage/spare.MULT", "spare", (64, 28),
              item_frames(COTTAGE_SIZE, (660, 436), (64, 28), "glint", (8, 11))),
    Animation("matchbox.svg", "Block1/cottage/matchbox.MULT", "matchbox", (32, 20),
              item_frames(COTTAGE_SIZE, (356, 340), (32, 20), "glint", (14, 14))),
    # The talking heads, for the cottage and the lamp room (both one screen wide).
    Animation("adahead.svg", "Block1/ada/head.MULT", "adahead", (120, 140),
              head_frames(COTTAGE_SIZE, (664, 52)), choices=("mouth-closed", "mouth-half", "mouth-open")),
    Animation("piphead.svg", "Block1/pip/head.MULT", "piphead", (120, 140),
              head_frames(COTTAGE_SIZE, (664, 200)), choices=("mouth-closed", "mouth-half", "mouth-open")),
    # The lighthouse and the lamp room.
    Animation("lampdoor.svg", "Block1/lighthouse/lampdoor.MULT", "lampdoor", (60, 110), lampdoor_frames(),
              choices=("closed", "ajar", "open")),
    Animation("beacon.svg", "Block1/lamproom/beacon.MULT", "beacon", (200, 260), beacon_frames(),
              choices=("flame", "core", "halo", "flare")),
    Animation("beacon.svg", "Block1/lamproom/beam.MULT", "beacon", (200, 260), beam_frames(),
              choices=("flame", "core", "halo", "flare")),
    Animation("", "Block1/lamproom/homeboat.MULT", "homeboat", HOMEBOAT_SIZE, []),
    # More cursors: take, talk, leave, use a tool (the last highlights what it is over).
    Animation("take.svg", "Block3/ui/take.MULT", "Cursor", (64, 64), sparkle_frames("spark", (36, 52), SPARKLE)),
    Animation("talk.svg", "Block3/ui/talk.MULT", "Cursor", (64, 64),
              spark_walk_frames("spark", [(35, 10.5), (43.5, 10.5), (52, 10.5), (43.5, 10.5), (35, 10.5),
                                          (35, 10.5)], 1.0)),
    Animation("exit.svg", "Block3/ui/exit.MULT", "Cursor", (64, 64), sparkle_frames("spark", (32, 32), SPARKLE)),
    Animation("use.svg", "Block3/ui/use.MULT", "Cursor", (64, 64), cog_frames()),
    # More tools, and the menu's slider knob and subtitles tick.
    Animation("sparelamp.svg", "Block3/ui/sparelamp.MULT", "sparelamp", (56, 56),
              sparkle_frames("shine", (19, 44), SPARKLE)),
    Animation("matches.svg", "Block3/ui/matches.MULT", "matches", (56, 56),
              sparkle_frames("shine", (47, 9), SPARKLE)),
    Animation("knob.svg", "Block3/ui/knob.MULT", "knob", (24, 28), screen_still()),
    Animation("tick.svg", "Block3/ui/tick.MULT", "tick", (24, 24),
              [Frame(place=(0, 0), number="0"), Frame(place=(0, 0), show=("tick",), number="1")],
              choices=("tick",)),
]


def job_list(qm_mult):
    """(output, function) for every file the generators write, in an order that makes a file
    before what is made from it (the movie follows its sound)."""
    jobs = [(background.output, lambda background=background: make_background(background))
            for background in BACKGROUNDS]
    for animation in ANIMATIONS + heroes.animations():
        if animation.output.endswith("homeboat.MULT"):
            def make(animation=animation):
                animation.frames = homeboat_frames()
                make_animation(animation, qm_mult)
        else:
            def make(animation=animation):
                make_animation(animation, qm_mult)
        jobs.append((animation.output, make))
    jobs += [(output, lambda level=level: masks.make_mask(level)) for output, level in masks.outputs()]
    jobs += sounds.jobs()
    jobs += movie.jobs()
    return jobs


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--qm-mult", required=True, help="the built qm-mult tool")
    parser.add_argument("--only", nargs="*", help="output names to make (default: all)")
    args = parser.parse_args()
    for tool, package in (("rsvg-convert", "librsvg2-bin"), ("espeak-ng", "espeak-ng"), ("sox", "sox"),
                          ("oggenc", "vorbis-tools"), ("ffmpeg", "ffmpeg")):
        if not shutil.which(tool):
            raise SystemExit(f"{tool} is missing (Debian package {package})")

    for output, make in job_list(args.qm_mult):
        if not args.only or any(name in output for name in args.only):
            make()
            print("wrote", output)


if __name__ == "__main__":
    sys.exit(main())
