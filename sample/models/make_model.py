"""Writes the sample's small skinned model: a round little creature that waves, on two bones, and its texture.

    /usr/bin/python3 sample/models/make_model.py [OUTPUT_DIRECTORY]

The figure stands on its origin, its feet at about y = -10: a round body of 20 x 20 with a face, a sprout, a
resting arm and two feet, on a square of 24 x 26 on the root bone, and a raised arm of 8 with a round hand on a
second bone, pivoting at its shoulder (7.5, 3) and leaning 20 degrees out to the figure's right. Its one animation,
"action", swings the arm from 30 degrees further right to 30 degrees back left and back again in 2 s. Both parts
are drawn upright into one texture of 64 x 64, two texels to the model's unit; their vertex colours are white, so
that the texture shows as it is drawn.
"""

import math
import os
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))

from quellix_formats.csprite import write_csprite  # noqa: E402
from quellix_formats.model3d import write_mesh, write_skeleton  # noqa: E402
from sample_art import SCALE, canvas, shrunk, tiling_noise  # noqa: E402

WHITE = [255, 255, 255, 255]
ARM_PIVOT = [7.5, 3, 0]
# The arm is drawn upright and stands leaning this far out to the figure's right, about its pivot.
ARM_LEAN_DEGREES = 20
SWING_DEGREES = 30

TEXTURE_SIZE = 64
TEXELS = 2  # texels to the model's unit
# Each part's square in the model (left, bottom, width, height) and where it lies in the texture (left, top texel).
BODY = ((-12, -11, 24, 26), (0, 0))
ARM = ((ARM_PIVOT[0] - 3, ARM_PIVOT[1] - 2.5, 6, 13.5), (50, 0))

OUTLINE = (40, 28, 24, 255)
FUR = (84, 150, 226)
FUR_SHADE = (52, 100, 180)
FUR_LIGHT = (140, 196, 246)
BELLY = (214, 232, 250)
CHEEK = (246, 130, 150, 170)
FEET = (236, 150, 60)
LEAF = (170, 218, 84)
# The outline's width on the large canvas: three quarters of a texel.
_LINE = TEXELS * SCALE * 3 // 4


def _part(square, place, bone, turn=0, about=(0, 0)):
    """A square of two triangles, its texture coordinates those of its place in the texture, its position turned
    `turn` degrees anticlockwise about `about`: position, texture coordinates and colour per vertex, all on one
    bone."""
    (left, bottom, width, height), (u, v) = square, place
    cos, sin = math.cos(math.radians(turn)), math.sin(math.radians(turn))

    def turned(x, y):
        dx, dy = x - about[0], y - about[1]
        return about[0] + dx * cos - dy * sin, about[1] + dx * sin + dy * cos

    def uv(x, y):
        return (u + (x - left) * TEXELS) / TEXTURE_SIZE, (v + (bottom + height - y) * TEXELS) / TEXTURE_SIZE

    corners = [(left, bottom), (left + width, bottom), (left, bottom + height), (left + width, bottom + height)]
    return {
        "material": "figure",
        "indices": [0, 1, 2, 2, 1, 3],
        "elements": [{"type": 2, "semantic": 1, "offset": 0}, {"type": 1, "semantic": 7, "offset": 12},
                     {"type": 9, "semantic": 5, "offset": 20}],
        "buffers": [{"format": "3f2f4B", "vertices": [[*turned(x, y), 0, *uv(x, y)] + WHITE for x, y in corners]}],
        "assignments": [[vertex, bone, 1.0] for vertex in range(4)],
    }


def _about_z(degrees):
    half = math.radians(degrees) / 2
    return [0, 0, math.sin(half), math.cos(half)]


def mesh():
    return {"skeleton": "hero.skeleton", "sub_meshes": [_part(*BODY, 0), _part(*ARM, 1, -ARM_LEAN_DEGREES, ARM_PIVOT)]}


def skeleton():
    # A key frame replaces the bone's whole transform, so the arm's keeps its pivot.
    swing = [{"time": time, "rotation": _about_z(angle), "translation": ARM_PIVOT}
             for time, angle in ((0, -SWING_DEGREES), (1, SWING_DEGREES), (2, -SWING_DEGREES))]
    return {"bones": [{"handle": 0}, {"handle": 1, "position": ARM_PIVOT}],
            "animations": [{"name": "action", "length": 2, "tracks": [{"bone": 1, "key_frames": swing}]}]}


