"""The map file: "PAMS", version 11 and the body's plain size (unsigned 32-bit), then the body as one zlib stream.

The body, little-endian, strings as an unsigned 32-bit length and their bytes:
  scene     tile size, terrain name, height, width, three reserved, then the counts of tile sprites, particle tiles,
            zone bytes, water areas and grid cells (signed 32-bit), and the brush list joined by ","
  mini map  height, width, resource
  far layer two unused numbers, image name
  backdrop  resource, then i32 i32 f32 i32 i32 i32 i32
  grid      per cell: u16 column and row (from 1), u16 brushes[4], u32 flags
  sprites   per tile: kind, resource, out layer, centre x, centre y, left, top, right, bottom, rotation (i32),
            scale x and y (f32), show level (i32); particle tiles the same
  water     per area: name, f32 alpha, cells text "column,row;...", f32 speed ratio
  zones     one byte per zone cell, column by column

The description names every record; "counts", "magic", "version", "plain_size" and "body_cut" (bytes of the body
kept before it is compressed) write files that lie about their contents.
"""

import os
import struct
import zlib

MAGIC = b"PAMS"
VERSION = 11


def _text(value):
    encoded = value.encode("utf-8")
    return struct.pack("<I", len(encoded)) + encoded


def _tile(tile):
    return (struct.pack("<i", tile.get("kind", 3)) + _text(tile.get("resource", "")) +
            struct.pack("<8i", tile.get("layer", 0), tile.get("centre_x", 0), tile.get("centre_y", 0),
                        tile.get("left", 0), tile.get("top", 0), tile.get("right", 0), tile.get("bottom", 0),
                        tile.get("rotation", 0)) +
            struct.pack("<ffi", tile.get("scale_x", 1.0), tile.get("scale_y", 1.0), tile.get("show_level", 1)))


def encode_map_body(description):
    sprites = description.get("sprites", [])
    particles = description.get("particles", [])
    waters = description.get("waters", [])
    grids = description.get("grids", [])
    zones = bytes(description.get("zones", []))
    counts = {"sprites": len(sprites), "particles": len(particles), "zones": len(zones), "waters": len(waters),
              "grids": len(grids)}
    counts.update(description.get("counts", {}))

    body = struct.pack("<i", description.get("tile_size", 256)) + _text(description.get("terrain", ""))
    body += struct.pack("<2i", description.get("height", 0), description.get("width", 0))
    body += struct.pack("<3i", *description.get("reserved", [0, 0, 0]))
    body += struct.pack("<5i", counts["sprites"], counts["particles"], counts["zones"], counts["waters"],
                        counts["grids"])
    body += _text(",".join(description.get("textures", [])))

    mini_map = description.get("mini_map", {})
    body += struct.pack("<2i", mini_map.get("height", 0), mini_map.get("width", 0)) + _text(mini_map.get("resource", ""))
    far_layer = description.get("far_layer", {})
    body += struct.pack("<2i", *far_layer.get("unused", [0, 0])) + _text(far_layer.get("image", ""))
    backdrop = description.get("background", {})
    values = backdrop.get("values", [0, 0, 0.0, 0, 0, 0, 0])
    body += _text(backdrop.get("resource", "")) + struct.pack("<2if4i", *values)

    for grid in grids:
        layers = (list(grid.get("layers", [])) + [0, 0, 0, 0])[:4]
        body += struct.pack("<6HI", grid["column"], grid["row"], *layers, grid.get("flags", 0))
    for tile in sprites + particles:
        body += _tile(tile)
    for water in waters:
        body += _text(water["name"]) + struct.pack("<f", water.get("alpha", 1.0))
        body += _text(water.get("cells", "")) + struct.pack("<f", water.get("speed", 1.0))
    return body + zones


def encode_map_file(description):
    body = encode_map_body(description)
    if "body_cut" in description:
        body = body[:description["body_cut"]]
    header = description.get("magic", "PAMS").encode("ascii")
    header += struct.pack("<II", description.get("version", VERSION), description.get("plain_size", len(body)))
    return header + zlib.compress(body)


def write_map_file(file_name, description):
    os.makedirs(os.path.dirname(os.path.abspath(file_name)), exist_ok=True)
    with open(file_name, "wb") as file:
        file.write(encode_map_file(description))
