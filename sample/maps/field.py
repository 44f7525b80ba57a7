"""Writes the sample's field map and its terrain images into a directory.

    /usr/bin/python3 sample/maps/field.py OUT

The field is 4096 x 1280 world units: 16 x 5 terrain cells of 256, each mixing grass and sand by its alpha map,
with a river of water cells that a ford crosses at the bottom, rocks that block the way, and a camp fire.
Zone cells are 32 x 32.

OUT receives map/field.map and what it names, each at the path the game reads it from with OUT as the root: the
brushes map/terrain/grass.csprite and map/terrain/sand.csprite, a rock map/scene/rockN.csprite the size of each
obstacle, the river's animation map/water/river.csprite and its mask map/water/mask.csprite, the camp fire's
particle script res/effect/campfire.xml with its flame res/effect/flame.csprite, and one alpha map per
cell, named as the terrain names them: "." and the terrain name "/map/field/", then row, column and "_a.png". That
leading "." makes the name relative, so map/field/RRCC_a.png holds it.
"""

import math
import os
import sys
import zlib

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))

from quellix_formats.csprite import write_csprite  # noqa: E402
from quellix_formats.map_file import write_map_file  # noqa: E402

WIDTH, HEIGHT, TILE, ZONE = 4096, 1280, 256, 32
COLUMNS, ROWS = WIDTH // TILE, HEIGHT // TILE
ZONE_COLUMNS, ZONE_ROWS = WIDTH // ZONE, HEIGHT // ZONE
BLOCKED, SWIM = 1, 32
# The terrain's name, which starts the name of every alpha map; and the render group of the rocks and the fire, where
# the characters walk too.
TERRAIN = "/map/field/"
STANDING_GROUP = 40

# The river runs down through terrain columns 9 and 10, in water cells counted from the top.
RIVER = [(9, 0), (9, 1), (10, 1), (10, 2), (10, 3), (10, 4)]
# Rocks and trees in world units, y up: (left, bottom, right, top).
OBSTACLES = [(600, 300, 760, 420), (1500, 640, 1620, 760), (3000, 200, 3200, 330), (3400, 700, 3480, 900)]


def sand_weight(x, y):
    """How much sand shows at a world point: a winding path across the field."""
    path = HEIGHT / 2 + 260 * math.sin(x / 600.0)
    return max(0.0, min(1.0, 1.0 - abs(y - path) / 160.0))


def alpha_map(column, row):
    """Red keeps grass everywhere; green lays sand over it along the path. Rows count upwards from 1."""
    image = Image.new("RGBA", (64, 64))
    pixels = image.load()
    for py in range(64):
        for px in range(64):
            x = (column - 1) * TILE + (px + 0.5) * TILE / 64
            y = (row - 1) * TILE + (63 - py + 0.5) * TILE / 64
            pixels[px, py] = (255, int(255 * sand_weight(x, y)), 0, 255)
    return image


