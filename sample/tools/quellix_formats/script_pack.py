"""The ".ulua" script pack: many script files in one directory tree, each deflated and enciphered.

Little-endian throughout. A 20-byte header of five unsigned words: the magic "ADFS", the version 1, the entry count,
the stored size and the plain size of the index. Then the stored index, and after it the data area, which holds the
stored bodies. The index holds one record per file: the path's length, the path ("/" between its parts), and the
body's offset in the data area, stored size and plain size. Index and bodies are stored deflated (zlib format) and
then enciphered under the pack key.

A description may also break the pack on purpose: "magic", "version", "entry_count" and "index_plain_size" replace
the header's fields, and a file's "offset", "stored_size" and "plain_size" replace its record's.
"""

import os
import struct
import zlib

from .data_cipher import encipher

MAGIC = 0x53464441
VERSION = 1
PACK_KEY = 0x5C83D27E


def _stored(data, key):
    return encipher(zlib.compress(data), key)


def encode_script_pack(files, key=PACK_KEY, **broken):
    """`files`: dicts with "path" and "content" (text, written as UTF-8)."""
    index = b""
    area = b""
    for entry in files:
        content = entry["content"].encode("utf-8")
        body = _stored(content, key)
        name = entry["path"].encode("utf-8")
        offset = entry.get("offset", len(area))
        index += struct.pack("<I", len(name)) + name
        index += struct.pack("<III", offset, entry.get("stored_size", len(body)), entry.get("plain_size", len(content)))
        area += body
    stored_index = _stored(index, key)
    header = struct.pack("<5I", broken.get("magic", MAGIC), broken.get("version", VERSION),
                         broken.get("entry_count", len(files)), len(stored_index),
                         broken.get("index_plain_size", len(index)))
    return header + stored_index + area


def write_script_pack(file_name, files, key=PACK_KEY, **broken):
    os.makedirs(os.path.dirname(os.path.abspath(file_name)), exist_ok=True)
    with open(file_name, "wb") as file:
        file.write(encode_script_pack(files, key, **broken))
