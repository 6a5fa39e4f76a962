#!/usr/bin/env python3
"""The resources of the end-to-end cases in which heroes walk, drawn into Resources of the current folder
(the copied game folder: a case names this script as its `generate`, or its own generate script calls
draw()). The runtime builds the archives from these folders when it starts (the cases' quillmark.ini
names archives that do not exist yet). Colours have no bits below the 5-6-5 steps, so the screen shows
them exactly.

Block0
  BACK\\yard.TIF      800 x 600: a yard with a wall across its left three quarters (y 280 to 319)
  MASK\\yard.TIF      its walk mask: the wall (255), and ground whose grey grows toward the viewer
                     (y / 3: the top is far away, the bottom near), so that heroes shrink with distance
  BACK\\street.TIF    1600 x 600: a street in bands 100 pixels wide, for scrolling
  MASK\\street.TIF    its walk mask: a wall above y 300, flat ground of grey 100 below
  MASK\\small\\...     the quarter-size copies of both masks (every fourth pixel of every fourth row)
Block1
  ada\\stop.MULT, ada\\walk0.MULT .. walk7.MULT   Ada, 24 x 48: standing red, walking in two shades
                     of orange, four frames a direction, placement values (8, 8): 8 pixels a step
  pip\\...            Pip, 16 x 24, in blues, the same steps
  yard\\post.MULT     a post of 10 x 300, placed with its centre at background (500, 300)
Block2 .. Block4     empty
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import assets  # noqa: E402


def figure(width, height, body, outline):
    """RGBA rows of an opaque figure: a body colour framed by an outline."""
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            edge = x in (0, width - 1) or y in (0, height - 1)
            row += bytes(outline if edge else body) + b"\xff"
        rows.append(row)
    return rows


def hero(block, folder, width, height, standing, shades, outline):
    assets.build_mult(os.path.join(block, folder, "stop.MULT"), folder,
                      [(width, height, figure(width, height, standing, outline), 0, 0)])
    for direction in range(8):
        frames = [(width, height, figure(width, height, shades[n % 2], outline), 8, 8) for n in range(4)]
        assets.build_mult(os.path.join(block, folder, "walk%d.MULT" % direction), folder, frames)


def quarter(width, height, pixels):
    return [pixels[(4 * cy) * width + 4 * cx] for cy in range(height // 4) for cx in range(width // 4)]


def level(block, name, width, height, colour_at, grey_at):
    """A background of colour_at(x, y) and its walk mask of grey_at(x, y), with the quarter-size copy."""
    picture = bytearray()
    mask = []
    for y in range(height):
        for x in range(width):
            picture += bytes(colour_at(x, y))
            mask.append(grey_at(x, y))
    assets.write_tiff(os.path.join(block, "BACK", name + ".TIF"), width, height, 3, picture)
    assets.write_tiff(os.path.join(block, "MASK", name + ".TIF"), width, height, 1, mask)
    assets.write_tiff(os.path.join(block, "MASK", "small", name + ".TIF"), width // 4, height // 4, 1,
                      quarter(width, height, mask))


def draw():
    blocks = [os.path.join("Resources", "Block%d" % n) for n in range(5)]
    for n in (2, 3, 4):
        os.makedirs(blocks[n], exist_ok=True)
        with open(os.path.join(blocks[n], "README.txt"), "w", encoding="ascii") as f:
            f.write("An empty block.\n")

    def on_yard_wall(x, y):
        return 280 <= y < 320 and x < 600

    ground, band, wall = (0x50, 0x60, 0x40), (0x58, 0x70, 0x48), (0x30, 0x30, 0x30)
    level(blocks[0], "yard", 800, 600,
          lambda x, y: wall if on_yard_wall(x, y) else band if y % 100 == 0 else ground,
          lambda x, y: 255 if on_yard_wall(x, y) else y // 3)
    stripes = [(0x40, 0x48, 0x60), (0x60, 0x58, 0x40)]
    level(blocks[0], "street", 1600, 600,
          lambda x, y: (0x20, 0x20, 0x28) if y < 300 else stripes[(x // 100) % 2],
          lambda x, y: 255 if y < 300 else 100)

    hero(blocks[1], "ada", 24, 48, (0xF8, 0x00, 0x00), [(0xF8, 0x80, 0x00), (0xF8, 0xC0, 0x40)], (0x00, 0x00, 0x00))
    hero(blocks[1], "pip", 16, 24, (0x00, 0x00, 0xF8), [(0x00, 0x80, 0xF8), (0x40, 0xC0, 0xF8)], (0xF8, 0xFC, 0xF8))
    assets.build_mult(os.path.join(blocks[1], "yard", "post.MULT"), "post",
                      [(10, 300, figure(10, 300, (0xA0, 0x80, 0x40), (0x40, 0x30, 0x10)), 100, 0)])


if __name__ == "__main__":
    draw()
