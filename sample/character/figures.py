"""Writes the sample's characters into a directory: small figures, each a look of its own, walking.

    /usr/bin/python3 sample/character/figures.py OUT

OUT receives assets/media/character/hero.csprite, the path the game reads it from with OUT as the root. Look N (1 to
4) is the animations "walkN", four steps of 150 ms that bob between 32 and 30 pixels high, and "standN". Every frame
is 24 pixels wide and stands on its bottom edge, as the character's sprite is anchored.
"""

import os
import sys

from PIL import ImageDraw

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))

from quellix_formats.csprite import write_csprite  # noqa: E402
from sample_art import SCALE, canvas, shrunk  # noqa: E402

WIDTH, HEIGHT, LOW = 24, 32, 30
OUTLINE = (40, 28, 24, 255)
# Each look: tunic, trousers, hair, skin, and what it wears on its head.
LOOKS = [
    ((196, 48, 60), (70, 50, 90), (250, 206, 90), (240, 196, 160), "long hair"),
    ((56, 108, 210), (48, 48, 60), (70, 44, 30), (210, 160, 120), "short hair"),
    ((150, 88, 200), (90, 70, 50), (236, 236, 240), (245, 206, 176), "pointed hat"),
    ((240, 168, 40), (40, 90, 70), (176, 60, 30), (190, 130, 90), "band"),
]
# The steps: the frame's height, and which foot is lifted (-1 left, 1 right, 0 none).
STEPS = [(HEIGHT, -1), (LOW, 0), (HEIGHT, 1), (LOW, 0)]


def _darker(colour, by=0.72):
    return tuple(int(c * by) for c in colour[:3]) + (255,)


def figure(look, height, lifted):
    """One step of a look, HEIGHT high; a LOW step is crouched, its head as far from its frame's top."""
    tunic, trousers, hair, skin, headwear = LOOKS[look]
    picture = canvas(WIDTH, HEIGHT, OUTLINE[:3] + (0,))
    draw = ImageDraw.Draw(picture)

    def box(left, top, right, bottom, fill, radius=0.8):
        draw.rounded_rectangle([left * SCALE, top * SCALE, right * SCALE, bottom * SCALE], radius=radius * SCALE,
                               fill=fill, outline=OUTLINE, width=SCALE * 3 // 4)

    def ellipse(cx, cy, rx, ry, fill, outline=OUTLINE):
        draw.ellipse([(cx - rx) * SCALE, (cy - ry) * SCALE, (cx + rx) * SCALE, (cy + ry) * SCALE], fill=fill,
                     outline=outline, width=SCALE * 3 // 4 if outline else 0)

    feet = height - 1.5
    legs = 7 if height == HEIGHT else 5
    hip = feet - legs
    top = hip - 11
    head = top - 4.5
    ellipse(12, feet, 8, 1.6, (0, 0, 0, 70), None)
    if headwear == "long hair":
        box(6.5, head - 2, 17.5, top + 5, hair + (255,), 2.5)
    # The legs, one foot lifted by a pixel; the arms swing the other way.
    for x, side in ((8, -1), (13, 1)):
        box(x, hip - 1, x + 3.5, feet - (1 if side == lifted else 0), trousers + (255,), 0.6)
    for x, side in ((4.5, -1), (16.5, 1)):
        reach = top + (8 if side == lifted else 9)
        box(x, top + 1, x + 3, reach, _darker(tunic, 0.85), 1.2)
        ellipse(x + 1.5, reach, 1.4, 1.4, skin + (255,))
    box(6.5, top, 17.5, hip + 1.5, tunic + (255,), 2)
    draw.rectangle([7 * SCALE, (hip - 2.5) * SCALE, 17 * SCALE, (hip - 1.5) * SCALE], fill=_darker(tunic, 0.55))
    ellipse(12, head, 5, 5, skin + (255,))
    if headwear == "pointed hat":
        draw.polygon([(6 * SCALE, (head - 1) * SCALE), (18 * SCALE, (head - 1) * SCALE), (14 * SCALE, 0)],
                     fill=tunic + (255,), outline=OUTLINE, width=SCALE * 3 // 4)
        box(5.5, head - 2, 18.5, head - 0.5, hair + (255,), 0.7)
    elif headwear == "band":
        draw.chord([7 * SCALE, (head - 5) * SCALE, 17 * SCALE, (head + 5) * SCALE], 180, 360, fill=hair + (255,),
                   outline=OUTLINE, width=SCALE * 3 // 4)
        box(7, head - 1.5, 17, head - 0.3, _darker(tunic, 0.9), 0.4)
    else:
        draw.chord([7 * SCALE, (head - 5) * SCALE, 17 * SCALE, (head + 4) * SCALE], 170, 370, fill=hair + (255,),
                   outline=OUTLINE, width=SCALE * 3 // 4)
    for x in (10, 14):
        draw.rectangle([(x - 0.5) * SCALE, (head + 0.5) * SCALE, (x + 0.5) * SCALE, (head + 1.7) * SCALE],
                       fill=OUTLINE)
    return shrunk(picture)


def description():
    images, animations = [], []
    for look in range(len(LOOKS)):
        first = len(images)
        for height, lifted in STEPS:
            images.append({"picture": figure(look, height, lifted)})
        frames = [{"size": [WIDTH, height], "image": first + step} if height == HEIGHT else
                  {"size": [WIDTH, height], "offset": [0, -1], "image": first + step}
                  for step, (height, _) in enumerate(STEPS)]
        animations.append({"name": "walk%d" % (look + 1), "loop": 0, "delay": 150, "frames": frames})
        animations.append({"name": "stand%d" % (look + 1), "loop": 2, "delay": 200,
                           "frames": [{"size": [WIDTH, HEIGHT], "image": first}]})
    return {"images": images, "animations": animations}


def main(out):
    write_csprite(os.path.join(out, "assets", "media", "character", "hero.csprite"), description())


if __name__ == "__main__":
    main(sys.argv[1])
