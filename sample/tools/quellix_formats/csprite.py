"""The ".csprite" container: JPEG images, the frames cut from them, frame animations, aliases and rectangle groups.

Little-endian and unaligned. A header of 141 bytes: "TNES", version 2 (uint32), at 64 the resource scale times 100
(uint32), at 72 the rectangle-group flag (uint8), at 73 the animation count, at 75 the alias count, at 79 the image
count (uint16 each), at 81, 89, 97, 113 and 121 the offsets of the animation, frame, alias and image tables and of
the image data area, at 129 the group count, at 133 the first group's offset and at 137 a word that must not be 0
for the groups to count (uint32 each). All other bytes are left zero.

  animation record, 164 bytes: name[64], twin flag (u8), twin name[64], 1 byte, loop type (u8), delay in ms (u32),
      16 bytes, sort point x and y (i16), frame count (u8), first frame's offset in the frame table (u32), 4 bytes
  frame record, 47 bytes: left and top as fractions (f32), 8 bytes, offset x and y (f32), 1 byte, original size
      (2 x i16), 4 bytes, width and height in pixels (i16), 8 bytes, image index (u16)
  alias record, 128 bytes: alias name[64], target name[64]
  image record, 19 bytes: 2 bytes, alpha flag (u8), colour JPEG offset and length, alpha JPEG offset and length
      (u32 each, counted from the image data area)
  rectangle group, 73 + 16 n bytes: animation name[64], n (u32), value (u32), flag (u8), n x (x, y, w, h) (u32)
"""

import io
import os
import struct

from PIL import Image, ImageDraw

NAME_SIZE = 64
HEADER_SIZE = 141


def _name(text):
    encoded = text.encode("utf-8") if isinstance(text, str) else bytes(text)
    if len(encoded) > NAME_SIZE:
        raise ValueError("a name of %d bytes does not fit its field" % len(encoded))
    return encoded.ljust(NAME_SIZE, b"\0")


def _encoded(image):
    buffer = io.BytesIO()
    image.save(buffer, "JPEG", quality=100)
    return buffer.getvalue()


def _jpeg(width, height, colour, mode="RGB"):
    return _encoded(Image.new(mode, (width, height), tuple(colour) if mode == "RGB" else colour))


def _disc_jpeg(width, height, value):
    """An alpha image that is `value` inside the ellipse filling the image and 0 outside, its edge smoothed."""
    big = Image.new("L", (width * 4, height * 4), 0)
    ImageDraw.Draw(big).ellipse((0, 0, width * 4 - 1, height * 4 - 1), fill=value)
    return _encoded(big.resize((width, height), Image.LANCZOS))


def encode_csprite(description):
    """`description` as in the module's usage: "images", "animations", "aliases", "groups", "scale". An image is
    one "colour" of a "width" and "height", or a "picture": a Pillow image of mode RGBA, whose size it takes and
    whose colour and alpha make its two JPEGs. A coloured image's "shape": "disc" gives it an alpha image of a disc
    filling it, at its "alpha" (255 without one). The keys "magic", "version", "image_count", "animation_count" and
    per record "offset", "length", "first_frame" and "frame_count" replace what the writer would store, to make
    broken files."""
    images = description.get("images", [])
    animations = description.get("animations", [])
    aliases = description.get("aliases", [])
    groups = description.get("groups", [])

    data = b""
    image_table = b""
    for image in images:
        picture = image.get("picture")
        if picture is not None:
            size = picture.size
            colour = _encoded(picture.convert("RGB"))
        else:
            size = (image.get("width", 8), image.get("height", 8))
            colour = _jpeg(*size, image.get("colour", [255, 0, 0]))
        colour_offset = len(data)
        data += colour
        alpha = b""
        alpha_offset = 0
        if picture is not None:
            alpha = _encoded(picture.getchannel("A"))
        elif image.get("shape") == "disc":
            alpha = _disc_jpeg(*size, image.get("alpha", 255))
        elif "alpha" in image:
            alpha = _jpeg(*image.get("alpha_size", size), image["alpha"], "L")
        if alpha:
            alpha_offset = len(data)
            data += alpha
        image_table += struct.pack("<2xBIIII", 1 if alpha else 0, image.get("offset", colour_offset),
                                   image.get("length", len(colour)), image.get("alpha_offset", alpha_offset),
                                   image.get("alpha_length", len(alpha)))

    animation_table = b""
    frame_table = b""
    for animation in animations:
        first = len(frame_table)
        for frame in animation.get("frames", []):
            offset = frame.get("offset", [0, 0])
            size = frame.get("size", [8, 8])
            frame_table += struct.pack("<ff8xffx2h4x2h8xH", frame.get("left", 0), frame.get("top", 0), offset[0],
                                       offset[1], abs(size[0]), abs(size[1]), size[0], size[1], frame.get("image", 0))
        sort = animation.get("sort", [0, 0])
        animation_table += (_name(animation["name"]) + struct.pack("<B", 1 if "twin" in animation else 0)
                            + _name(animation.get("twin", "")) + struct.pack(
                                "<xBI16x2hBI4x", animation.get("loop", 0), animation.get("delay", 100), sort[0],
                                sort[1], animation.get("frame_count", len(animation.get("frames", []))),
                                animation.get("first_frame", first)))

    alias_table = b"".join(_name(alias["name"]) + _name(alias["target"]) for alias in aliases)

    group_area = b""
    for group in groups:
        rectangles = group.get("rects", [])
        group_area += _name(group["animation"]) + struct.pack("<IIB", len(rectangles), group.get("value", 0),
                                                              group.get("flag", 0))
        group_area += b"".join(struct.pack("<4I", *rectangle) for rectangle in rectangles)

    offset = HEADER_SIZE
    layout = {}
    for key, table in (("animations", animation_table), ("frames", frame_table), ("aliases", alias_table),
                       ("images", image_table), ("groups", group_area), ("data", data)):
        layout[key] = offset
        offset += len(table)

    header = bytearray(HEADER_SIZE)
    header[0:4] = description.get("magic", "TNES").encode("latin-1")[:4].ljust(4, b"\0")
    struct.pack_into("<I", header, 4, description.get("version", 2))
    struct.pack_into("<I", header, 64, description.get("scale", 0))
    struct.pack_into("<BHH", header, 72, 1 if groups else 0, description.get("animation_count", len(animations)),
                     len(aliases))
    struct.pack_into("<HI", header, 79, description.get("image_count", len(images)), layout["animations"])
    struct.pack_into("<I", header, 89, layout["frames"])
    struct.pack_into("<I", header, 97, layout["aliases"])
    struct.pack_into("<I", header, 113, layout["images"])
    struct.pack_into("<I", header, 121, layout["data"])
    struct.pack_into("<III", header, 129, len(groups), layout["groups"], 1 if groups else 0)
    whole = bytes(header) + animation_table + frame_table + alias_table + image_table + group_area + data
    if "cut" in description:
        whole = whole[:description["cut"]]
    return whole


def write_csprite(file_name, description):
    os.makedirs(os.path.dirname(os.path.abspath(file_name)), exist_ok=True)
    with open(file_name, "wb") as file:
        file.write(encode_csprite(description))
