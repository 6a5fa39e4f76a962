"""The walking heroes, Ada and Pip: eight walk cycles and a standing picture each, drawn from a
small model of jointed shapes turned towards each walking direction.

A hero is a set of capsules (limbs), circles (head, hands, paws) and hulls (trunk, coat), placed in
3-D with x to the picture's right, y up and z towards the viewer, and drawn back to front. The
picture looks slightly down on the ground, so a point moved towards the viewer by z is drawn
GROUND_DROP * z lower. The feet stand on a ground line a few pixels above the frame's bottom edge,
so that a foot stepping towards the viewer stays inside the frame.

Walking: the foot on the ground slides back, relative to the body, by the frame's step length every
frame, while the engine moves the hero forward by the same length; the foot stays put on the ground.
The step length is the first (and second) placement value of the frame's part 0.

The engine picks `walk<code>` by the direction code of the path point the hero stands on, and a path
point's code is the step from the point ahead of it back to the point behind it: the way the hero
comes from. So walk N shows the hero moving against code N's step (walk0, whose step is (-1, 0), walks
to the right).
"""
import math

from assetlib import Animation, Frame

GROUND_DROP = 0.22

# The direction codes of the walk animations: the step on the screen, y downward.
DIRECTION_STEPS = {0: (-1, 0), 1: (-1, 1), 2: (0, 1), 3: (1, 1), 4: (1, 0), 5: (1, -1), 6: (0, -1),
                   7: (-1, -1)}


def facing(direction):
    """The direction of code `direction`'s step on the ground as (x, z), z towards the viewer."""
    dx, dy = DIRECTION_STEPS[direction]
    length = math.hypot(dx, dy)
    return (dx / length, dy / length)


# ---------------------------------------------------------------------------------------------------
# Drawing


