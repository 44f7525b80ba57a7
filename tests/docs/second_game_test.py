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
    # The hero walks at (-250, 0) in the scene; the burst is yellow about the centre.
    with Image.open(os.path.join(second, "shot.png")) as picture:
        rgb = picture.convert("RGB")
        hero = rgb.getpixel((230, 320))
        burst = [rgb.getpixel((480 + dx, 320 + dy)) for dx in range(-40, 41, 4) for dy in range(-40, 41, 4)]
    if max(hero) < 150:
        print("the screenshot shows %r where the hero walks" % (hero,), file=sys.stderr)
        return 1
    if not any(r > 200 and g > 180 and b < 180 for r, g, b in burst):
        print("the screenshot shows no burst about the centre", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
