"""Prints the medians of a benchmark run as ratios to their floors, beside the targets they are held to.

usage: python3 bench/report.py RESULTS.json
"""

import json
import sys


def ratio(measured, floor):
    return lambda time: time[measured] / time[floor]


def off_screen(time):
    """What one still off-screen sprite adds, against what one drawn sprite costs."""
    drawn = time["SpritesOffScreen/0"] / 500
    still = (time["SpritesOffScreen/50000"] - time["SpritesOffScreen/0"]) / 50_000
    return still / drawn


def growth(name, small, large):
    """The cost per item at the large size, against that at the small one: 1 when the work grows linearly."""
    return lambda time: (time[name % large] / large) / (time[name % small] / small)


def spread(name, sizes):
    """The dearest cost per sprite across the sizes, against the cheapest."""
    def compute(time):
        costs = [time[f"{name}/{size}"] / size for size in sizes]
        return max(costs) / min(costs)
    return compute


# (what, how its ratio follows from the medians, the bound, whether the bound is the largest or the smallest allowed)
TARGETS = [
    ("a frame of 10,000 sprites moved natively, against the floor", ratio("SpritesMovedNatively/10000", "Floor/10000"),
     2, "most"),
    ("the same moved from Lua, against the floor", ratio("SpritesMovedFromLua/10000", "Floor/10000"), 15, "most"),
    ("the same moved from Lua, against moved natively", ratio("SpritesMovedFromLua/10000", "SpritesMovedNatively/10000"),
     1.05, "most"),
    ("one `sprite:setPosition(x, y)` from a compiled script loop (ns)", lambda time: time["ScriptMethodCall"] * 1e6 / 100_000,
     60, "most"),
    ("a frame of 10,000 billboard particles with force, colour and scale affectors, against the floor",
     ratio("BillboardParticles", "Floor/10000"), 1.5, "most"),
    ("a still off-screen sprite, against a drawn one", off_screen, 0.1, "most"),
    ("cost per sprite across 1,000 to 100,000 sprites, largest against smallest",
     spread("SpritesBySize", [1000, 10_000, 100_000]), 3, "most"),
    ("cost per sprite of 100,000 sprites against that of 10,000", growth("SpritesBySize/%d", 10_000, 100_000), 1.3,
     "most"),
    ("adding and removing, per sprite across 1,000 to 100,000", spread("SpritesAddedAndRemoved", [1000, 10_000, 100_000]),
     3, "most"),
    ("decoding a 1024 x 1024 colour-and-alpha JPEG pair, against libjpeg alone", ratio("JpegPairDecoded",
     "JpegPairWithLibjpeg"), 1.3, "most"),
    ("reading 2,000 files of 32 KiB from a pack, against one prepared SELECT", ratio("PackRead",
     "PackReadWithOneStatement"), 1.5, "most"),
    ("replacing 8,000 files in one directory against 1,000, per file",
     growth("FilesReplacedInOneDirectory/%d/real_time", 1000, 8000), 1.5, "most"),
    ("64 MiB over loopback with the requester, its rate against libcurl's",
     ratio("DownloadWithLibcurl/real_time", "DownloadWithRequester/real_time"), 0.8, "least"),
]


def main(path):
    with open(path) as file:
        runs = json.load(file)["benchmarks"]
    time = {run["run_name"]: run["real_time"] for run in runs if run.get("aggregate_name") == "median"}
    print("| work | ratio | target |")
    print("|---|---|---|")
    for what, compute, bound, kind in TARGETS:
        try:
            value = compute(time)
        except KeyError:
            continue
        met = value <= bound if kind == "most" else value >= bound
        print(f"| {what} | {value:.2f} | at {kind} {bound} ({'met' if met else 'missed'}) |")
    rates = {run["run_name"]: run["items_per_second"] for run in runs
             if run.get("aggregate_name") == "median" and "items_per_second" in run}
    if "MessagesIntoScripts" in rates:
        print(f"| game messages a second into OnNetRecv | {rates['MessagesIntoScripts']:,.0f} | none yet |")
    longest = [value for name, value in time.items() if name.startswith("LongestFrameWhileAMapLoads")]
    if longest:
        print(f"| the longest frame while a map loads (ms) | {longest[0]:.3g} | none yet |")
    if "PathAcrossTheGrid" in time:
        print(f"| a path across a 512 x 512 grid (ms) | {time['PathAcrossTheGrid']:.3g} | none yet |")
    print()
    print("| benchmark | median (ms) |")
    print("|---|---|")
    for name, value in time.items():
        print(f"| {name} | {value:.4g} |")


if __name__ == "__main__":
    main(sys.argv[1])
