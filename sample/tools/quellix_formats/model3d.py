"""Mesh and skeleton files: little-endian chunks of a u16 id and a u32 length that counts the 6 header bytes.

Both begin with the u16 0x1000 and a version line. Strings are bytes ended by a line feed.

  mesh "[MeshSerializer_v1.41]": chunk 0x3000 holding one unused byte, the sub-meshes (0x4000), the skeleton link
      (0x6000, a line) and any extra chunks given.
    sub-mesh: material line, shared-vertices flag (u8), index count (u32), 32-bit flag (u8), the indices (u16),
        geometry (0x5000: vertex count (u32), a declaration 0x5100 of 0x5110 elements (source, type, semantic,
        offset, index: u16 each), per source a buffer 0x5200: bind index, vertex size (u16 each) and a 0x5210 chunk of
        the vertex bytes), then an optional operation chunk 0x4010 and bone assignments 0x4100 (vertex u32, bone
        u16, weight f32).
  skeleton "[Serializer_v1.10]": bones 0x2000 (handle u16, position, orientation x y z w, scale), then
      animations 0x4000 (name line, length f32, tracks 0x4100: bone u16, key frames 0x4110: time f32, rotation
      x y z w, translation, scale).
"""

import os
import struct

HEADER_ID = 0x1000
MESH_VERSION = "[MeshSerializer_v1.41]"
SKELETON_VERSION = "[Serializer_v1.10]"


def _line(text):
    return text.encode("utf-8") + b"\n"


def _chunk(chunk_id, body, length=None):
    """`length` replaces the stored one, to make broken files."""
    return struct.pack("<HI", chunk_id, 6 + len(body) if length is None else length) + body


def _file_header(version):
    return struct.pack("<H", HEADER_ID) + _line(version)


def _extra_chunks(chunks):
    """`chunks`: dicts with "id", optional "body" (a list of byte values) and "length"."""
    return b"".join(_chunk(chunk["id"], bytes(chunk.get("body", [])), chunk.get("length")) for chunk in chunks)


def _vertex_buffer(buffer):
    """`buffer`: "source", "format" (a struct format of one vertex, e.g. "3f2f") and "vertices" (a list of lists)."""
    layout = struct.Struct("<" + buffer["format"])
    data = b"".join(layout.pack(*vertex) for vertex in buffer["vertices"])
    return _chunk(0x5200, struct.pack("<HH", buffer.get("source", 0), layout.size) + _chunk(0x5210, data))


def _sub_mesh(sub_mesh):
    indices = sub_mesh.get("indices", [])
    buffers = sub_mesh.get("buffers", [])
    vertex_count = sub_mesh.get("vertex_count", len(buffers[0]["vertices"]) if buffers else 0)
    body = _line(sub_mesh.get("material", "")) + struct.pack(
        "<?I?", False, sub_mesh.get("index_count", len(indices)), sub_mesh.get("wide_indices", False))
    body += struct.pack("<%dH" % len(indices), *indices)

    geometry = struct.pack("<I", vertex_count)
    if "elements" in sub_mesh:
        elements = b"".join(
            _chunk(0x5110, struct.pack("<5H", element.get("source", 0), element["type"], element["semantic"],
                                       element.get("offset", 0), element.get("index", 0)))
            for element in sub_mesh["elements"])
        geometry += _chunk(0x5100, elements)
    geometry += b"".join(_vertex_buffer(buffer) for buffer in buffers)
    body += _chunk(0x5000, geometry)

    if sub_mesh.get("operation"):
        body += _chunk(0x4010, struct.pack("<H", 4))
    for vertex, bone, weight in sub_mesh.get("assignments", []):
        body += _chunk(0x4100, struct.pack("<IHf", vertex, bone, weight))
    return _chunk(0x4000, body)


def encode_mesh(description):
    """`description`: "sub_meshes" (dicts with "material", "indices", "wide_indices", "elements", "buffers",
    "operation", "assignments" as [vertex, bone, weight]), "skeleton" (the link's file name) and "chunks" (extra
    chunks after them, inside the mesh chunk). "version", and per sub-mesh "index_count" and "vertex_count", replace
    what the writer would store."""
    body = b"\0" + b"".join(_sub_mesh(sub_mesh) for sub_mesh in description.get("sub_meshes", []))
    if "skeleton" in description:
        body += _chunk(0x6000, _line(description["skeleton"]))
    body += _extra_chunks(description.get("chunks", []))
    return _file_header(description.get("version", MESH_VERSION)) + _chunk(0x3000, body)


def _key_frame(key_frame):
    return _chunk(0x4110, struct.pack("<f4f3f3f", key_frame["time"], *key_frame.get("rotation", [0, 0, 0, 1]),
                                      *key_frame.get("translation", [0, 0, 0]), *key_frame.get("scale", [1, 1, 1])))


def _animation(animation):
    tracks = b"".join(
        _chunk(0x4100, struct.pack("<H", track["bone"]) + b"".join(_key_frame(key) for key in track["key_frames"]))
        for track in animation.get("tracks", []))
    return _chunk(0x4000, _line(animation["name"]) + struct.pack("<f", animation["length"]) + tracks)


def encode_skeleton(description):
    """`description`: "bones" (dicts with "handle", "position", "orientation", "scale"), "chunks" (extra chunks
    after the bones) and "animations" (dicts with "name", "length" and "tracks", each with "bone" and "key_frames"
    of "time", "rotation", "translation", "scale"). "version" replaces the header's text."""
    data = _file_header(description.get("version", SKELETON_VERSION))
    for bone in description.get("bones", []):
        data += _chunk(0x2000, struct.pack("<H3f4f3f", bone["handle"], *bone.get("position", [0, 0, 0]),
                                           *bone.get("orientation", [0, 0, 0, 1]), *bone.get("scale", [1, 1, 1])))
    data += _extra_chunks(description.get("chunks", []))
    data += b"".join(_animation(animation) for animation in description.get("animations", []))
    return data


def _write(file_name, data):
    os.makedirs(os.path.dirname(os.path.abspath(file_name)), exist_ok=True)
    with open(file_name, "wb") as file:
        file.write(data)


def write_mesh(file_name, description):
    _write(file_name, encode_mesh(description))


def write_skeleton(file_name, description):
    _write(file_name, encode_skeleton(description))