class Picture:
    """Collects shapes with a depth each; the SVG draws them from the farthest to the nearest."""

    def __init__(self, size, ground, forward):
        self.width, self.height = size
        self.ground = ground          # picture row of the ground line
        self.fx, self.fz = forward    # the hero's forward direction on the ground
        self.shapes = []              # (depth, order, svg element)

    def world(self, u, v, w):
        """Body coordinates (u forward, v up, w to the hero's right) to (x, y, z)."""
        # The hero's right hand side is forward x up.
        return (u * self.fx - w * self.fz, v, u * self.fz + w * self.fx)

    def project(self, point):
        x, y, z = point
        return (self.width / 2 + x, self.ground - y + GROUND_DROP * z)

    def add(self, depth, element):
        self.shapes.append((depth, len(self.shapes), element))

    def capsule(self, a, b, width, colour, depth_bias=0.0, outline="#1f1830"):
        pa, pb = self.world(*a), self.world(*b)
        (x0, y0), (x1, y1) = self.project(pa), self.project(pb)
        depth = (pa[2] + pb[2]) / 2 + depth_bias
        path = f"M{x0:.2f} {y0:.2f} L{x1:.2f} {y1:.2f}"
        self.add(depth, f'<path d="{path}" stroke="{outline}" stroke-width="{width + 3:.1f}" '
                        f'stroke-linecap="round"/>'
                        f'<path d="{path}" stroke="{colour}" stroke-width="{width:.1f}" '
                        f'stroke-linecap="round"/>')

    def circle(self, centre, radius, colour, depth_bias=0.0, outline="#1f1830", outline_width=1.5):
        p = self.world(*centre)
        x, y = self.project(p)
        stroke = f' stroke="{outline}" stroke-width="{outline_width}"' if outline else ""
        self.add(p[2] + depth_bias, f'<circle cx="{x:.2f}" cy="{y:.2f}" r="{radius:.2f}" '
                                    f'fill="{colour}"{stroke}/>')

    def hull(self, rings, colour, depth_bias=0.0, outline="#1f1830"):
        """The outline around horizontal ellipses (v, half depth, half width, u offset)."""
        points, depth = [], 0.0
        for v, half_depth, half_width, u0 in rings:
            for k in range(24):
                angle = 2 * math.pi * k / 24
                points.append(self.project(self.world(u0 + half_depth * math.cos(angle), v,
                                                      half_width * math.sin(angle))))
            depth += self.world(u0, v, 0)[2]
        outline_points = convex_hull(points)
        path = "M" + " L".join(f"{x:.2f} {y:.2f}" for x, y in outline_points) + " Z"
        self.add(depth / len(rings) + depth_bias,
                 f'<path d="{path}" fill="{colour}" stroke="{outline}" stroke-width="2" '
                 f'stroke-linejoin="round"/>')

    def blob(self, spheres, colour, depth_bias=0.0, outline="#1f1830"):
        """The outline around spheres ((u, v, w), radius): a round body seen from any side."""
        points, depth = [], 0.0
        for centre, radius in spheres:
            p = self.world(*centre)
            x, y = self.project(p)
            points += [(x + radius * math.cos(2 * math.pi * k / 32), y + radius * math.sin(2 * math.pi * k / 32))
                       for k in range(32)]
            depth += p[2]
        path = "M" + " L".join(f"{x:.2f} {y:.2f}" for x, y in convex_hull(points)) + " Z"
        self.add(depth / len(spheres) + depth_bias,
                 f'<path d="{path}" fill="{colour}" stroke="{outline}" stroke-width="2" '
                 f'stroke-linejoin="round"/>')

    def facing_viewer(self, u, v, w, centre):
        """Whether a point on a round surface about `centre` faces the viewer."""
        p, c = self.world(u, v, w), self.world(*centre)
        dx, dz = p[0] - c[0], p[2] - c[2]
        length = math.hypot(dx, p[1] - c[1], dz) or 1.0
        return dz / length > 0.05

    def shadow(self, rx, ry):
        x, y = self.project((0, 0, 0))
        self.add(-1e6, f'<ellipse cx="{x:.2f}" cy="{y:.2f}" rx="{rx}" ry="{ry}" fill="#000000" '
                       f'opacity="0.28"/>')

    def svg(self):
        body = "\n".join(element for _, _, element in sorted(self.shapes))
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.width}" height="{self.height}" '
                f'viewBox="0 0 {self.width} {self.height}" fill="none">\n{body}\n</svg>\n')


def convex_hull(points):
    points = sorted(set((round(x, 3), round(y, 3)) for x, y in points))

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])

    lower, upper = [], []
    for p in points:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(points):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]


def two_bone(root, end, first, second, bend):
    """The joint between two bones from root to end in the (u, v) plane; the joint goes to the side
    of `bend` (+1 forward, -1 backward)."""
    (ru, rv), (eu, ev) = root, end
    du, dv = eu - ru, ev - rv
    distance = min(math.hypot(du, dv), first + second - 0.01)
    angle = math.atan2(dv, du)
    inner = math.acos(max(-1.0, min(1.0, (first * first + distance * distance - second * second)
                                     / (2 * first * distance))))
    candidates = [(ru + first * math.cos(angle + s * inner), rv + first * math.sin(angle + s * inner))
                  for s in (1, -1)]
    return max(candidates, key=lambda joint: bend * joint[0])


def foot_track(phase, stride, lift):
    """Where a foot is, along the walking direction and above the ground, at a phase of the cycle:
    planted from the front (phase 0) to the back (0.5), then swung forward through the air."""
    phase %= 1.0
    if phase < 0.5:
        return (stride / 2 - stride * phase / 0.5, 0.0)
    swing = (phase - 0.5) / 0.5
    return (-stride / 2 + stride * swing, lift * math.sin(math.pi * swing))


def darker(colour, factor):
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    return "#%02x%02x%02x" % tuple(round(c * factor) for c in (r, g, b))


# ---------------------------------------------------------------------------------------------------
# Ada: the keeper, in her yellow oilskin coat, red scarf and dark boots; auburn hair in a bun.

