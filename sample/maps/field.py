"""Writes the sample's field map and its terrain images into a directory.

    /usr/bin/python3 sample/maps/field.py OUT

The field is 4096 x 1280 world units: 16 x 5 terrain cells of 256, each mixing grass and sand by its alpha map,
with a river of water cells that a ford crosses at the bottom, sandy banks along it, rocks that block the way, and
a camp fire within a ring of stones. Zone cells are 32 x 32. The pictures are drawn here: grass and sand that tile,
shaded rocks, rippling water whose mask softens its shores, and a glowing flame, each from a fixed seed.

OUT receives map/field.map and what it names, each at the path the game reads it from with OUT as the root: the
brushes map/terrain/grass.csprite and map/terrain/sand.csprite, a rock map/scene/rockN.csprite the size of each
obstacle and the fire's stones map/scene/campfire.csprite, the river's animation map/water/river.csprite and its
mask map/water/mask.csprite, the camp fire's particle script res/effect/campfire.xml with its flame
res/effect/flame.csprite, and one alpha map per cell, named as the terrain names them: "." and the terrain name
"/map/field/", then row, column and "_a.png". That leading "." makes the name relative, so map/field/RRCC_a.png
holds it.
"""

import math
import os
import random
import sys
import zlib

from PIL import Image, ImageDraw, ImageFilter

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))

from quellix_formats.csprite import write_csprite  # noqa: E402
from quellix_formats.map_file import write_map_file  # noqa: E402
from sample_art import SCALE, canvas, shrunk, tiling_noise  # noqa: E402

WIDTH, HEIGHT, TILE, ZONE = 4096, 1280, 256, 32
COLUMNS, ROWS = WIDTH // TILE, HEIGHT // TILE
ZONE_COLUMNS, ZONE_ROWS = WIDTH // ZONE, HEIGHT // ZONE
BLOCKED, SWIM = 1, 32
# The terrain's name, which starts the name of every alpha map; and the render group of the rocks and the fire, where
# the characters walk too.
TERRAIN = "/map/field/"
STANDING_GROUP = 40
# The render group of what lies flat on the ground, above the water's.
GROUND_GROUP = 36

# The river runs down through terrain columns 9 and 10, in water cells counted from the top.
RIVER = [(9, 0), (9, 1), (10, 1), (10, 2), (10, 3), (10, 4)]
# Rocks in world units, y up: (left, bottom, right, top); the last is a standing stone.
OBSTACLES = [(600, 300, 760, 420), (1500, 640, 1620, 760), (3000, 200, 3200, 330), (3400, 700, 3480, 900)]
# The camp fire's centre in world units, y up, and the half size of its ring of stones.
FIRE, FIRE_RING = (2000, 500), 40
# How far beyond the river's cells its sandy banks reach, in world units.
BANK = 110


def _river_distance(x, y):
    """How far a world point lies from the nearest water cell, 0 inside one."""
    nearest = float("inf")
    for column, row in RIVER:
        left, bottom = column * TILE, HEIGHT - TILE * (row + 1)
        dx = max(left - x, 0, x - left - TILE)
        dy = max(bottom - y, 0, y - bottom - TILE)
        nearest = min(nearest, math.hypot(dx, dy))
    return nearest


def sand_weight(x, y):
    """How much sand shows at a world point: a winding path across the field, and the river's banks."""
    path = HEIGHT / 2 + 260 * math.sin(x / 600.0)
    wobble = 30 * math.sin(x / 41.0 + math.sin(y / 67.0)) * math.sin(y / 29.0)
    bank = 1.0 - (_river_distance(x, y) + wobble) / BANK
    return max(0.0, min(1.0, max(1.0 - abs(y - path) / 160.0, bank)))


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
                    for number, (l, b, r, t) in enumerate(OBSTACLES, 1)] +
                   # The fire's stones lie on the ground, under whoever stands by them.
                   [{"kind": 3, "resource": "/map/scene/campfire.csprite", "layer": GROUND_GROUP,
                     "left": FIRE[0] - FIRE_RING, "top": HEIGHT - FIRE[1] - FIRE_RING, "right": FIRE[0] + FIRE_RING,
                     "bottom": HEIGHT - FIRE[1] + FIRE_RING}],
        # The camp fire is the particle script "campfire".
        "particles": [{"kind": 5, "resource": "campfire", "layer": STANDING_GROUP, "centre_x": FIRE[0],
                       "centre_y": HEIGHT - FIRE[1], "left": FIRE[0] - FIRE_RING,
                       "top": HEIGHT - FIRE[1] - FIRE_RING, "right": FIRE[0] + FIRE_RING,
                       "bottom": HEIGHT - FIRE[1] + FIRE_RING}],
        "waters": [{"name": "river", "alpha": 0.8, "cells": river, "speed": 1.0}],
        "zones": zones(),
    }