def zones():
    cells = [0] * (ZONE_COLUMNS * ZONE_ROWS)

    def mark(x, y, value):
        cells[x * ZONE_ROWS + y] |= value

    for column, row in RIVER:
        bottom = HEIGHT - TILE * (row + 1)
        for x in range(column * TILE // ZONE, (column + 1) * TILE // ZONE):
            for y in range(bottom // ZONE, (bottom + TILE) // ZONE):
                mark(x, y, SWIM | BLOCKED)
    for left, bottom, right, top in OBSTACLES:
        for x in range(left // ZONE, (right + ZONE - 1) // ZONE):
            for y in range(bottom // ZONE, (top + ZONE - 1) // ZONE):
                mark(x, y, BLOCKED)
    # A ford: the river can be crossed in one place.
    for x in range(10 * TILE // ZONE, 11 * TILE // ZONE):
        for y in range(0, 3):
            cells[x * ZONE_ROWS + y] = 0
    return cells


def description():
    grids = [{"column": c, "row": r, "layers": [1, 2]} for r in range(1, ROWS + 1) for c in range(1, COLUMNS + 1)]
    river = ";".join("%d,%d" % cell for cell in RIVER)
    return {
        "tile_size": TILE, "terrain": TERRAIN, "width": WIDTH, "height": HEIGHT,
        "textures": ["/map/terrain/grass.csprite", "/map/terrain/sand.csprite"],
        "mini_map": {"height": 64, "width": 256, "resource": "minimap/field.jpg"},
        "grids": grids,
        # Editor coordinates: y runs down from the top edge.
        "sprites": [{"kind": 3, "resource": "/map/scene/rock%d.csprite" % number, "layer": STANDING_GROUP, "left": l,
                     "top": HEIGHT - t, "right": r, "bottom": HEIGHT - b}
                    for number, (l, b, r, t) in enumerate(OBSTACLES, 1)],
        # The camp fire is the particle script "campfire".
        "particles": [{"kind": 5, "resource": "campfire", "layer": STANDING_GROUP, "centre_x": 2000,
                       "centre_y": HEIGHT - 500, "left": 1960, "top": HEIGHT - 540, "right": 2040,
                       "bottom": HEIGHT - 460}],
        "waters": [{"name": "river", "alpha": 0.8, "cells": river, "speed": 1.0}],
        "zones": zones(),
    }


def brush(path, colour, width=64, height=64):
    write_csprite(path, {"images": [{"width": width, "height": height, "colour": colour}],
                         "animations": [{"name": "default", "frames": [{"left": 0, "top": 0, "size": [width, height],
                                                                        "image": 0}]}]})


def water(path):
    """Two frames of blue, a little apart in shade, so that the river ripples."""
    write_csprite(path, {"images": [{"width": 64, "height": 64, "colour": [40, 90, 170]},
                                    {"width": 64, "height": 64, "colour": [50, 105, 185]}],
                         "animations": [{"name": "flow", "delay": 400, "frames": [
                             {"size": [64, 64], "image": 0}, {"size": [64, 64], "image": 1}]}]})


# Rising embers that cool from yellow to red and fade.
CAMPFIRE = """<?xml version="1.0" ?>
<ParticleSystem is_cycle="true">
    <bound>-60 -20 60 160</bound>
    <Technique>
        <name>flames</name>
        <particle_quota>60</particle_quota>
        <default_width>24</default_width>
        <default_height>24</default_height>
        <render type="Billboard">
            <texture_name>flame.csprite</texture_name>
            <mat_type>1</mat_type>
            <billboard_origin>center</billboard_origin>
        </render>
        <Emitter type="Circle">
            <name>embers</name>
            <direction>0 1 0</direction>
            <emission_rate>30</emission_rate>
            <circle_x_radius>20</circle_x_radius>
            <circle_z_radius>4</circle_z_radius>
            <dyn type="live_time" dyn_type="random"><min>0.8</min><max>1.4</max></dyn>
            <dyn type="angle" dyn_type="fixed"><value>10</value></dyn>
            <dyn type="velocity" dyn_type="random"><min>60</min><max>110</max></dyn>
        </Emitter>
        <Affector type="Colour">
            <name>cooling</name>
            <time_colour>0 1 0.9 0.3 1</time_colour>
            <time_colour>1 0.8 0.1 0.05 0</time_colour>
        </Affector>
    </Technique>
</ParticleSystem>
"""


def campfire(out):
    """The camp fire's particle script, deflated as packs keep XML, and its flame."""
    with open(os.path.join(out, "res", "effect", "campfire.xml"), "wb") as script:
        script.write(zlib.compress(CAMPFIRE.encode("utf-8")))
    write_csprite(os.path.join(out, "res", "effect", "flame.csprite"),
                  {"images": [{"width": 16, "height": 16, "colour": [255, 200, 80], "alpha": 200}],
                   "animations": [{"name": "default", "frames": [{"size": [16, 16]}]}]})


def main(out):
    for folder in ("terrain", "scene", "water", "field"):
        os.makedirs(os.path.join(out, "map", folder), exist_ok=True)
    os.makedirs(os.path.join(out, "res", "effect"), exist_ok=True)
    campfire(out)
    write_map_file(os.path.join(out, "map", "field.map"), description())
    brush(os.path.join(out, "map", "terrain", "grass.csprite"), [70, 140, 60])
    brush(os.path.join(out, "map", "terrain", "sand.csprite"), [210, 190, 130])
    for number, (left, bottom, right, top) in enumerate(OBSTACLES, 1):
        brush(os.path.join(out, "map", "scene", "rock%d.csprite" % number), [105, 100, 95], right - left, top - bottom)
    water(os.path.join(out, "map", "water", "river.csprite"))
    brush(os.path.join(out, "map", "water", "mask.csprite"), [255, 255, 255])
    for row in range(1, ROWS + 1):
        for column in range(1, COLUMNS + 1):
            alpha_map(column, row).save(os.path.join(out, "map", "field", "%02d%02d_a.png" % (row, column)))


if __name__ == "__main__":
    main(sys.argv[1])
