"""The particle script: an effect's XML, which the client reads from a pack deflated, as every XML file there.

A description, its keys written in order:
    {"is_cycle": false, "attributes": {"cycle_total_time": 2},
     "techniques": [{"name": "sparks", "attributes": {"particle_quota": 60},
                     "render": {"type": "Billboard", "texture_name": "spark.csprite"},
                     "emitters": [{"type": "Point", "name": "burst", "force_emit": true,
                                   "dyn": {"live_time": 1.5, "velocity": [120, 200]}}],
                     "affectors": [{"type": "Colour", "name": "fade",
                                    "time_colour": [[0, 1, 1, 1, 1], [1, 1, 1, 1, 0]]}]}]}
A value is an element's text: a number, a boolean ("true" or "false"), or a list of numbers joined by blanks; a list
of lists repeats the element once for each. Under "dyn" one number is a fixed value and a pair [min, max] a random
one.
"""

import xml.etree.ElementTree as ElementTree
import zlib


def _text(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, (list, tuple)):
        return " ".join(_text(item) for item in value)
    return str(value)


def _children(element, fields, skip=()):
    for key, value in fields.items():
        if key in skip:
            continue
        if key == "dyn":
            for name, dynamic in value.items():
                random = isinstance(dynamic, (list, tuple))
                child = ElementTree.SubElement(element, "dyn", type=name, dyn_type="random" if random else "fixed")
                if random:
                    ElementTree.SubElement(child, "min").text = _text(dynamic[0])
                    ElementTree.SubElement(child, "max").text = _text(dynamic[1])
                else:
                    ElementTree.SubElement(child, "value").text = _text(dynamic)
        elif isinstance(value, (list, tuple)) and value and isinstance(value[0], (list, tuple)):
            for item in value:
                ElementTree.SubElement(element, key).text = _text(item)
        else:
            ElementTree.SubElement(element, key).text = _text(value)


def encode_particle_script_text(description):
    root = ElementTree.Element("ParticleSystem", is_cycle=_text(description.get("is_cycle", True)))
    _children(root, description.get("attributes", {}))
    for technique in description.get("techniques", []):
        element = ElementTree.SubElement(root, "Technique")
        ElementTree.SubElement(element, "name").text = technique.get("name", "")
        _children(element, technique.get("attributes", {}))
        if "render" in technique:
            render = ElementTree.SubElement(element, "render", type=technique["render"]["type"])
            _children(render, technique["render"], skip=("type",))
        for kind, tag in (("emitters", "Emitter"), ("affectors", "Affector")):
            for part in technique.get(kind, []):
                child = ElementTree.SubElement(element, tag, type=part["type"])
                _children(child, part, skip=("type",))
    ElementTree.indent(root, space="    ")
    return '<?xml version="1.0" ?>\n' + ElementTree.tostring(root, encoding="unicode") + "\n"


def encode_particle_script(description):
    """The script as a pack stores it: deflated."""
    return zlib.compress(encode_particle_script_text(description).encode("utf-8"))


def write_particle_script(file_name, description, deflate=False):
    data = encode_particle_script(description) if deflate else encode_particle_script_text(description).encode("utf-8")
    with open(file_name, "wb") as file:
        file.write(data)
