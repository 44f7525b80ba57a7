"""Resource paths in their canonical form, and their three 32-bit hashes."""


def _crypt_table():
    table = [0] * (5 * 256)
    seed = 0x00100001
    for index in range(256):
        for row in range(5):
            seed = (seed * 125 + 3) % 0x2AAAAB
            high = seed & 0xFFFF
            seed = (seed * 125 + 3) % 0x2AAAAB
            low = seed & 0xFFFF
            table[row * 256 + index] = (high << 16) | low
    return table


_TABLE = _crypt_table()
_MASK = 0xFFFFFFFF


def normalize_path(path):
    """Leading blanks go, a leading "/" is added, "\\" becomes "/" and runs of "/" collapse."""
    path = path.lstrip(" ").replace("\\", "/")
    result = "" if path.startswith("/") else "/"
    for c in path:
        if c == "/" and result.endswith("/"):
            continue
        result += c
    return result


def path_hash(kind, path):
    """The case-sensitive string hash of the path's UTF-8 bytes with table row `kind`."""
    seed1, seed2 = 0x7FED7FED, 0xEEEEEEEE
    for byte in path.encode("utf-8"):
        seed1 = (_TABLE[kind * 256 + byte] ^ ((seed1 + seed2) & _MASK)) & _MASK
        seed2 = (byte + seed1 + seed2 + (seed2 << 5) + 3) & _MASK
    return seed1


def path_hashes(path):
    """The hashes 0, 1 and 2 of a normalised path."""
    return tuple(path_hash(kind, path) for kind in range(3))
