"""Writes one file of the client's formats from a JSON description.

    python3 -m quellix_formats version-list OUT '{"names": true, "entries": [{"path": "/ui/a.png", "version": 3}]}'
    python3 -m quellix_formats pack-database OUT '{"kind": "sqlite", "files": [{"path": "/a", "version": 1, "content": "x"}]}'
    python3 -m quellix_formats script-pack OUT '{"files": [{"path": "scripts/main.lua", "content": "return 1"}]}'
    python3 -m quellix_formats csprite OUT '{"images": [{"width": 8, "height": 8, "colour": [255, 0, 0], "alpha": 128}],
        "animations": [{"name": "run", "twin": "run_m", "frames": [{"left": 0, "top": 0, "size": [8, 8], "image": 0}]}],
        "aliases": [{"name": "walk", "target": "run"}], "groups": [{"animation": "run", "rects": [[0, 0, 4, 4]]}]}'
    python3 -m quellix_formats difference-list OUT '{"layout": 2, "entries": [{"path": "/ui/a.png", "size": 9, "priority": 1}]}'
    python3 -m quellix_formats mesh OUT '{"skeleton": "hero.skeleton", "sub_meshes": [{"material": "skin",
        "indices": [0, 1, 2], "elements": [{"type": 2, "semantic": 1}, {"type": 1, "semantic": 7, "offset": 12}],
        "buffers": [{"format": "3f2f", "vertices": [[0, 0, 0, 0, 0], [1, 0, 0, 1, 0], [0, 1, 0, 0, 1]]}],
        "assignments": [[0, 0, 1.0]]}]}'
    python3 -m quellix_formats skeleton OUT '{"bones": [{"handle": 0, "position": [0, 1, 0]}], "animations": [{"name":
        "wave", "length": 1, "tracks": [{"bone": 0, "key_frames": [{"time": 0}, {"time": 1, "translation": [1, 0, 0]}]}]}]}'
    python3 -m quellix_formats map OUT '{"tile_size": 256, "width": 512, "height": 256, "zones": [0, 1, 0, 0]}'
    python3 -m quellix_formats layout OUT '{"windows": [{"type": "CCButton", "name": "ok",
        "properties": {"StateNormalTitle": "#key:ok#"}, "children": []}]}'
    python3 -m quellix_formats language OUT '{"words": {"ok": "OK"}}'
    python3 -m quellix_formats particle-script OUT '{"is_cycle": false, "deflate": false, "techniques": [{"name": "t",
        "render": {"type": "Billboard", "texture_name": "spark.csprite"}, "emitters": [{"type": "Point",
        "dyn": {"live_time": 1.5}}]}]}'
"""

import argparse
import json
import sys

from .csprite import write_csprite
from .difference_list import write_difference_list
from .model3d import write_mesh, write_skeleton
from .layout import write_language, write_layout
from .map_file import write_map_file
from .particle_script import write_particle_script
from .pack_database import SCHEMA_VERSION, write_pack_database
from .script_pack import PACK_KEY, write_script_pack
from .version_list import write_version_list


def main(arguments):
    parser = argparse.ArgumentParser(prog="quellix_formats")
    parser.add_argument("format", choices=["version-list", "pack-database", "script-pack", "csprite", "difference-list",
                                           "mesh", "skeleton", "map", "layout", "language",
                                           "particle-script"])
    parser.add_argument("output")
    parser.add_argument("description", help="the file's contents as JSON")
    options = parser.parse_args(arguments)
    description = json.loads(options.description)
    if options.format == "version-list":
        write_version_list(options.output, description.get("entries", []), description.get("names", True))
    elif options.format == "layout":
        write_layout(options.output, description.get("windows", []))
    elif options.format == "language":
        write_language(options.output, description.get("words", {}))
    elif options.format == "particle-script":
        write_particle_script(options.output, description, description.get("deflate", False))
    elif options.format == "map":
        write_map_file(options.output, description)
    elif options.format == "csprite":
        write_csprite(options.output, description)
    elif options.format == "mesh":
        write_mesh(options.output, description)
    elif options.format == "skeleton":
        write_skeleton(options.output, description)
    elif options.format == "script-pack":
        broken = {name: description[name] for name in ("magic", "version", "entry_count", "index_plain_size")
                  if name in description}
        write_script_pack(options.output, description.get("files", []), description.get("key", PACK_KEY), **broken)
    elif options.format == "difference-list":
        broken = {name: description[name] for name in ("magic", "version", "entry_count", "stored_size", "plain_size",
                                                        "cut") if name in description}
        write_difference_list(options.output, description.get("entries", []), description.get("layout", 2),
                              description.get("key", PACK_KEY), **broken)
    else:
        write_pack_database(options.output, description.get("files", []), description.get("kind", "sqlite"),
                            description.get("schema", SCHEMA_VERSION))


if __name__ == "__main__":
    main(sys.argv[1:])
