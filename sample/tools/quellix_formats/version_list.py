"""The ".wvf" version list: the remote version of each file, or directory, that the update servers publish.

Little-endian: "WVF" and a zero byte, 68 unused bytes, the entry count and the names flag (signed 32-bit), then per
entry the three path hashes (unsigned 32-bit) and the version (signed 32-bit), then, when the flag is set, each
entry's path zero-terminated in 256 bytes.
"""

import os
import struct

from .paths import normalize_path, path_hashes

NAME_SIZE = 256


def encode_version_list(entries, names=True):
    """`entries`: dicts with "path" (normalised here) or "hashes" (three numbers), and "version"."""
    header = b"WVF\0" + bytes(68) + struct.pack("<ii", len(entries), 1 if names else 0)
    body = b""
    paths = []
    for entry in entries:
        path = normalize_path(entry["path"]) if "path" in entry else ""
        hashes = entry.get("hashes") or path_hashes(path)
        body += struct.pack("<IIIi", *hashes, entry["version"])
        paths.append(path)
    if names:
        for path in paths:
            encoded = path.encode("utf-8")
            if len(encoded) >= NAME_SIZE:
                raise ValueError("a path of %d bytes does not fit a name" % len(encoded))
            body += encoded.ljust(NAME_SIZE, b"\0")
    return header + body


def write_version_list(file_name, entries, names=True):
    os.makedirs(os.path.dirname(os.path.abspath(file_name)), exist_ok=True)
    with open(file_name, "wb") as file:
        file.write(encode_version_list(entries, names))
