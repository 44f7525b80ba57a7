"""What the worked pages' tests share: a page's files, its commands, and the script lines of a run's log."""
import os
import re
import subprocess

HOST = "java -Djava.awt.headless=true -Djava.library.path=%s -cp %s org.quellix.launcher.Launcher"


def read_page(root, name):
    with open(os.path.join(root, "docs", name), encoding="utf-8") as file:
        return file.read()


def write_files(page, directory):
    """Writes each Lua and Python block of the page to the file its first line names, under `directory`."""
    for body in re.findall(r"^```(?:lua|python)\n(.*?)^```$", page, flags=re.M | re.S):
        name = body.split("\n", 1)[0].split()[1]
        path = os.path.join(directory, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as file:
            file.write(body)


def commands(page):
    """The command lines of the page's "Playing it" section, in order."""
    block = re.search(r"^## Playing it\n.*?\n\n((?:    [^\n]*\n)+)", page, flags=re.M | re.S).group(1)
    return [line.strip() for line in block.split("\n") if line.strip()]


def run(command, root, work, jar, libraries):
    """Runs one of the page's commands from `work` as from the repository's root; `./run` starts the built host."""
    if command.startswith("./run"):
        subprocess.run(command.replace("./run", HOST % (libraries, jar), 1), shell=True, cwd=work, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    else:
        subprocess.run(command.replace(" . ", " %s " % root, 1), shell=True, cwd=work, check=True)


def script_lines(log_path):
    """The scripts' lines of a client.log, without their time stamps."""
    with open(log_path, encoding="utf-8") as file:
        log = file.read()
    return log, [line.split("] ", 1)[1] for line in log.split("\n") if "] lua (" in line]
