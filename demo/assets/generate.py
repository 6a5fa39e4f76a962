#!/usr/bin/python3
"""Draws every picture and animation of "The Keeper's Lamp" into demo/Resources.

Pictures are the SVG files beside this script. Backgrounds (pictures/) are rasterised by rsvg-convert
and written as TIFF files, RGB with deflate compression and the horizontal predictor. Animations
(sprites/) are rendered frame by frame, each frame being the sprite's SVG with some of its elements
shown, hidden or moved; the frames, their part names, numbers and placement values go through
`qm-mult build`. A frame whose picture is the same as an earlier one of the same file becomes an
alias of it, keeping its own placement values. Every step is deterministic: a rerun writes the same
bytes.

Usage: generate.py --qm-mult PATH [--only NAME ...]
"""
import argparse
import io
import math
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from dataclasses import dataclass, field
from pathlib import Path

from PIL import Image, TiffImagePlugin

HERE = Path(__file__).resolve().parent
RESOURCES = HERE.parent / "Resources"
SVG = "http://www.w3.org/2000/svg"
XLINK = "http://www.w3.org/1999/xlink"
ElementTree.register_namespace("", SVG)
ElementTree.register_namespace("xlink", XLINK)

# Centre coordinates put the origin at the middle of the background, y upward; a level sprite's
# placement values are the centre of its picture in them.
HARBOUR_SIZE = (1600, 600)
COTTAGE_SIZE = (800, 600)


def centre_of(background, x, y):
    """The centre coordinates of background pixel (x, y)."""
    width, height = background
    return (x - width // 2, height // 2 - y)


# ---------------------------------------------------------------------------------------------------
# Rendering


def render_svg(svg_text, width, height):
    """Rasterises SVG text to an RGBA picture of exactly width x height."""
    result = subprocess.run(
        ["rsvg-convert", "--format", "png", "--width", str(width), "--height", str(height)],
        input=svg_text.encode("utf-8"), capture_output=True, check=False)
    if result.returncode != 0:
        raise SystemExit("rsvg-convert failed: " + result.stderr.decode("utf-8", "replace"))
    picture = Image.open(io.BytesIO(result.stdout))
    picture.load()
    if picture.size != (width, height):
        raise SystemExit(f"rsvg-convert gave {picture.size}, expected {(width, height)}")
    return picture.convert("RGBA")


def write_tiff(picture, path):
    """An RGB TIFF, deflate-compressed with the horizontal predictor (smooth skies pack well)."""
    tags = TiffImagePlugin.ImageFileDirectory_v2()
    tags[317] = 2  # predictor: horizontal differencing
    path.parent.mkdir(parents=True, exist_ok=True)
    picture.convert("RGB").save(path, "TIFF", compression="tiff_adobe_deflate", tiffinfo=tags)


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
    Background("title.svg", "Block2/BACK/title.TIF", (800, 600)),
    Background("menu.svg", "Block2/BACK/menu.TIF", (800, 600)),
]


def make_background(background):
    text = (HERE / "pictures" / background.svg).read_text(encoding="utf-8")
    picture = render_svg(text, *background.size)
    write_tiff(picture, RESOURCES / background.output)


# ---------------------------------------------------------------------------------------------------
# Animations

@dataclass
class Frame:
    """One part of one frame: which of the sprite's choices is shown, attribute changes, placement."""
    place: tuple                                # the two placement values
    show: tuple = ()                            # ids of the sprite's choices shown in this frame
    attributes: dict = field(default_factory=dict)  # {element id: {attribute: value}}
    number: str = "0"                           # the decimal number after the part's name


@dataclass
class Animation:
    svg: str          # file in sprites/
    output: str       # path below demo/Resources
    part: str         # the part's name: the scene object that shows it
    size: tuple       # frame size in pixels
    frames: list      # one Frame per chunk
    choices: tuple = ()  # ids of elements that a frame shows only when it names them


