#!/usr/bin/env python3
"""The second-game page builds and plays as it stands: two runs that keep their values, and the frame it shows.

usage: second_game_test.py ROOT JAR LIBRARY_PATH WORK_DIRECTORY
"""
import os
import re
import shutil
import sys

from PIL import Image

from worked_page import commands, read_page, run, script_lines, write_files


def main(root, jar, libraries, work):
    page = read_page(root, "second_game.md")
    shutil.rmtree(work, ignore_errors=True)
    second = os.path.join(work, "second")
    write_files(page, second)
    build, taps, first, again, shot = commands(page)
    blocks = re.findall(r"^((?:    lua \(Info\): .*\n)+)", page, flags=re.M)
    expected = [[line.strip() for line in block.strip("\n").split("\n")] for block in blocks]
    for command in (build, taps):
        run(command, root, work, jar, libraries)
    # Each run rewrites the log; the second begins with what the first saved.
    for number, command in enumerate((first, again)):
        run(command, root, work, jar, libraries)
        _, found = script_lines(os.path.join(second, "data", "client.log"))
        if found[:len(expected[number])] != expected[number]:
            print("run %d's script lines are %r, not the page's %r" % (number + 1, found, expected[number]),
                  file=sys.stderr)
            return 1
    run(shot, root, work, jar, libraries)
    # The hero stands at (-250, 0) in the scene, in the blue of its wave's last frame; the burst's sparks are yellow
    # (the labels are white).
    with Image.open(os.path.join(second, "shot.png")) as picture:
        rgb = picture.convert("RGB")
        red, green, blue = rgb.getpixel((230, 320))
        burst = [rgb.getpixel((x, y)) for x in range(0, 960, 3) for y in range(0, 640, 3)]
    if not (blue > 200 and red < 120):
        print("the screenshot shows %r where the hero holds its wave" % ((red, green, blue),), file=sys.stderr)
        return 1
    if sum(r > 200 and g > 180 and b < 180 for r, g, b in burst) < 30:
        print("the screenshot shows no burst", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
