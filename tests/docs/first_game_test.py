#!/usr/bin/env python3
"""The first-game page builds and plays as it stands: its scripts and builder, its command lines and the log it shows.

usage: first_game_test.py ROOT JAR LIBRARY_PATH WORK_DIRECTORY
"""
import os
import re
import shutil
import subprocess
import sys

from PIL import Image


def main(root, jar, libraries, work):
    with open(os.path.join(root, "docs", "first_game.md"), encoding="utf-8") as file:
        page = file.read()
    shutil.rmtree(work, ignore_errors=True)
    first = os.path.join(work, "first")
    for body in re.findall(r"^```(?:lua|python)\n(.*?)^```$", page, flags=re.M | re.S):
        name = body.split("\n", 1)[0].split()[1]
        path = os.path.join(first, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as file:
            file.write(body)
    # The page's commands, run from the work directory as from the repository's root.
    commands = re.search(r"^## Playing it\n.*?\n\n((?:    .*\n)+)", page, flags=re.M | re.S).group(1).split("\n")
    build, taps, play, shot = (line.strip() for line in commands[:4])
    subprocess.run(build.replace(" . ", " %s " % root, 1), shell=True, cwd=work, check=True)
    subprocess.run(taps, shell=True, cwd=work, check=True)
    host = "java -Djava.awt.headless=true -Djava.library.path=%s -cp %s com.vornix.talvera.kemlo.TalveraMainActivity"
    for line in (play, shot):
        subprocess.run(line.replace("./run", host % (libraries, jar), 1), shell=True, cwd=work, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    expected = re.findall(r"^    (lua \(Info\): .*)$", page, flags=re.M)
    with open(os.path.join(first, "data", "client.log"), encoding="utf-8") as file:
        log = file.read()
    found = [line.split("] ", 1)[1] for line in log.split("\n") if "] lua (" in line]
    if found != expected:
        print("the log's script lines are %r, not the page's %r" % (found, expected), file=sys.stderr)
        return 1
    # What the update copies out and the package lacks is named, as the page says.
    for missing in ("pack/databrief/", "pack/datadetail/ui.data", "res/audio/", "version/"):
        if "the package has no %s" % missing not in log:
            print("the log does not name the missing %s" % missing, file=sys.stderr)
            return 1
    # The still star stands at (-300, 0) in the scene: left of the window's centre, on the middle row.
    with Image.open(os.path.join(first, "shot.png")) as picture:
        red, green, blue = picture.convert("RGB").getpixel((180, 320))
    if not (red > 200 and 150 < green < 240 and blue < 100):
        print("the screenshot shows (%d, %d, %d) where the star stands" % (red, green, blue), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
