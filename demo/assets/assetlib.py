"""What the demo's asset generators share: rasterising SVG, writing TIFF pictures, and packing frames
into MULT animations with `qm-mult build`. Every step is deterministic: the same sources give the
same bytes on every run (with the same versions of the tools).
"""
import io
import subprocess
import tempfile
import xml.etree.ElementTree as ElementTree
from dataclasses import dataclass, field
from pathlib import Path

from PIL import Image, TiffImagePlugin

HERE = Path(__file__).resolve().parent
RESOURCES = HERE.parent / "Resources"
GAME = HERE.parent / "game"
SVG = "http://www.w3.org/2000/svg"
XLINK = "http://www.w3.org/1999/xlink"
ElementTree.register_namespace("", SVG)
ElementTree.register_namespace("xlink", XLINK)

# Centre coordinates put the origin at the middle of the background, y upward; a level sprite's
# placement values are the centre of its picture in them.
HARBOUR_SIZE = (1600, 600)
SCREEN_SIZE = (800, 600)
COTTAGE_SIZE = SCREEN_SIZE
LIGHTHOUSE_SIZE = SCREEN_SIZE
LAMPROOM_SIZE = SCREEN_SIZE


def centre_of(background, x, y):
    """The centre coordinates of background pixel (x, y)."""
    width, height = background
    return (x - width // 2, height // 2 - y)


def box_place(background, left, top, size):
    """The placement values that put a level sprite of `size` with its top-left corner at background
    pixel (left, top): the engine puts the picture's left edge at width/2 + x - w/2 and its top at
    height/2 - y - ceil(h/2)."""
    width, height = background
    w, h = size
    return (left + w // 2 - width // 2, height // 2 - top - (h + 1) // 2)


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
    """An RGB TIFF, deflate-compressed with the horizontal predictor (smooth skies pack well); a
    grey picture (mode "L") stays one 8-bit sample a pixel, black is zero."""
    tags = TiffImagePlugin.ImageFileDirectory_v2()
    tags[317] = 2  # predictor: horizontal differencing
    path.parent.mkdir(parents=True, exist_ok=True)
    if picture.mode != "L":
        picture = picture.convert("RGB")
    picture.save(path, "TIFF", compression="tiff_adobe_deflate", tiffinfo=tags)


# ---------------------------------------------------------------------------------------------------
# Animations

@dataclass
class Frame:
    """One part of one frame: which of the sprite's choices is shown, attribute changes, placement.
    A frame drawn by code instead of from the sprite's SVG file carries its own SVG text, or its
    finished picture."""
    place: tuple                                # the two placement values
    show: tuple = ()                            # ids of the sprite's choices shown in this frame
    attributes: dict = field(default_factory=dict)  # {element id: {attribute: value}}
    number: str = "0"                           # the decimal number after the part's name
    svg_text: str = ""                          # the whole drawing, for frames drawn by code
    picture: object = None                      # the finished RGBA picture, for frames made by code


@dataclass
class Animation:
    svg: str          # file in sprites/, or "" when every frame brings its own SVG text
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


def render_frames(animation):
    """The frames of an animation as RGBA pictures of its size."""
    if animation.svg:
        text = (HERE / "sprites" / animation.svg).read_text(encoding="utf-8")
        return [render_svg(frame_svg(animation, text, frame), *animation.size) for frame in animation.frames]
    return [frame.picture if frame.picture is not None else render_svg(frame.svg_text, *animation.size)
            for frame in animation.frames]


def make_animation(animation, qm_mult):
    raw = render_frames(animation)
    name = animation.svg or animation.output
    for rgb_levels, alpha_levels in ((256, 256), (128, 128), (64, 86), (64, 52), (64, 18), (32, 18)):
        pictures = quantise(raw, rgb_levels, alpha_levels)
        if colour_count(pictures) <= 4095:
            print(f"  {name}: {colour_count(pictures)} colours at {rgb_levels}/{alpha_levels} levels")
            break
    else:
        raise SystemExit(f"{name}: the frames hold more than 4095 colours")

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


def run(command, **kwargs):
    """Runs a tool, failing the generator with its own message when it fails."""
    result = subprocess.run(command, capture_output=True, check=False, **kwargs)
    if result.returncode != 0:
        raise SystemExit(f"{command[0]} failed: " + result.stderr.decode("utf-8", "replace"))
    return result.stdout
