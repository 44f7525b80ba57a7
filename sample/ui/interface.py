"""Writes the sample's interface into a directory: the sign-in window's layout, the English texts it names, the
pictures of the windows, the chat box and the joystick, and the intro film's skip button.

    /usr/bin/python3 sample/ui/interface.py OUT

OUT receives, at the paths the game reads them from with OUT as the root:
  assets/ui/signin.layout   the sign-in window; every text in it is a "#key:" key of the language file
  assets/ui/lang/en.xml     the texts by key
  assets/ui/sample.csprite  the pictures: "panel", "field" and "button", rounded for their nine-slice sprites,
                            "chat" (the chat box's ground), "badge" (the image before a speaker's name),
                            "stick_base" and "stick_thumb"
  res/film/jump.csprite     the film's skip button, "default"
"""

import os
import sys

from PIL import ImageDraw

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))

from quellix_formats.csprite import write_csprite  # noqa: E402
from quellix_formats.layout import write_language, write_layout  # noqa: E402
from sample_art import SCALE, canvas, shrunk  # noqa: E402

PICTURES = "/assets/ui/sample.csprite"


def rounded(width, height, fill, border, radius, shine=None):
    """A box with round corners and a border; `shine` lights its upper half. A nine-slice sprite keeps the corners
    within its thirds."""
    picture = canvas(width, height)
    draw = ImageDraw.Draw(picture)
    box = [0, 0, width * SCALE - 1, height * SCALE - 1]
    draw.rounded_rectangle(box, radius=radius * SCALE, fill=border)
    inset = [2 * SCALE, 2 * SCALE, box[2] - 2 * SCALE, box[3] - 2 * SCALE]
    draw.rounded_rectangle(inset, radius=(radius - 2) * SCALE, fill=fill)
    if shine:
        draw.rounded_rectangle([inset[0], inset[1], inset[2], box[3] // 2], radius=(radius - 2) * SCALE, fill=shine)
        draw.rectangle([inset[0], box[3] // 2 - radius * SCALE, inset[2], box[3] // 2], fill=shine)
    return shrunk(picture)


def skip_button():
    """A dark rounded button with two light arrows in its middle third, which a nine-slice sprite never stretches."""
    width, height = 139, 42
    picture = rounded(width, height, (40, 44, 56, 200), (150, 156, 176, 220), 14)
    big = canvas(width, height)
    draw = ImageDraw.Draw(big)
    for left in (54, 70):
        draw.polygon([(left * SCALE, 13 * SCALE), ((left + 14) * SCALE, 21 * SCALE), (left * SCALE, 29 * SCALE)],
                     fill=(236, 236, 244, 255))
    picture.alpha_composite(shrunk(big))
    return picture


# Each picture: its name, size, colour and, for a round one, its alpha; or its name and a drawn picture.
_PICTURES = [
    ("panel", rounded(64, 64, (34, 42, 58, 255), (84, 100, 130, 255), 12)),
    ("field", rounded(64, 64, (236, 232, 220, 255), (150, 140, 120, 255), 8)),
    ("button", rounded(64, 64, (200, 120, 40, 255), (120, 64, 20, 255), 14, (222, 146, 62, 255))),
    ("chat", 64, 64, [20, 24, 32], None),
    ("badge", 20, 20, [230, 190, 60], 255),
    ("stick_base", 128, 128, [60, 70, 90], 150),
    ("stick_thumb", 56, 56, [220, 220, 230], 230),
]

WORDS = {
    "signin_title": "Welcome to the field",
    "signin_name": "Name",
    "signin_name_hint": "Tap to type",
    "signin_enter": "Enter",
    "signin_help": "Tap the field to walk; drag the circle to steer.",
    "chat_say": "Tap here to say something",
    "chat_welcome": "What is said here reaches everyone.",
}

# The window is 520 x 320, placed so that its centre is the window's, the origin of the scene. Its children stand in
# its own coordinates, from its bottom left corner.
WIDTH, HEIGHT = 520, 320


def _label(name, key, size, x, y, colour="FFFFFF"):
    return {"type": "CCLabelTTF", "name": name, "properties": {
        "String": "#key:%s#" % key, "FontName": "Arial", "FontSize": size, "FontColor": colour,
        "Position": "{%d, %d}" % (x, y)}}


def signin_layout():
    # The window stands on its bottom left corner too.
    return [{"type": "CCControl", "name": "signin", "properties": {
        "ContentSize": "{%d, %d}" % (WIDTH, HEIGHT), "Position": "{%d, %d}" % (-WIDTH // 2, -HEIGHT // 2),
        # The window itself takes no touches: they are its controls'.
        "TouchEnabled": "false"},
        "children": [
        {"type": "CCScale9Sprite", "name": "panel", "properties": {
            "Image": PICTURES + ":panel", "PreferredSize": "{%d, %d}" % (WIDTH, HEIGHT)}},
        _label("title", "signin_title", 32, WIDTH // 2, 270, "FFE8C0"),
        _label("name_label", "signin_name", 24, 90, 190),
        # An edit box draws no ground of its own. A nine-slice sprite stands on its bottom left corner; the
        # controls stand on their centres. The input flag is set by number: 1 shows the name as it is typed.
        {"type": "CCScale9Sprite", "name": "name_field", "properties": {
            "Image": PICTURES + ":field", "PreferredSize": "{300, 48}", "Position": "{170, 166}"}},
        {"type": "CCEditbox", "name": "name", "properties": {
            "ContentSize": "{300, 48}", "MaxLength": 16, "InputFlag": 1,
            "Position": "{320, 190}"}},
        {"type": "CCButton", "name": "enter", "properties": {
            "PreferredSize": "{220, 56}", "StateNormalBackgroundSprite": PICTURES + ":button",
            "StateNormalTitle": "#key:signin_enter#", "StateNormalTitleSize": 26,
            "Position": "{%d, 105}" % (WIDTH // 2)}},
        _label("help", "signin_help", 18, WIDTH // 2, 35, "C8D0E0"),
    ]}]


def pictures(path):
    images, animations = [], []
    for index, (name, *look) in enumerate(_PICTURES):
        if len(look) == 1:
            image = {"picture": look[0]}
            width, height = look[0].size
        else:
            width, height, colour, alpha = look
            image = {"width": width, "height": height, "colour": colour}
            if alpha is not None:
                image.update({"shape": "disc", "alpha": alpha})
        images.append(image)
        animations.append({"name": name, "frames": [{"size": [width, height], "image": index}]})
    write_csprite(path, {"images": images, "animations": animations})


def main(out):
    write_layout(os.path.join(out, "assets/ui/signin.layout"), signin_layout())
    write_language(os.path.join(out, "assets/ui/lang/en.xml"), WORDS)
    pictures(os.path.join(out, "assets/ui/sample.csprite"))
    skip = skip_button()
    write_csprite(os.path.join(out, "res/film/jump.csprite"), {"images": [{"picture": skip}], "animations": [
        {"name": "default", "frames": [{"size": list(skip.size)}]}]})


if __name__ == "__main__":
    main(sys.argv[1])
