#!/usr/bin/env python3
"""Writes the scripts' index: every global, table and class the engine gives the scripts or calls.

usage: script_index.py --root SOURCE_ROOT --out FILE.md PACKAGE.index...

The build runs it (the target script_index) over what the binding generator wrote beside each package, so the classes
and their calls are exactly what was bound. A comment line `// ...` right above a declaration in a .pkg file is that
name's note in the index; one above `class X` is the class's. What the engine registers by hand, outside the .pkg
files, is listed below; a test checks that the engine registers nothing the index does not name.
"""
import argparse
import collections
import os
import re
import sys

# Global functions the engine calls, when they are due. (name, arguments, meaning)
ENTRY_POINTS = [
    ("Start", "", "once, when the update has ended and the script pack is loaded"),
    ("Update", "now, elapsed", "every frame: the script clock's time and the time since the last frame, both in "
     "seconds with millisecond resolution, counted from the game's start (also in `Status`)"),
    ("Stop", "", "once, when `ExitGame()` ends the game (the back key ends it without `Stop`)"),
    ("Deactive", "", "when the game goes to the background"),
    ("BeforeActive", "", "when the game comes back to the foreground"),
    ("OnNetAsyncConnected", "connected, connectId, connectionId",
     "for each result of `CCNetManager:ConnectAsyn`: `connected` is a boolean, `connectId` what `ConnectAsyn` "
     "returned, `connectionId` the connection to send on"),
    ("OnNetRecv", "messageType, connectionId",
     "for each game message that arrived; `Protocal.Read...` read its fields"),
    ("OnNetDisconnect", "connectionId", "for each connection that closed"),
    ("OnHandleSceneChange", "value", "twice around a scene-change message; returns a number"),
    ("BackLogin", "", "when the platform's account logs out, or a sign-in must be made again"),
    ("ShareCallBack", "", "when the platform reports a share"),
    ("CallScriptFunc", "text", "when the platform hands the scripts a text"),
    ("__G__TRACKBACK__", "message", "when defined: called in place of logging, inside a handler that failed; may log "
     "`debug.traceback(message)`"),
]

# Functions and tables the engine sets in the global table. (name, call or fields, meaning)
GLOBALS = [
    ("loginfo", "loginfo(...)", "writes its arguments, joined by tabs, to client.log as a \"lua (Info)\" line"),
    ("print", "print(...)", "does nothing"),
    ("ExitGame", "ExitGame()", "calls `Stop()` and ends the game"),
    ("ReconnectPlatfrom", "ReconnectPlatfrom(keepLogin)", "signs in again through the platform; `keepLogin` keeps "
     "the platform's account"),
    ("SendLuaCmd", "SendLuaCmd(text)", "runs a debug command (\"reloadscripts\" and others) when "
     "`ConfigTable.lua_cmd` allows it"),
    ("CallSdkLogout", "CallSdkLogout()", "logs the platform's account out"),
    ("PutEncryptLuaLoader", "PutEncryptLuaLoader()", "appends the script packs' loader to `package.loaders`; "
     "returns 1 (0 when `package.loaders` is not a table)"),
    ("bit", "bit.band(a, b) ...", "LuaJIT's bit operations: `bit.tobit`, `bit.tohex`, `bit.bnot`, `bit.band`, "
     "`bit.bor`, `bit.bxor`, `bit.lshift`, `bit.rshift`, `bit.arshift`, `bit.rol`, `bit.ror`, `bit.bswap`"),
    ("tolua", "tolua.cast(object, \"CCSprite\")", "the bindings' own: `tolua.type(object)` (its class name), "
     "`tolua.cast(object, class)` (the same object seen as a class it is), `tolua.setpeer(object, table)` and "
     "`tolua.getpeer(object)` (a table of the script's own fields), `tolua.inherit`, `tolua.takeownership` and "
     "`tolua.releaseownership`"),
    ("memory", "memory.snapshot()", "a table from each live Lua object's address to a description, to find what "
     "is kept alive"),
    ("GetClientSCLevel", "GetClientSCLevel()", "the frame-rate level: `SC_HIGH` (0), `SC_LOW` (1) or `SC_VERY_LOW` "
     "(2), from the last ten seconds; it changes at most once every 10 s"),
    ("IgnoreSCLevelFTS", "IgnoreSCLevelFTS()", "keeps the level where it is for 15 s"),
    ("ResetSCLevel", "ResetSCLevel()", "sets the level to `SC_HIGH` at once"),
    ("StopSCLevel", "StopSCLevel()", "holds the level"),
    ("ResumeSCLevel", "ResumeSCLevel()", "measures again, from an assumed 60 frames a second"),
    ("Status", "Status.NowTime, Status.ElapseTime", "the clock `Update` is given, in seconds"),
    ("LoginHelp", "LoginHelp.ticket ...", "the answer of the login ticket request, set once a sign-in succeeds"),
    ("Cookies", "Cookies.Common.login_data.value.last_account ...", "the stored cookies, read at start; "
     "`CCookieManager` writes them"),
    ("Protocal", "Protocal.WriteBegin(type) ...", "the game message being written and the one being read: "
     "made by `CCNetManager:sharedNetManager()`; its functions are below"),
]

