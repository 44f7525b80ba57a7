"""The data cipher of script packs, cookie files and the difference list: whole little-endian 32-bit words, each
mixed with a running key and a running sum over row 4 of the path hashes' table. Up to three trailing bytes of a block
stay as they are.
"""

import struct

from .paths import _TABLE

_MASK = 0xFFFFFFFF
_ROW = 4


def encipher(data, key):
    """The block `data` (bytes) enciphered under the 32-bit `key`."""
    key &= _MASK
    total = 0xEEEEEEEE
    words = len(data) // 4
    out = bytearray(data)
    for index in range(words):
        plain = struct.unpack_from("<I", data, index * 4)[0]
        total = (total + _TABLE[_ROW * 256 + (key & 0xFF)]) & _MASK
        struct.pack_into("<I", out, index * 4, plain ^ ((key + total) & _MASK))
        key = ((((~key & _MASK) << 21) + 0x11111111) & _MASK) | (key >> 11)
        total = (plain + total + (total << 5) + 3) & _MASK
    return bytes(out)
