"""The pack database: an SQLite file with the local version of each file of a pack and, for SQLite packs, the files.

Hashes are stored as signed 32-bit numbers, so those of 2^31 and above are negative.
"""

import os
import sqlite3

from .paths import normalize_path, path_hashes

SCHEMA_VERSION = 10
DATA_TYPES = {"raw": 0, "sqlite": 1}

_SCHEMA = """
create table file_info(hash0 integer unsigned,hash1 integer unsigned,hash2 integer unsigned,version integer,
                       sign varchar(128),data_type integer);
create table file_source(hash0 integer unsigned,hash1 integer unsigned,hash2 integer unsigned,
                         sign varchar(128),content blob,data_len integer);
create unique index hash_info on file_info(hash0 asc, hash1 asc, hash2 asc);
create unique index hash_info_src on file_source(hash0 asc, hash1 asc, hash2 asc);
create table own_version(version integer);
"""


def _signed(value):
    return value - (1 << 32) if value >= (1 << 31) else value


def write_pack_database(file_name, files, kind="sqlite", schema_version=SCHEMA_VERSION):
    """`files`: dicts with "path" and "version", and for an SQLite pack "content" (bytes or text)."""
    if os.path.exists(file_name):
        os.remove(file_name)
    os.makedirs(os.path.dirname(os.path.abspath(file_name)), exist_ok=True)
    database = sqlite3.connect(file_name)
    try:
        database.executescript(_SCHEMA)
        database.execute("insert into own_version(version) values(?)", (schema_version,))
        for entry in files:
            hashes = [_signed(h) for h in path_hashes(normalize_path(entry["path"]))]
            database.execute("insert into file_info(hash0, hash1, hash2, version, data_type) values(?,?,?,?,?)",
                             (*hashes, entry["version"], DATA_TYPES[kind]))
            content = entry.get("content")
            if content is not None:
                if isinstance(content, str):
                    content = content.encode("utf-8")
                database.execute("insert into file_source(hash0, hash1, hash2, content, data_len) values(?,?,?,?,?)",
                                 (*hashes, content, len(content)))
        database.commit()
    finally:
        database.close()