class _Pen:
    """Draws on the large canvas in one part's model coordinates, the part upright."""

    def __init__(self, picture, part):
        (self.left, bottom, _, height), (self.u, self.v) = part
        self.top = bottom + height
        self.draw = ImageDraw.Draw(picture)

    def point(self, x, y):
        return ((self.u + (x - self.left) * TEXELS) * SCALE, (self.v + (self.top - y) * TEXELS) * SCALE)

    def box(self, cx, cy, rx, ry):
        (left, top), (right, bottom) = self.point(cx - rx, cy + ry), self.point(cx + rx, cy - ry)
        return [left, top, right, bottom]

    def ellipse(self, cx, cy, rx, ry, fill, outline=True):
        self.draw.ellipse(self.box(cx, cy, rx, ry), fill=fill, outline=OUTLINE if outline else None,
                          width=_LINE if outline else 0)


def _fur(picture, pen, cx, cy, rx, ry):
    """The body's fur over the picture: lit at the upper left, shaded at the lower right, mottled by seeded noise,
    inside the ellipse alone."""
    inside = Image.new("L", picture.size, 0)
    ImageDraw.Draw(inside).ellipse(pen.box(cx, cy, rx, ry), fill=255)
    fur = Image.new("RGBA", picture.size, FUR_SHADE + (255,))
    layer = ImageDraw.Draw(fur)
    layer.ellipse(pen.box(cx - 1.2, cy + 1.4, rx - 0.6, ry - 0.8), fill=FUR + (255,))
    layer.ellipse(pen.box(cx - 4.5, cy + 5, 3.2, 2.2), fill=FUR_LIGHT + (255,))
    noise = tiling_noise(picture.size[0] // SCALE, 8, seed=7).resize(picture.size, Image.BILINEAR)
    mottle = Image.new("RGBA", picture.size, FUR_SHADE + (255,))
    fur = Image.composite(mottle, fur, noise.point(lambda value: 60 if value > 150 else 0))
    picture.paste(fur, (0, 0), inside)


def texture_picture():
    picture = canvas(TEXTURE_SIZE, TEXTURE_SIZE, OUTLINE[:3] + (0,))

    body = _Pen(picture, BODY)
    body.ellipse(0, -10, 9, 1.3, (0, 0, 0, 70), outline=False)  # its shadow
    for x in (-4.5, 4.5):
        body.ellipse(x, -8.8, 3.2, 1.8, FEET + (255,))
    body.ellipse(-9.6, -1.5, 2, 3.2, FUR_SHADE + (255,))  # the resting arm, half behind the body
    body.draw.line([body.point(0, 10), body.point(0.2, 12.4), body.point(-0.4, 13.4)], fill=OUTLINE,
                   width=_LINE * 2, joint="curve")
    for side in (-1, 1):  # two leaves on its sprout
        leaf = [body.point(0.1, 12.4), body.point(side * 1.8, 14.7), body.point(side * 4.4, 14.4),
                body.point(side * 3.2, 12.4)]
        body.draw.polygon(leaf, fill=LEAF + (255,), outline=OUTLINE, width=_LINE)
    _fur(picture, body, 0, 1.5, 10, 10)
    body.ellipse(0, 1.5, 10, 10, None)  # its outline
    body.ellipse(0, -3.5, 6, 4.2, BELLY + (255,), outline=False)
    for x in (-3.5, 3.5):
        body.ellipse(x, 3.8, 1.3, 1.8, OUTLINE)
        body.ellipse(x + 0.45, 4.5, 0.5, 0.5, (255, 255, 255, 255), outline=False)
        body.ellipse(x * 1.75, 1.2, 1.7, 1, CHEEK, outline=False)
    body.draw.arc(body.box(0, 1.6, 2, 1.4), 20, 160, fill=OUTLINE, width=_LINE)

    arm = _Pen(picture, ARM)
    px, py = ARM_PIVOT[:2]
    arm.ellipse(px, py, 2.2, 2.2, OUTLINE, outline=False)
    arm.draw.line([arm.point(px, py), arm.point(px, py + 7.5)], fill=OUTLINE, width=int(TEXELS * SCALE * 4.4))
    arm.draw.line([arm.point(px, py), arm.point(px, py + 7.5)], fill=FUR + (255,), width=int(TEXELS * SCALE * 3))
    arm.ellipse(px, py, 1.5, 1.5, FUR + (255,), outline=False)
    arm.ellipse(px, py + 8, 2.6, 2.6, BELLY + (255,))
    return shrunk(picture)


def texture():
    return {"images": [{"picture": texture_picture()}],
            "animations": [{"name": "figure", "frames": [{"size": [TEXTURE_SIZE, TEXTURE_SIZE], "image": 0}]}]}


def main(arguments):
    output = arguments[0] if arguments else os.path.dirname(os.path.abspath(__file__))
    write_mesh(os.path.join(output, "hero.mesh"), mesh())
    write_skeleton(os.path.join(output, "hero.skeleton"), skeleton())
    write_csprite(os.path.join(output, "hero.csprite"), texture())


if __name__ == "__main__":
    main(sys.argv[1:])