ADA_SIZE = (96, 168)
ADA_GROUND = 155
OILSKIN = "#d9a83a"
TROUSERS = "#2a3350"
BOOTS = "#2a1c14"
SKIN = "#f0c8a0"
HAIR = "#8a3f24"
SCARF = "#b8342c"


def draw_ada(picture, phase, walking, carrying):
    stride = 50.0 if walking else 0.0
    hip_v = 74 + (-1.5 * math.cos(4 * math.pi * phase) if walking else 0.0)
    for side, offset in ((1, 0.0), (-1, 0.5)):
        w = 7.0 * side
        u, lift = foot_track(phase + offset, stride, 10.0) if walking else (3.0 * side, 0.0)
        ankle = (u, 5.0 + lift)
        knee = two_bone((0.0, hip_v), ankle, 38.0, 36.0, bend=1)
        shade = 1.0 if picture.world(0, 0, w)[2] >= 0 else 0.85
        # The legs always lie behind the coat, which covers their top.
        picture.capsule((0.0, hip_v, w), (knee[0], knee[1], w), 11, darker(TROUSERS, shade), -200)
        picture.capsule((knee[0], knee[1], w), (u, ankle[1], w), 10, darker(TROUSERS, shade), -200)
        picture.capsule((u - 1, ankle[1] - 1, w), (u + 11, ankle[1] - 3, w), 8, darker(BOOTS, shade), -199)

    # Trunk, coat skirt, scarf.
    picture.hull([(118, 8, 15, 0), (86, 8, 12, 0)], OILSKIN, 0.0)
    picture.hull([(88, 9, 13, 0), (44 + (1.5 * math.sin(2 * math.pi * phase) if walking else 0), 12, 18, -1)],
                 OILSKIN, 0.1)
    if picture.facing_viewer(9.5, 70, 0, (0, 70, 0)):
        for v in (104, 86, 68):
            picture.circle((9.0 if v > 86 else 10.5, v, 0), 2.0, "#7a5414", 5.0, outline=None)
    picture.hull([(124, 7, 9, 0), (117, 8, 11, 0)], SCARF, 1.0)
    tail_swing = 2.0 * math.sin(2 * math.pi * phase) if walking else 0.0
    picture.capsule((-6, 120, 4), (-11 - tail_swing, 98, 6), 5, darker(SCARF, 0.9), 0.5)

    # Arms: swinging against the legs, or both held forward round the lamp.
    for side in (1, -1):
        w = 15.0 * side
        shade = 1.0 if picture.world(0, 0, w)[2] >= 0 else 0.85
        shoulder = (0.0, 116.0, w)
        if carrying:
            elbow, hand = (7.0, 98.0, 13.0 * side), (15.0, 92.0, 6.0 * side)
        else:
            swing = math.radians(22) * (-side * math.cos(2 * math.pi * phase)) if walking else 0.0
            elbow = (26 * math.sin(swing), 116 - 26 * math.cos(swing), 16.0 * side)
            fore = swing + math.radians(14)
            hand = (elbow[0] + 23 * math.sin(fore), elbow[1] - 23 * math.cos(fore), 17.0 * side)
        colour = darker(OILSKIN, shade)
        # An arm sorts by where it is: in front of the coat when it swings towards the viewer.
        picture.capsule(shoulder, elbow, 9, colour, 0.0)
        picture.capsule(elbow, hand, 8, colour, 0.01)
        picture.circle(hand, 4.0, darker(SKIN, shade), 0.02)
    if carrying:
        draw_carried_lamp(picture)

    # Head: hair behind, face in front, the bun at the back; eyes and nose where they face us.
    head = (1.0, 136.0, 0.0)
    picture.circle((-10.0, 143.0, 0.0), 7.0, darker(HAIR, 0.9), 30.0)
    picture.circle((head[0] - 2.5, head[1] + 2.0, 0.0), 12.5, HAIR, 30.0)
    picture.circle((head[0] + 2.5, head[1] - 1.0, 0.0), 11.0, SKIN, 30.0, outline=None)
    picture.circle((head[0] + 1.0, head[1] + 9.0, 0.0), 7.5, HAIR, 35.0, outline=None)
    for w in (-4.5, 4.5):
        if picture.facing_viewer(11.0, 137.0, w, head):
            picture.circle((11.0, 137.0, w), 1.7, "#1f1830", 40.0, outline=None)
    if picture.facing_viewer(13.5, 133.0, 0.0, head):
        picture.circle((13.0, 133.0, 0.0), 1.8, darker(SKIN, 0.85), 40.0, outline=None)
    picture.shadow(22, 5)


