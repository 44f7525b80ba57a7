"""The update's difference list: the files that changed between two resource versions.

Little-endian throughout. A 20-byte header of five unsigned words: the magic "AAKZ" (0x5A4B4141, checked only by
clients that read the second layout), the version, the entry count, the stored size and the plain size of the body.
Then the stored body: the plain body deflated (zlib format) and then enciphered under the pack key. The plain body
holds one entry per file: the path's length and the path, the file's size, its download priority (a signed word;
0 to 99 marks a file the game needs before it starts) and, in the second layout only, the length and text of the
file's source information (its expected MD5, or nothing).

A description may also break the list on purpose: "magic", "version", "entry_count", "stored_size" and "plain_size"
replace the header's fields, and "cut" drops that many bytes from the end of the whole list.
"""

import os
import struct
import zlib

from .data_cipher import encipher
from .script_pack import PACK_KEY

MAGIC = 0x5A4B4141
VERSION = 1


def _text(value):
    data = value.encode("utf-8")
    return struct.pack("<I", len(data)) + data


def encode_difference_list(entries, layout=2, key=PACK_KEY, **broken):
    """`entries`: dicts with "path", "size", "priority" and, for layout 2, "source"."""
    plain = b""
    for entry in entries:
        plain += _text(entry["path"]) + struct.pack("<Ii", entry.get("size", 0), entry.get("priority", 0))
        if layout == 2:
            plain += _text(entry.get("source", ""))
    stored = encipher(zlib.compress(plain), key)
    header = struct.pack("<5I", broken.get("magic", MAGIC), broken.get("version", VERSION),
                         broken.get("entry_count", len(entries)), broken.get("stored_size", len(stored)),
                         broken.get("plain_size", len(plain)))
    whole = header + stored
    cut = broken.get("cut", 0)
    return whole[:len(whole) - cut] if cut else whole


def write_difference_list(file_name, entries, layout=2, key=PACK_KEY, **broken):
    os.makedirs(os.path.dirname(os.path.abspath(file_name)), exist_ok=True)
    with open(file_name, "wb") as file:
        file.write(encode_difference_list(entries, layout, key, **broken))
