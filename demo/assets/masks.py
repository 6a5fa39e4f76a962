"""The walk masks of the demo's levels: where heroes may walk, and how far from the viewer each
walkable pixel is.

A mask is a grey picture as large as its background, one byte a pixel: 255 is a wall, any other
byte b is walkable ground at depth weight 255 - b (darker is farther). The levels give the depth in
the units of SetFocus's second value: a pixel at depth d has the weight 10 d, so every level calls
SetFocus(f, 0.1, m), and a hero's drawing order (its z) is its depth rounded: 5 nearest the viewer
up to 19 at the back of the harbour street. Sprites that stand behind the walkable ground therefore
take a z of 20 or more, and the interface (panels 4, inventory 3, tools 2) stays in front.

The path search runs on a quarter-size copy, "MASK\\small\\<name>.TIF", one cell for each 4 x 4 block.
Walls follow that grid: a block that is mostly wall in the drawing becomes wall in both masks, a
block that is mostly ground becomes ground in both. So every walkable pixel lies in a cell the
search may enter, and no corner of a path lies in a wall. A ground cell holds the mean of its
block's bytes.

Every level's ground is one connected piece (checked here, over the search's eight neighbours), so
a hero can reach every walkable place from every other.
"""
from dataclasses import dataclass, field

from PIL import Image, ImageDraw

from assetlib import RESOURCES, write_tiff

DEPTH_UNIT = 0.1   # SetFocus's k: depth of one unit of mask weight
NEAR_DEPTH = 5.0   # depth of the ground nearest the viewer: drawn at full size
CELL = 4


@dataclass
class Level:
    name: str
    size: tuple
    ground: list          # polygons (lists of points) of walkable ground
    walls: list           # polygons cut out of the ground again
    far_row: int          # picture row of the farthest ground
    far_depth: float      # depth there; the ground's depth grows linearly from the bottom row
    far_scale: float      # the scale SetFocus gives at far_depth (1.0 at NEAR_DEPTH)
    flat_above: bool = False  # rows above far_row (stairs against the back wall) keep far_depth
    points: dict = field(default_factory=dict)  # named places that must be walkable

    def depth(self, y):
        bottom = self.size[1] - 1
        if y <= self.far_row:
            return self.far_depth
        return NEAR_DEPTH + (self.far_depth - NEAR_DEPTH) * (bottom - y) / (bottom - self.far_row)

    def focus(self):
        """SetFocus(f, k, m) so that the scale f m / (d + f) is 1.0 at NEAR_DEPTH and far_scale at
        far_depth."""
        f = (self.far_depth * self.far_scale - NEAR_DEPTH) / (1.0 - self.far_scale)
        return (f, DEPTH_UNIT, (NEAR_DEPTH + f) / f)


def rect(left, top, right, bottom):
    """A rectangle of pixels left..right-1 x top..bottom-1, as a polygon."""
    return [(left, top), (right - 1, top), (right - 1, bottom - 1), (left, bottom - 1)]


def stair_band(x0, x1, line, above, below):
    """The ground along a stair: from `above` pixels over the line of tread fronts to `below`
    under it."""
    return [(x0, line(x0) - above), (x1, line(x1) - above), (x1, line(x1) + below), (x0, line(x0) + below)]


def tread_line(x):
    """The lighthouse stair: step k spans x 150 + 36 (k - 1) .. 150 + 36 k with its tread at
    470 - 20 k; feet stand on the treads along this line."""
    return 460 - (x - 150) * 20 / 36