def draw_carried_lamp(picture):
    """The spare lamp held before Ada's chest: brass burner, glass chimney, a little flame."""
    base, top = picture.world(19.0, 84.0, 0.0), picture.world(19.0, 104.0, 0.0)
    (bx, by), (tx, ty) = picture.project(base), picture.project(top)
    depth = base[2] + 0.35
    picture.add(depth, f'<circle cx="{tx:.2f}" cy="{(by + ty) / 2:.2f}" r="16" fill="#ffd98a" '
                       f'opacity="0.35"/>'
                       f'<rect x="{bx - 8:.2f}" y="{by - 8:.2f}" width="16" height="9" rx="2" '
                       f'fill="#c8962e" stroke="#1f1830" stroke-width="1.5"/>'
                       f'<rect x="{tx - 4:.2f}" y="{ty:.2f}" width="8" height="{by - 8 - ty:.2f}" '
                       f'rx="2" fill="#fff0c0" fill-opacity="0.8" stroke="#8a96aa" stroke-width="1.2"/>'
                       f'<path d="M{tx:.2f} {ty + 4:.2f} C{tx - 3:.2f} {ty + 9:.2f} {tx - 2:.2f} '
                       f'{ty + 12:.2f} {tx:.2f} {ty + 13:.2f} C{tx + 2:.2f} {ty + 12:.2f} '
                       f'{tx + 3:.2f} {ty + 9:.2f} {tx:.2f} {ty + 4:.2f} Z" fill="#ff9a30"/>')


# ---------------------------------------------------------------------------------------------------
# Pip: a small sandy terrier with dark ears, a white muzzle and a red collar.

PIP_SIZE = (96, 74)
PIP_GROUND = 64
COAT = "#b88048"
EARS = "#5a3a22"
MUZZLE = "#f2ece0"


def draw_pip(picture, phase, walking):
    stride = 22.5 if walking else 0.0
    # A trot: the left fore and right hind foot together, then the other pair.
    legs = [(13.0, 6.0, 0.0, -1), (13.0, -6.0, 0.5, -1), (-13.0, 6.0, 0.5, 1), (-13.0, -6.0, 0.0, 1)]
    for base_u, w, offset, bend in legs:
        u, lift = foot_track(phase + offset, stride, 6.0) if walking else (0.0, 0.0)
        paw = (base_u + u, 3.0 + lift)
        joint = two_bone((base_u, 27.0), paw, 13.0, 13.0, bend)
        shade = 1.0 if picture.world(0, 0, w)[2] >= 0 else 0.8
        colour = darker(COAT, shade)
        picture.capsule((base_u, 27.0, w), (joint[0], joint[1], w), 8, colour, -0.5)
        picture.capsule((joint[0], joint[1], w), (paw[0], paw[1], w), 7, colour, -0.5)
        picture.circle((paw[0] + 1.0, paw[1], w), 3.2, darker(MUZZLE, shade), -0.4)
    bob = 1.0 * math.cos(4 * math.pi * phase) if walking else 0.0
    picture.blob([((11.0, 31.0 + bob, 0.0), 11.5), ((-12.0, 30.0 + bob, 0.0), 10.5)], COAT, 0.0)
    wag = 5.0 * math.sin(4 * math.pi * phase) if walking else 2.0
    picture.capsule((-20, 34 + bob, 0), (-27, 48 + bob, wag), 4, COAT, -1.0)
    picture.hull([(37 + bob, 3, 6, 20), (34 + bob, 3, 6, 19)], "#b8342c", 0.8)
    head = (25.0, 44.0 + bob, 0.0)
    picture.circle(head, 9.5, COAT, 10.0)
    picture.capsule((29, 41 + bob, 0), (35, 39 + bob, 0), 8, MUZZLE, 11.0)
    if picture.facing_viewer(38.0, 40.0 + bob, 0.0, head) or abs(picture.fz) < 0.5:
        picture.circle((38.5, 40.5 + bob, 0.0), 2.6, "#1c1410", 12.0, outline=None)
    for w in (-4.0, 4.0):
        if picture.facing_viewer(32.0, 47.0 + bob, w, head):
            picture.circle((31.5, 47.0 + bob, w), 1.8, "#1c1410", 12.0, outline=None)
    for w in (-6.5, 6.5):
        picture.capsule((23, 51 + bob, w), (22, 40 + bob, w * 1.4), 5, EARS, 10.5 if
                        picture.world(0, 0, w)[2] >= 0 else 9.5)
    picture.shadow(24, 5)