def _single(path, picture):
    """A csprite of one picture, played as one frame."""
    write_csprite(path, {"images": [{"picture": picture}], "animations": [{"name": "default", "frames": [
        {"size": list(picture.size), "image": 0}]}]})


def _mixed(low, high, amount):
    return tuple(int(a + (b - a) * amount) for a, b in zip(low, high))


def _ground(colour, light, dark, seed, strokes, length, spread):
    """A brush that tiles, as large as a terrain cell, which it covers once: the colour, clouded by noise of two
    sizes, and short strokes of a lighter and a darker shade, up to `spread` from upright, wrapping at the edges."""
    broad, fine = tiling_noise(TILE, 8, seed).load(), tiling_noise(TILE, 32, seed + 1).load()
    picture = Image.new("RGB", (TILE, TILE))
    pixels = picture.load()
    for y in range(TILE):
        for x in range(TILE):
            shade = ((broad[x, y] - 128) * 0.25 + (fine[x, y] - 128) * 0.15) / 128
            pixels[x, y] = _mixed(colour, light if shade > 0 else dark, abs(shade))
    draw = ImageDraw.Draw(picture)
    rng = random.Random(seed)
    for _ in range(strokes):
        x, y = rng.uniform(0, TILE), rng.uniform(0, TILE)
        angle = rng.uniform(-spread, spread) - math.pi / 2
        reach = rng.uniform(length / 2, length)
        shade = _mixed(colour, light if rng.random() < 0.5 else dark, rng.uniform(0.4, 0.8))
        for dx in (-TILE, 0, TILE):
            for dy in (-TILE, 0, TILE):
                draw.line([(x + dx, y + dy), (x + dx + reach * math.cos(angle), y + dy + reach * math.sin(angle))],
                          fill=shade)
    return picture.convert("RGBA")


def grass():
    return _ground((70, 140, 60), (118, 178, 78), (40, 100, 42), 11, 1800, 7, 0.5)


def sand():
    return _ground((210, 190, 130), (236, 222, 170), (172, 150, 98), 23, 700, 2.5, math.pi)


