"""Writes one file of the client's formats from a JSON description.

    python3 -m quellix_formats version-list OUT '{"names": true, "entries": [{"path": "/ui/a.png", "version": 3}]}'
    python3 -m quellix_formats pack-database OUT '{"kind": "sqlite", "files": [{"path": "/a", "version": 1, "content": "x"}]}'
"""

import argparse
import json
import sys

from .pack_database import SCHEMA_VERSION, write_pack_database
from .version_list import write_version_list


def main(arguments):
    parser = argparse.ArgumentParser(prog="quellix_formats")
    parser.add_argument("format", choices=["version-list", "pack-database"])
    parser.add_argument("output")
    parser.add_argument("description", help="the file's contents as JSON")
    options = parser.parse_args(arguments)
    description = json.loads(options.description)
    if options.format == "version-list":
        write_version_list(options.output, description.get("entries", []), description.get("names", True))
    else:
        write_pack_database(options.output, description.get("files", []), description.get("kind", "sqlite"),
                            description.get("schema", SCHEMA_VERSION))


if __name__ == "__main__":
    main(sys.argv[1:])
