"""The cipher of enciphered game messages: XXTEA over little-endian 32-bit words, with the plain length as an extra
last word inside the ciphertext. The key is 16 bytes; a shorter key counts as followed by zero bytes.
"""

import struct

_DELTA = 0x9E3779B9
_MASK = 0xFFFFFFFF


def _key_words(key):
    raw = key.encode("utf-8")[:16].split(b"\0", 1)[0].ljust(16, b"\0")
    return struct.unpack("<4I", raw)


def _mix(total, y, z, p, e, k):
    return ((((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((total ^ y) + (k[(p & 3) ^ e] ^ z))) & _MASK


def encipher(data, key):
    """The ciphertext of the bytes `data` (not empty) under the text `key`."""
    words = list(struct.unpack("<%dI" % ((len(data) + 3) // 4), data.ljust((len(data) + 3) // 4 * 4, b"\0")))
    words.append(len(data))
    k, n, total = _key_words(key), len(words), 0
    z = words[-1]
    for _ in range(6 + 52 // n):
        total = (total + _DELTA) & _MASK
        e = (total >> 2) & 3
        for p in range(n):
            words[p] = (words[p] + _mix(total, words[(p + 1) % n], z, p, e, k)) & _MASK
            z = words[p]
    return struct.pack("<%dI" % n, *words)


def decipher(data, key):
    """The plain bytes of a ciphertext, or None when it is none."""
    if len(data) < 8 or len(data) % 4:
        return None
    words = list(struct.unpack("<%dI" % (len(data) // 4), data))
    k, n = _key_words(key), len(words)
    rounds = 6 + 52 // n
    total = (rounds * _DELTA) & _MASK
    y = words[0]
    for _ in range(rounds):
        e = (total >> 2) & 3
        for p in range(n - 1, -1, -1):
            words[p] = (words[p] - _mix(total, y, words[(p - 1) % n], p, e, k)) & _MASK
            y = words[p]
        total = (total - _DELTA) & _MASK
    length = words[-1]
    if length + 7 < n * 4 or length + 4 > n * 4:
        return None
    return struct.pack("<%dI" % (n - 1), *words[:-1])[:length]