def rock(width, height, seed):
    """A grey boulder filling its box above a soft shadow: an outline of jittered radii, lit from the top left."""
    rng = random.Random(seed)
    picture = canvas(width, height)
    w, h = width * SCALE, height * SCALE
    shadow = Image.new("L", (w, h), 0)
    ImageDraw.Draw(shadow).ellipse([w * 0.06, h * 0.72, w * 0.98, h * 0.99], fill=110)
    shadow = shadow.filter(ImageFilter.GaussianBlur(SCALE * 3))
    picture.paste((20, 24, 16, 255), (0, 0), shadow)

    cx, cy, rx, ry = w * 0.5, h * 0.52, w * 0.46, h * 0.44
    outline = []
    for step in range(18):
        angle = 2 * math.pi * step / 18
        reach = rng.uniform(0.86, 1.0)
        outline.append((cx + rx * reach * math.cos(angle), cy + ry * reach * math.sin(angle)))
    shape = Image.new("L", (w, h), 0)
    ImageDraw.Draw(shape).polygon(outline, fill=255)

    # Rings from the shadowed rim in to the lit spot give the stone its roundness; noise roughens it.
    body = Image.new("RGB", (w, h), (78, 74, 70))
    draw = ImageDraw.Draw(body)
    rings = 24
    for ring in range(rings):
        part = ring / rings
        x, y = cx - rx * 0.35 * part, cy - ry * 0.4 * part
        draw.ellipse([x - rx * (1 - part), y - ry * (1 - part), x + rx * (1 - part), y + ry * (1 - part)],
                     fill=_mixed((78, 74, 70), (172, 168, 160), part))
    body = body.filter(ImageFilter.GaussianBlur(SCALE * 2))
    grain = tiling_noise(64, 16, seed).resize((w, h))
    body = Image.composite(Image.new("RGB", (w, h), (60, 58, 56)), body, grain.point(lambda v: max(0, v - 165) * 2))
    draw = ImageDraw.Draw(body)
    for _ in range(3):
        x, y = cx + rng.uniform(-0.4, 0.3) * rx, cy + rng.uniform(-0.3, 0.3) * ry
        draw.line([(x, y), (x + rng.uniform(0.1, 0.3) * rx, y + rng.uniform(0.1, 0.3) * ry)], fill=(70, 66, 62),
                  width=SCALE)
    picture.paste(body, (0, 0), shape)
    ImageDraw.Draw(picture).polygon(outline, outline=(48, 44, 40, 255), width=SCALE * 3 // 2)
    return shrunk(picture)


def fire_ring():
    """The camp fire's ground: charred earth, two crossed logs and a ring of small stones."""
    size = 2 * FIRE_RING
    picture = canvas(size, size)
    draw = ImageDraw.Draw(picture)
    middle, reach = size * SCALE / 2, FIRE_RING * SCALE
    scorch = Image.new("L", picture.size, 0)
    ImageDraw.Draw(scorch).ellipse([middle - reach * 0.8, middle - reach * 0.6, middle + reach * 0.8,
                                    middle + reach * 0.6], fill=170)
    picture.paste((46, 34, 26, 255), (0, 0), scorch.filter(ImageFilter.GaussianBlur(SCALE * 4)))
    for tilt in (-0.35, 0.35):
        dx, dy = reach * 0.55 * math.cos(tilt), reach * 0.55 * math.sin(tilt)
        draw.line([(middle - dx, middle - dy), (middle + dx, middle + dy)], fill=(60, 36, 20, 255), width=SCALE * 7)
        draw.line([(middle - dx, middle - dy), (middle + dx, middle + dy)], fill=(112, 72, 40, 255), width=SCALE * 5)
    rng = random.Random(31)
    for step in range(11):
        angle = 2 * math.pi * step / 11
        x, y = middle + reach * 0.78 * math.cos(angle), middle + reach * 0.55 * math.sin(angle)
        radius = SCALE * rng.uniform(4.5, 6)
        draw.ellipse([x - radius, y - radius * 0.8, x + radius, y + radius * 0.8],
                     fill=_mixed((96, 92, 88), (150, 146, 140), rng.random()) + (255,), outline=(50, 46, 42, 255),
                     width=SCALE)
    return shrunk(picture)


# The water's quadrants: the mask is 2 x 2 of them, and each shows one frame of the river.
QUADRANT = 128


def _ripples(phase):
    """One frame of the river, a quadrant's size: deep blue clouded by noise, with lighter crests that tile."""
    noise = tiling_noise(QUADRANT, 4, 47).load()
    picture = Image.new("RGB", (QUADRANT, QUADRANT))
    pixels = picture.load()
    for y in range(QUADRANT):
        for x in range(QUADRANT):
            wobble = noise[x, y] / 255
            wave = math.sin(2 * math.pi * (x + 5 * y) / QUADRANT + 10 * wobble + phase)
            crest = max(0.0, (wave - 0.8) / 0.35)
            pixels[x, y] = _mixed(_mixed((30, 78, 158), (52, 110, 190), wobble), (150, 196, 236), min(1.0, crest))
    return picture.convert("RGBA")


def water(path):
    """Two frames of ripples, a little apart in phase, so that the river flows."""
    write_csprite(path, {"images": [{"picture": _ripples(0)}, {"picture": _ripples(math.pi)}],
                         "animations": [{"name": "flow", "delay": 400, "frames": [
                             {"size": [QUADRANT, QUADRANT], "image": 0},
                             {"size": [QUADRANT, QUADRANT], "image": 1}]}]})


def water_mask():
    """The water's mask, 2 x 2 quadrants: 4 x 4 tiles of 64, tile 8 tl + 4 tr + 2 bl + br at column key % 4 and row key / 4, counted
    from the top left, each 1 at the corners that touch water. Between its corners a tile's alpha rises smoothly,
    so that the shore is soft; a noise that tiles with the tiles bends it, the same along every shared edge."""
    wobble = tiling_noise(64, 4, 53).load()
    alpha = Image.new("L", (2 * QUADRANT, 2 * QUADRANT))
    pixels = alpha.load()
    for key in range(16):
        tl, tr, bl, br = key >> 3 & 1, key >> 2 & 1, key >> 1 & 1, key & 1
        for y in range(64):
            for x in range(64):
                u, v = (x + 0.5) / 64, (y + 0.5) / 64
                level = (tl * (1 - u) + tr * u) * (1 - v) + (bl * (1 - u) + br * u) * v
                level += (wobble[x, y] / 255 - 0.5) * 0.25 * min(level, 1 - level) * 4
                edge = max(0.0, min(1.0, (level - 0.12) / 0.4))
                pixels[key % 4 * 64 + x, key // 4 * 64 + y] = int(255 * edge * edge * (3 - 2 * edge))
    picture = Image.new("RGBA", alpha.size, (255, 255, 255, 255))
    picture.putalpha(alpha)
    return picture


def flame():
    """A round glow, white at its heart: the colour affector tints it."""
    picture = Image.new("RGBA", (16, 16))
    pixels = picture.load()
    for y in range(16):
        for x in range(16):
            d = math.hypot(x - 7.5, y - 7.5) / 8
            glow = max(0.0, 1 - d) ** 2.5
            pixels[x, y] = _mixed((255, 190, 90), (255, 250, 220), max(0.0, 1 - 2 * d)) + (int(255 * glow),)
    return picture


# Rising embers that cool from yellow to red and fade.
CAMPFIRE = """<?xml version="1.0" ?>
<ParticleSystem is_cycle="true">
    <bound>-60 -20 60 160</bound>
    <Technique>
        <name>flames</name>
        <particle_quota>40</particle_quota>
        <default_width>18</default_width>
        <default_height>18</default_height>
        <render type="Billboard">
            <texture_name>flame.csprite</texture_name>
            <mat_type>1</mat_type>
            <billboard_origin>center</billboard_origin>
        </render>
        <Emitter type="Circle">
            <name>embers</name>
            <direction>0 1 0</direction>
            <emission_rate>24</emission_rate>
            <circle_x_radius>12</circle_x_radius>
            <circle_z_radius>4</circle_z_radius>
            <dyn type="live_time" dyn_type="random"><min>0.6</min><max>1.1</max></dyn>
            <dyn type="angle" dyn_type="fixed"><value>10</value></dyn>
            <dyn type="velocity" dyn_type="random"><min>35</min><max>70</max></dyn>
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
    _single(os.path.join(out, "res", "effect", "flame.csprite"), flame())


def main(out):
    for folder in ("terrain", "scene", "water", "field"):
        os.makedirs(os.path.join(out, "map", folder), exist_ok=True)
    os.makedirs(os.path.join(out, "res", "effect"), exist_ok=True)
    campfire(out)
    write_map_file(os.path.join(out, "map", "field.map"), description())
    _single(os.path.join(out, "map", "terrain", "grass.csprite"), grass())
    _single(os.path.join(out, "map", "terrain", "sand.csprite"), sand())
    for number, (left, bottom, right, top) in enumerate(OBSTACLES, 1):
        _single(os.path.join(out, "map", "scene", "rock%d.csprite" % number), rock(right - left, top - bottom, number))
    _single(os.path.join(out, "map", "scene", "campfire.csprite"), fire_ring())
    water(os.path.join(out, "map", "water", "river.csprite"))
    _single(os.path.join(out, "map", "water", "mask.csprite"), water_mask())
    for row in range(1, ROWS + 1):
        for column in range(1, COLUMNS + 1):
            alpha_map(column, row).save(os.path.join(out, "map", "field", "%02d%02d_a.png" % (row, column)))


if __name__ == "__main__":
    main(sys.argv[1])
