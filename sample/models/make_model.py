"""Writes the sample's small skinned model: a waving figure of two coloured parts on two bones, and its texture.

    /usr/bin/python3 sample/models/make_model.py [OUTPUT_DIRECTORY]

The figure stands on its origin: a blue body of 16 x 20 on the root bone, and an orange arm of 4 x 20 above it on a
second bone, pivoting at (0, 10). Its one animation, "action", swings the arm from 30 degrees right to 30 degrees
left and back in 2 s. The texture is plain white, so that the vertex colours show as they are.
"""

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))

from quellix_formats.csprite import write_csprite  # noqa: E402
from quellix_formats.model3d import write_mesh, write_skeleton  # noqa: E402

BODY = [0, 80, 255, 255]
ARM = [255, 160, 0, 255]
ARM_PIVOT = [0, 10, 0]
SWING_DEGREES = 30


def _part(left, bottom, width, height, colour, bone):
    """A rectangle of two triangles: position, texture coordinates and colour per vertex, all on one bone."""
    corners = [(left, bottom, 0, 1), (left + width, bottom, 1, 1), (left, bottom + height, 0, 0),
               (left + width, bottom + height, 1, 0)]
    return {
        "material": "figure",
        "indices": [0, 1, 2, 2, 1, 3],
        "elements": [{"type": 2, "semantic": 1, "offset": 0}, {"type": 1, "semantic": 7, "offset": 12},
                     {"type": 9, "semantic": 5, "offset": 20}],
        "buffers": [{"format": "3f2f4B", "vertices": [[x, y, 0, u, v] + colour for x, y, u, v in corners]}],
        "assignments": [[vertex, bone, 1.0] for vertex in range(4)],
    }


def _about_z(degrees):
    half = math.radians(degrees) / 2
    return [0, 0, math.sin(half), math.cos(half)]


def mesh():
    return {"skeleton": "hero.skeleton",
            "sub_meshes": [_part(-8, -10, 16, 20, BODY, 0), _part(-2, 10, 4, 20, ARM, 1)]}


def skeleton():
    # A key frame replaces the bone's whole transform, so the arm's keeps its pivot.
    swing = [{"time": time, "rotation": _about_z(angle), "translation": ARM_PIVOT}
             for time, angle in ((0, -SWING_DEGREES), (1, SWING_DEGREES), (2, -SWING_DEGREES))]
    return {"bones": [{"handle": 0}, {"handle": 1, "position": ARM_PIVOT}],
            "animations": [{"name": "action", "length": 2, "tracks": [{"bone": 1, "key_frames": swing}]}]}


def texture():
    return {"images": [{"width": 8, "height": 8, "colour": [255, 255, 255]}],
            "animations": [{"name": "white", "frames": [{"image": 0}]}]}


def main(arguments):
    output = arguments[0] if arguments else os.path.dirname(os.path.abspath(__file__))
    write_mesh(os.path.join(output, "hero.mesh"), mesh())
    write_skeleton(os.path.join(output, "hero.skeleton"), skeleton())
    write_csprite(os.path.join(output, "hero.csprite"), texture())


if __name__ == "__main__":
    main(sys.argv[1:])