# ---------------------------------------------------------------------------------------------------
# The animations

class HeroSet:
    """One folder of walk animations: what the engine reads for a hero, and what AddHero is told."""

    def __init__(self, folder, part, size, ground, frames, fps, steps, cues, draw, stand_direction):
        self.folder = folder          # below Block1: "<folder>\walk0.MULT" .. "walk7.MULT", "stop.MULT"
        self.part = part              # the name of every frame's part
        self.size = size
        self.ground = ground
        self.frames = frames          # frames of one walk cycle
        self.fps = fps                # the same for every direction
        self.steps = steps            # step length of each direction, in pixels at full size
        self.cues = cues              # footstep cues: (frame, sound index) pairs, every direction
        self.draw = draw              # draw(picture, phase, walking)
        self.stand_direction = stand_direction

    def walk(self, direction):
        # The hero moves against the step of the animation's direction code (see the top).
        moving = (direction + 4) % 8
        frames = []
        for n in range(self.frames):
            picture = Picture(self.size, self.ground, facing(moving))
            self.draw(picture, n / self.frames, True)
            step = self.steps[direction]
            frames.append(Frame(place=(step, step), number=str(n + 1), svg_text=picture.svg()))
        return Animation("", f"Block1/{self.folder}/walk{direction}.MULT", self.part, self.size, frames)

    def stop(self):
        picture = Picture(self.size, self.ground, facing(self.stand_direction))
        self.draw(picture, 0.0, False)
        # Equal values (0, 0): drawn as a hero, feet at the bottom centre; no step.
        frame = Frame(place=(0, 0), number="0", svg_text=picture.svg())
        return Animation("", f"Block1/{self.folder}/stop.MULT", self.part, self.size, [frame])

    def animations(self):
        return [self.walk(direction) for direction in range(8)] + [self.stop()]


HEROES = [
    HeroSet("ada", "Ada", ADA_SIZE, ADA_GROUND, 10, 15,
            {0: 10, 1: 7.5, 2: 6, 3: 7.5, 4: 10, 5: 7.5, 6: 6, 7: 7.5}, [(1, 0), (6, 1)],
            lambda picture, phase, walking: draw_ada(picture, phase, walking, False), 3),
    HeroSet("adalamp", "Ada", ADA_SIZE, ADA_GROUND, 10, 15,
            {0: 10, 1: 7.5, 2: 6, 3: 7.5, 4: 10, 5: 7.5, 6: 6, 7: 7.5}, [(1, 0), (6, 1)],
            lambda picture, phase, walking: draw_ada(picture, phase, walking, True), 3),
    HeroSet("pip", "Pip", PIP_SIZE, PIP_GROUND, 6, 20,
            {0: 7.5, 1: 5.625, 2: 4.5, 3: 5.625, 4: 7.5, 5: 5.625, 6: 4.5, 7: 5.625}, [(1, 2)],
            draw_pip, 3),
]


def animations():
    return [animation for hero in HEROES for animation in hero.animations()]