LEVELS = [
    Level("harbour", (1600, 600),
          ground=[rect(0, 480, 1600, 600)],
          # The feet of the three street lamps; the crates by the quay.
          walls=[rect(420, 480, 436, 492), rect(972, 480, 988, 492), rect(1532, 480, 1548, 492),
                 rect(900, 480, 968, 484)],
          far_row=480, far_depth=19.0, far_scale=0.6,
          points={"start": (300, 540), "door": (570, 500), "quay": (1235, 500), "headland": (1560, 520)}),
    Level("cottage", (800, 600),
          ground=[rect(0, 480, 800, 600), rect(24, 424, 184, 480), rect(484, 424, 612, 480)],
          # The stool by the table.
          walls=[rect(424, 436, 484, 496)],
          far_row=424, far_depth=13.0, far_scale=0.8,
          points={"door": (150, 500), "table": (372, 500), "bed": (694, 500), "fire": (548, 460),
                  "rug": (300, 560)}),
    Level("lighthouse", (800, 600),
          ground=[rect(40, 474, 760, 600), rect(136, 448, 204, 480),
                  stair_band(144, 724, tread_line, 6, 10), rect(684, 136, 760, 154)],
          walls=[],
          far_row=470, far_depth=11.0, far_scale=0.7, flat_above=True,
          points={"door": (100, 520), "foot": (170, 500), "half": (438, 300), "landing": (724, 148)}),
    Level("lamproom", (800, 600),
          ground=[rect(0, 470, 800, 600)],
          # The pedestal's foot in the middle; the hatch of the stair and its rail on the left.
          walls=[rect(332, 470, 468, 488), rect(56, 470, 212, 564)],
          far_row=470, far_depth=10.0, far_scale=0.8,
          points={"hatch": (240, 530), "lamp": (400, 500), "window": (640, 480)}),
]


def mask_pictures(level):
    """The full mask and its quarter-size copy, as grey pictures."""
    width, height = level.size
    drawing = Image.new("1", level.size, 0)
    draw = ImageDraw.Draw(drawing)
    for polygon in level.ground:
        draw.polygon(polygon, fill=1)
    for polygon in level.walls:
        draw.polygon(polygon, fill=0)
    ground = drawing.load()

    cells_x, cells_y = width // CELL, height // CELL
    walkable = [[sum(ground[CELL * cx + i, CELL * cy + j] for i in range(CELL) for j in range(CELL)) > 8
                 for cx in range(cells_x)] for cy in range(cells_y)]

    full = Image.new("L", level.size, 255)
    small = Image.new("L", (cells_x, cells_y), 255)
    full_pixels, small_pixels = full.load(), small.load()
    row_bytes = [255 - round(level.depth(y) / DEPTH_UNIT) for y in range(height)]
    for cy in range(cells_y):
        for cx in range(cells_x):
            if not walkable[cy][cx]:
                continue
            total = 0
            for j in range(CELL):
                value = row_bytes[CELL * cy + j]
                for i in range(CELL):
                    full_pixels[CELL * cx + i, CELL * cy + j] = value
                total += CELL * value
            small_pixels[cx, cy] = (total + CELL * CELL // 2) // (CELL * CELL)
    check_level(level, walkable, full_pixels)
    return full, small


def check_level(level, walkable, full_pixels):
    """Every named place is walkable, and all the ground is one piece for the eight-neighbour
    search."""
    for name, (x, y) in level.points.items():
        if full_pixels[x, y] == 255:
            raise SystemExit(f"{level.name}: the place {name} ({x}, {y}) lies in a wall")
    cells = {(cx, cy) for cy, row in enumerate(walkable) for cx, ok in enumerate(row) if ok}
    x, y = next(iter(level.points.values()))
    start = (x // CELL, y // CELL)
    seen, queue = {start}, [start]
    while queue:
        cx, cy = queue.pop()
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                neighbour = (cx + dx, cy + dy)
                if neighbour in cells and neighbour not in seen:
                    seen.add(neighbour)
                    queue.append(neighbour)
    if seen != cells:
        raise SystemExit(f"{level.name}: {len(cells - seen)} ground cells cannot be reached")


def outputs():
    return [(f"Block0/MASK/{level.name}.TIF", level) for level in LEVELS]


def make_mask(level):
    full, small = mask_pictures(level)
    write_tiff(full, RESOURCES / f"Block0/MASK/{level.name}.TIF")
    write_tiff(small, RESOURCES / f"Block0/MASK/small/{level.name}.TIF")
    f, k, m = level.focus()
    print(f"  {level.name}: SetFocus({f:g}, {k:g}, {m:.6g})")