def frame_svg(animation, tree_text, frame):
    root = ElementTree.fromstring(tree_text)
    by_id = {element.get("id"): element for element in root.iter() if element.get("id")}
    for name in list(animation.choices) + list(frame.attributes) + list(frame.show):
        if name not in by_id:
            raise SystemExit(f"{animation.svg}: no element with id {name!r}")
    for name in animation.choices:
        if name not in frame.show:
            by_id[name].set("display", "none")
    for name, changes in frame.attributes.items():
        for attribute, value in changes.items():
            by_id[name].set(attribute, value)
    return ElementTree.tostring(root, encoding="unicode")


def quantise(pictures, rgb_levels, alpha_levels):
    """Rounds every channel to a few levels so that all frames of a file share at most 4095
    colours; pixels that end fully transparent become transparent black."""
    def level_table(levels):
        return [round(round(v * (levels - 1) / 255) * 255 / (levels - 1)) for v in range(256)]

    rgb, alpha = level_table(rgb_levels), level_table(alpha_levels)
    result = []
    for picture in pictures:
        r, g, b, a = picture.split()
        a = a.point(alpha)
        r, g, b = (channel.point(rgb) for channel in (r, g, b))
        mask = a.point(lambda v: 255 if v else 0)
        black = Image.new("L", picture.size, 0)
        r, g, b = (Image.composite(channel, black, mask) for channel in (r, g, b))
        result.append(Image.merge("RGBA", (r, g, b, a)))
    return result


def colour_count(pictures):
    colours = set()
    for picture in pictures:
        colours.update(colour for _, colour in picture.getcolors(maxcolors=1 << 24))
    colours.discard((0, 0, 0, 0))  # transparent black has an index of its own
    return len(colours)


def format_float(value):
    text = repr(float(value))
    return text[:-2] if text.endswith(".0") else text


def make_animation(animation, qm_mult):
    text = (HERE / "sprites" / animation.svg).read_text(encoding="utf-8")
    raw = [render_svg(frame_svg(animation, text, frame), *animation.size) for frame in animation.frames]
    for rgb_levels, alpha_levels in ((256, 256), (128, 128), (64, 86), (64, 52), (64, 18), (32, 18)):
        pictures = quantise(raw, rgb_levels, alpha_levels)
        if colour_count(pictures) <= 4095:
            print(f"  {animation.svg}: {colour_count(pictures)} colours at {rgb_levels}/{alpha_levels} levels")
            break
    else:
        raise SystemExit(f"{animation.svg}: the frames hold more than 4095 colours")

    lines = [f"# frames of {animation.output}, written by demo/assets/generate.py"]
    seen = {}  # picture bytes -> the chunk that first showed them
    with tempfile.TemporaryDirectory() as folder:
        for chunk, (frame, picture) in enumerate(zip(animation.frames, pictures), start=1):
            place = " ".join(format_float(v) for v in frame.place)
            head = f'  0 {{}} "{animation.part}" "{frame.number}"'
            key = picture.tobytes()
            lines.append(f"chunk {chunk}")
            if key in seen:
                lines.append(head.format("alias") + f" target {seen[key]} 0 place {place}")
                continue
            seen[key] = chunk
            png = f"c{chunk:04d}-r000.png"
            picture.save(Path(folder) / png, optimize=False)
            width, height = animation.size
            lines.append(head.format("picture") +
                         f' type 0 size {width} {height} place {place} file "{png}"')
        (Path(folder) / "frames.txt").write_text("\n".join(lines) + "\n", encoding="ascii")
        output = RESOURCES / animation.output
        output.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run([qm_mult, "build", folder, str(output)], check=True)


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
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--qm-mult", required=True, help="the built qm-mult tool")
    parser.add_argument("--only", nargs="*", help="output names to make (default: all)")
    args = parser.parse_args()
    if not shutil.which("rsvg-convert"):
        raise SystemExit("rsvg-convert is missing (Debian package librsvg2-bin)")

    def wanted(output):
        return not args.only or any(name in output for name in args.only)

    for background in BACKGROUNDS:
        if wanted(background.output):
            make_background(background)
            print("wrote", background.output)
    for animation in ANIMATIONS:
        if wanted(animation.output):
            make_animation(animation, args.qm_mult)
            print("wrote", animation.output)


if __name__ == "__main__":
    sys.exit(main())