# The functions of `Protocal`, called as fields (`Protocal.ReadInt()`), not as methods.
PROTOCAL = [
    ("EngineEncodeMsgBegin", "threshold", "", "messages of this type and above are enciphered"),
    ("ReadFmt", "format", "one value a letter", "reads fields by format letters"),
    ("ReadChar", "", "number", "1 byte, signed"),
    ("ReadUchar", "", "number", "1 byte, unsigned"),
    ("ReadShort", "", "number", "2 bytes, signed"),
    ("ReadUshort", "", "number", "2 bytes, unsigned"),
    ("ReadInt", "", "number", "4 bytes, signed"),
    ("ReadUint", "", "number", "4 bytes, unsigned"),
    ("ReadLL", "", "number", "8 bytes, signed"),
    ("ReadULL", "", "number", "8 bytes, unsigned"),
    ("ReadFloat", "", "number", "a 4-byte float"),
    ("ReadDouble", "", "number", "an 8-byte double"),
    ("ReadString", "n", "string", "a string field of width n"),
    ("ReadFile", "", "file name or nothing", "writes a file field into the cache directory"),
    ("WriteBegin", "type", "", "starts a message of that type"),
    ("WriteFmt", "format, ...", "", "writes fields by format letters"),
    ("WriteChar", "value", "", "1 byte"),
    ("WriteUchar", "value", "", "1 byte"),
    ("WriteShort", "value", "", "2 bytes"),
    ("WriteUshort", "value", "", "2 bytes"),
    ("WriteInt", "value", "", "4 bytes"),
    ("WriteUint", "value", "", "4 bytes"),
    ("WriteLL", "value", "", "8 bytes"),
    ("WriteULL", "value", "", "8 bytes"),
    ("WriteFloat", "value", "", "a 4-byte float"),
    ("WriteDouble", "value", "", "an 8-byte double"),
    ("WriteString", "text, n", "", "a string field of width n"),
    ("WriteFile", "name", "one value when written", "appends the file of that name in the cache directory"),
    ("Send", "connectionId", "", "sends the message"),
    ("SetGSID", "id", "", "keeps the id"),
    ("MsgToHexString", "", "string", "the message being read, as hexadecimal bytes"),
    ("SetNextFileName", "name", "the name", "the base name of the next file `ReadFile` writes"),
]

# Tables the engine reads, which the configuration scripts define.
READ_TABLES = [
    ("ConfigTable", "the engine's settings (docs/scripting.md lists the keys)"),
    ("PlatformTable", "the channel's settings: `PlatformTable.common.config_url` and others"),
    ("DeviceInfo", "the device's settings"),
    ("AlertCnLanguage", "the native windows' texts"),
    ("MobileTable", "the mobile configuration: resource root, update, error and game server addresses"),
]

Function = collections.namedtuple("Function", "name form arguments results")


def read_parts(paths):
    """Classes by name (base, functions, variables, constants), and the global names, from the generator's lists."""
    classes = {}
    globals_ = {"functions": [], "variables": [], "constants": []}

    def owner(name):
        if not name:
            return globals_
        return classes.setdefault(name, {"base": "", "functions": [], "variables": [], "constants": []})

    for path in paths:
        with open(path, encoding="utf-8") as file:
            for line in file.read().splitlines():
                fields = line.split("\t")
                kind = fields[0]
                if kind == "class":
                    entry = owner(fields[1])
                    entry["base"] = entry["base"] or (fields[2] if len(fields) > 2 else "")
                elif kind == "function":
                    function = Function(fields[2], fields[3], fields[4], fields[5])
                    if function not in owner(fields[1])["functions"]:
                        owner(fields[1])["functions"].append(function)
                elif kind == "variable":
                    owner(fields[1])["variables"].append((fields[2], fields[3]))
                elif kind == "constant":
                    if fields[2] not in owner(fields[1])["constants"]:
                        owner(fields[1])["constants"].append(fields[2])
    return classes, globals_


def read_notes(root):
    """The note of each class and of each (class, name) in the .pkg files: the comment lines right above it."""
    notes = {}
    for folder, _, files in os.walk(os.path.join(root, "src")):
        for name in sorted(files):
            if not name.endswith(".pkg"):
                continue
            with open(os.path.join(folder, name), encoding="utf-8") as file:
                lines = file.read().splitlines()
            current, comment, verbatim = "", [], False
            for line in lines:
                text = line.strip()
                if text.startswith("$["):
                    verbatim = True
                if verbatim:
                    verbatim = not text.startswith("$]")
                    continue
                if text.startswith("///"):
                    comment.append(text[3:].strip())
                    continue
                match = re.match(r"class\s+(\w+)", text)
                if match:
                    current = match.group(1)
                    key = (current, None)
                elif text.startswith("};"):
                    current, key = "", None
                else:
                    match = re.search(r"(~?\w+)\s*\(", text) or re.search(r"(\w+)\s*(?:\[[^]]*\])?\s*;", text)
                    key = (current, match.group(1)) if match else None
                if comment and key and key not in notes:
                    notes[key] = " ".join(comment)
                comment = []
    return notes


