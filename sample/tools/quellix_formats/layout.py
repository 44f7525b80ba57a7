"""Layout files and language files: XML documents that the client reads deflated, as one zlib stream.

A layout holds windows, each a control of a type with a unique name, its properties in the order they apply and
the windows inside it:

    <Layout><Window Type="CCControl" Name="root"><Property Name="ContentSize" Value="{400, 300}"/>...</Window>
    </Layout>

A property value of "#key:" + key + "#" takes its text from the language table. A language file gives the table's
texts by key:

    <root><words key="title">The title</words>...</root>
"""

import os
import zlib
from xml.sax.saxutils import escape, quoteattr


def _window(window, depth):
    indent = "  " * depth
    lines = ["%s<Window Type=%s Name=%s>" % (indent, quoteattr(window["type"]), quoteattr(window["name"]))]
    for name, value in window.get("properties", {}).items():
        lines.append("%s  <Property Name=%s Value=%s/>" % (indent, quoteattr(name), quoteattr(str(value))))
    for child in window.get("children", []):
        lines.extend(_window(child, depth + 1))
    lines.append(indent + "</Window>")
    return lines


def encode_layout_text(windows):
    """The layout's XML for a list of windows: {"type", "name", "properties": {name: value}, "children": [...]}."""
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<Layout>"]
    for window in windows:
        lines.extend(_window(window, 1))
    lines.append("</Layout>")
    return "\n".join(lines) + "\n"


def encode_language_text(words):
    """The language file's XML for a {key: text} table, in the table's order."""
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<root>"]
    for key, text in words.items():
        lines.append("    <words key=%s>%s</words>" % (quoteattr(key), escape(text)))
    lines.append("</root>")
    return "\n".join(lines) + "\n"


def deflated(text):
    return zlib.compress(text.encode("utf-8"))


def encode_layout(windows):
    return deflated(encode_layout_text(windows))


def encode_language(words):
    return deflated(encode_language_text(words))


def _write(file_name, data):
    os.makedirs(os.path.dirname(os.path.abspath(file_name)), exist_ok=True)
    with open(file_name, "wb") as file:
        file.write(data)


def write_layout(file_name, windows):
    _write(file_name, encode_layout(windows))


def write_language(file_name, words):
    _write(file_name, encode_language(words))