def anchor(name):
    return name.lower()


def call(owner, function):
    if function.form == "constructor":
        return "%s:%s(%s)" % (owner, function.name, function.arguments)
    if function.form == "static" or not owner:
        target = owner + ":" if owner else ""
        return "%s%s(%s)" % (target, function.name, function.arguments)
    return "object:%s(%s)" % (function.name, function.arguments)


def write_functions(out, owner, functions, notes):
    for function in functions:
        line = "- `%s`" % call(owner, function)
        if function.results:
            line += " → %s" % function.results
        note = notes.get((owner, function.name))
        if note:
            line += ": " + note
        out.append(line)


def chain(classes, name):
    bases, seen = [], {name}
    base = classes[name]["base"]
    while base and base not in seen:
        bases.append(base)
        seen.add(base)
        base = classes.get(base, {}).get("base", "")
    return bases


def write(classes, globals_, notes):
    out = [
        "# Script index",
        "",
        "Everything the engine gives the scripts and every global it calls. The build writes this page from the",
        "bindings (`build/default/docs/script_index.md`) and a test holds the copy in docs/ to it: after changing a",
        "`.pkg` file, copy the built page over this one. A note after a call is the `// ...` line above its",
        "declaration.",
        "",
        "How to read a call: `CCSprite:create(path: string) → CCSprite` is called on the class;",
        "`object:setPosition(...)` on an object of the class, or of a class derived from it (each class lists its",
        "bases, whose calls it has too). An argument shown `= value` may be left out. A number is a Lua number, text",
        "a Lua string (with its length: zero bytes cross), an object is of the named class or one derived from it,",
        "and nil is taken only where a call's note says so. A wrong argument, or an object whose engine object has",
        "gone, is a Lua error that `pcall` catches.",
        "",
        "## Entry points",
        "",
        "Global functions the scripts define and the engine calls. One that is missing logs an error each time it is",
        "due.",
        "",
        "| function | when |",
        "|---|---|",
    ]
    for name, arguments, meaning in ENTRY_POINTS:
        out.append("| `%s(%s)` | %s |" % (name, arguments, meaning))
    out += ["", "## Globals the engine sets", "", "| name | use | meaning |", "|---|---|---|"]
    for name, use, meaning in GLOBALS:
        out.append("| `%s` | `%s` | %s |" % (name, use, meaning))
    out += ["", "### Protocal", "", "| function | results | meaning |", "|---|---|---|"]
    for name, arguments, results, meaning in PROTOCAL:
        out.append("| `Protocal.%s(%s)` | %s | %s |" % (name, arguments, results or "none", meaning))
    out += ["", "## Tables the engine reads", "", "| table | what it holds |", "|---|---|"]
    for name, meaning in READ_TABLES:
        out.append("| `%s` | %s |" % (name, meaning))
    out += ["", "## Global functions and constants of the bindings", ""]
    write_functions(out, "", sorted(globals_["functions"], key=lambda f: f.name.lower()), notes)
    if globals_["constants"]:
        out += ["", "Constants: " + ", ".join("`%s`" % name for name in sorted(globals_["constants"])) + "."]
    out += ["", "## Classes", ""]
    names = sorted(classes, key=str.lower)
    out.append(" · ".join("[%s](#%s)" % (name, anchor(name)) for name in names))
    for name in names:
        entry = classes[name]
        out += ["", "### %s" % name, ""]
        bases = chain(classes, name)
        if bases:
            out.append("Bases: " + " → ".join(
                "[%s](#%s)" % (base, anchor(base)) if base in classes else base for base in bases) + ".")
        note = notes.get((name, None))
        if note:
            out.append(note)
        if bases or note:
            out.append("")
        write_functions(out, name, entry["functions"], notes)
        for variable, kind in entry["variables"]:
            out.append("- `object.%s`: %s (a field, read and written)" % (variable, kind))
        if entry["constants"]:
            out.append("- Constants: " + ", ".join("`%s.%s`" % (name, c) for c in entry["constants"]) + ".")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("parts", nargs="+")
    options = parser.parse_args()
    classes, globals_ = read_parts(options.parts)
    text = write(classes, globals_, read_notes(options.root))
    os.makedirs(os.path.dirname(options.out), exist_ok=True)
    with open(options.out, "w", encoding="utf-8") as file:
        file.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
