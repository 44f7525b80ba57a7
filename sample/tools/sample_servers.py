"""The sample game's package and its servers, on free loopback ports.

    /usr/bin/python3 sample/tools/sample_servers.py --out build/sample [--no-servers]

Builds OUT/sample.apk, a zip whose assets/ holds the game's files one resource version behind the servers (its map,
interface, character, effects and model among them), then serves, until it is stopped: the mobile configuration, the
version lists, the update endpoint and its difference list, the changed files, the login ticket, the start-up report
and the error-log collector over HTTP, and a game server that speaks the framed, enciphered game protocol with biases
of its own. Once everything listens it prints "ready APK" on a line of its own. Every HTTP request is appended to
OUT/requests.log as "METHOD TARGET", and every greeting, move and chat line the game server receives to OUT/game.log
as "hello NAME", "walk NAME X Y" and "say NAME TEXT".

With --no-servers it only builds the package, against an address that nothing answers. With --faults drop or
--faults stall, the first answer for each of the update's files sends half its body and then closes the connection,
or holds it silent until the client gives up.
"""

import argparse
import hashlib
import importlib.util
import http.server
import json
import math
import os
import random
import socket
import socketserver
import struct
import sys
import tempfile
import threading
import time
import wave
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from quellix_formats.csprite import encode_csprite, write_csprite  # noqa: E402
from quellix_formats.difference_list import encode_difference_list  # noqa: E402
from quellix_formats.game_cipher import decipher, encipher  # noqa: E402
from quellix_formats.pack_database import write_pack_database  # noqa: E402
from quellix_formats.script_pack import encode_script_pack  # noqa: E402
from quellix_formats.version_list import encode_version_list  # noqa: E402

SAMPLE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GAME = os.path.join(SAMPLE, "game")

# The resource version that the package ships, and the one the servers publish.
SHIPPED_VERSION = 1
SERVED_VERSION = 2
# The files that the first run patches, before and after: a text of the interface, and the script pack, whose
# main script tells its edition.
PATCHED_FILE = "/assets/ui/notice.txt"
SHIPPED_NOTICE = b"The sample, as it shipped.\n"
SERVED_NOTICE = b"The sample, patched by its first run.\n"
PATCHED_SCRIPTS = "/scriptspak/game.ulua"
SHIPPED_EDITION = '"as shipped"'
SERVED_EDITION = '"patched by the first run"'

# The game protocol of the sample server: the biases that the configuration gives the client, and the messages.
SEND_BIAS = 7
RECV_BIAS = 11
# The key of enciphered messages, as the sample's configuration gives it to the client (`net_key`).
NET_KEY = "sample net key"
MSG_HELLO = 101
MSG_MOVE = 102
MSG_APPEAR = 103
MSG_WALK = 104
MSG_SAY = 105
MSG_HEARD = 106
MSG_LEAVE = 107
TICKET_WIDTH = 64
NAME_WIDTH = 32
LINE_WIDTH = 128
# Where a player first stands, and the characters that the server walks about the field itself: each in turn, every
# WANDER_PERIOD seconds, to a point at most WANDER_REACH from where it first stood, picked by a seeded random.
START = (400, 640)
WANDERERS = [("Mira", 700, 900), ("Tobin", 1150, 520), ("Ysolde", 300, 1000)]
WANDER_PERIOD = 0.8
WANDER_REACH = 140
WANDER_SEED = 7


def _templated(path, server, game_port):
    with open(path, "rb") as file:
        text = file.read().decode("utf-8")
    return text.replace("@SERVER@", server).replace("@GAME_PORT@", str(game_port)).encode("utf-8")


def _loading_music():
    """A quiet tone of one second, drawn here."""
    with tempfile.TemporaryFile() as raw:
        with wave.open(raw, "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(22050)
            out.writeframes(b"".join(struct.pack("<h", int(1200 * math.sin(2 * math.pi * 330 * i / 22050)))
                                     for i in range(22050)))
        raw.seek(0)
        return raw.read()


def _scripts(edition=SHIPPED_EDITION):
    files = []
    root = os.path.join(GAME, "scripts")
    for directory, _, names in sorted(os.walk(root)):
        for name in sorted(names):
            path = os.path.join(directory, name)
            with open(path, encoding="utf-8") as file:
                files.append({"path": "scripts/" + os.path.relpath(path, root).replace(os.sep, "/"),
                              "content": file.read().replace(SHIPPED_EDITION, edition)})
    with open(os.path.join(SAMPLE, "character", "character.lua"), encoding="utf-8") as file:
        files.append({"path": "scripts/character.lua", "content": file.read()})
    return files


def _pictures():
    """The native screens' csprite pictures, written from their descriptions in game/res; the film's skip button is
    drawn by the interface's writer."""
    files = []
    root = os.path.join(GAME, "res")
    for directory, _, names in sorted(os.walk(root)):
        for name in sorted(n for n in names if n.endswith(".csprite.json")):
            path = os.path.join(directory, name)
            with open(path, encoding="utf-8") as file:
                files.append({"path": "/res/" + os.path.relpath(path, root)[:-len(".json")].replace(os.sep, "/"),
                              "version": SHIPPED_VERSION, "content": encode_csprite(json.load(file))})
    return files


def _run_writer(script, out):
    """Runs the `main(out)` of one of the sample's writers."""
    spec = importlib.util.spec_from_file_location(os.path.basename(script)[:-3], script)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    module.main(out)


def _read(path):
    with open(path, "rb") as file:
        return file.read()


def _game_files():
    """The map, the interface, the character, the effects and the model, by the path the game reads them from."""
    files = {}
    with tempfile.TemporaryDirectory() as out:
        _run_writer(os.path.join(SAMPLE, "maps", "field.py"), out)
        _run_writer(os.path.join(SAMPLE, "ui", "interface.py"), out)
        _run_writer(os.path.join(SAMPLE, "character", "figures.py"), out)
        for directory, _, names in os.walk(out):
            for name in names:
                path = os.path.join(directory, name)
                files["/" + os.path.relpath(path, out).replace(os.sep, "/")] = _read(path)
    # The effects' scripts, meshes and pictures share one folder; script/ holds the loading screen's, whose
    # pictures are under texture/. The client reads every XML file deflated.
    effects = os.path.join(SAMPLE, "effects")
    for directory, _, names in sorted(os.walk(effects)):
        for name in sorted(names):
            path = os.path.join(directory, name)
            files["/res/effect/" + os.path.relpath(path, effects).replace(os.sep, "/")] = zlib.compress(_read(path))
    for name in ("hero.mesh", "hero.skeleton", "hero.csprite"):
        files["/res/effect/" + name] = _read(os.path.join(SAMPLE, "models", name))
    with tempfile.TemporaryDirectory() as out:
        # Round sparks; the trail is a ribbon's texture.
        for name, colour, shape in (("spark", [255, 210, 90], "disc"), ("trail", [120, 200, 255], None)):
            image = {"width": 16, "height": 16, "colour": colour}
            if shape:
                image["shape"] = shape
            write_csprite(os.path.join(out, name), {"images": [image],
                                                    "animations": [{"name": "default", "frames": [
                                                        {"size": [16, 16], "image": 0}]}]})
            files["/res/effect/%s.csprite" % name] = _read(os.path.join(out, name))
            files["/res/effect/texture/%s.csprite" % name] = files["/res/effect/%s.csprite" % name]
    return files


def _pack(files, prefixes):
    """The entries of the files whose paths start with one of the prefixes."""
    return [{"path": path, "version": SHIPPED_VERSION, "content": content} for path, content in sorted(files.items())
            if path.startswith(prefixes)]


def _database(entries, kind):
    with tempfile.TemporaryDirectory() as directory:
        path = os.path.join(directory, "pack.data")
        write_pack_database(path, entries, kind)
        with open(path, "rb") as file:
            return file.read()


def build_package(out, server, game_port):
    """Writes OUT/sample.apk for the servers at `server` and returns its path."""
    game_files = _game_files()
    assets = {
        "platform/platform.lua": _templated(os.path.join(GAME, "platform/platform.lua"), server, game_port),
        "platform/mobile_config.lua": _templated(os.path.join(GAME, "platform/mobile_config.lua"), server, game_port),
        "scriptspak/game.ulua": encode_script_pack(_scripts()),
        "res/loading_music.xx": _loading_music(),
        "res/audio/readme.txt": b"The sample plays no sound but its loading music.\n",
        "version/remote/version.wvf": encode_version_list([
            {"path": "/version/remote/version.wvf", "version": SHIPPED_VERSION},
            {"path": "/version/remote/ui.wvf", "version": SHIPPED_VERSION},
            {"path": "/version/remote/ulua.wvf", "version": SHIPPED_VERSION}]),
        "version/remote/ui.wvf": encode_version_list([{"path": PATCHED_FILE, "version": SHIPPED_VERSION}]),
        "version/remote/ulua.wvf": encode_version_list([{"path": PATCHED_SCRIPTS, "version": SHIPPED_VERSION}]),
        # The script pack's versions are not shipped: the first patch writes them.
        "pack/databrief/version.data": _database([
            {"path": "/version/remote/version.wvf", "version": SHIPPED_VERSION},
            {"path": "/version/remote/ui.wvf", "version": SHIPPED_VERSION},
            {"path": "/version/remote/ulua.wvf", "version": SHIPPED_VERSION}], "raw"),
        "pack/datadetail/ui.data": _database(
            [{"path": PATCHED_FILE, "version": SHIPPED_VERSION, "content": SHIPPED_NOTICE}] +
            _pack(game_files, ("/assets/ui/",)), "sqlite"),
        "pack/datadetail/main.data": _database(_pack(game_files, ("/map/", "/assets/media/")), "sqlite"),
        "pack/datadetail/res.data": _database(_pictures() + _pack(game_files, ("/res/effect/", "/res/film/")),
                                              "sqlite"),
    }
    for name in ("engineconfig.lua", "device.lua", "cn.lua"):
        with open(os.path.join(GAME, "scriptspak", name), "rb") as file:
            assets["scriptspak/" + name] = file.read()
    os.makedirs(out, exist_ok=True)
    apk = os.path.join(out, "sample.apk")
    with zipfile.ZipFile(apk + ".part", "w", zipfile.ZIP_DEFLATED) as package:
        for name in sorted(assets):
            package.writestr("assets/" + name, assets[name])
    os.replace(apk + ".part", apk)
    return apk


def served_files(server, game_port):
    """What the HTTP server answers, by path."""
    md5 = hashlib.md5(SERVED_NOTICE).hexdigest().upper()
    scripts = encode_script_pack(_scripts(SERVED_EDITION))
    difference = "%d_%d" % (SERVED_VERSION, SHIPPED_VERSION)
    return {
        "/cgi/mobile_config.php": _templated(os.path.join(GAME, "platform/mobile_config.lua"), server, game_port),
        "/cgi/diff.php": json.dumps({"code": 0, "msg": difference + ".zip"}).encode(),
        "/zip/version/remote/version.wvf": encode_version_list([
            {"path": "/version/remote/version.wvf", "version": SERVED_VERSION},
            {"path": "/version/remote/ui.wvf", "version": SERVED_VERSION},
            {"path": "/version/remote/ulua.wvf", "version": SERVED_VERSION}]),
        "/cdn/version/remote/ui.wvf": encode_version_list([{"path": PATCHED_FILE, "version": SERVED_VERSION}]),
        "/cdn/version/remote/ulua.wvf": encode_version_list([{"path": PATCHED_SCRIPTS, "version": SERVED_VERSION}]),
        "/zip/version/remote/%s_v2.zip" % difference: encode_difference_list(
            [{"path": PATCHED_FILE, "size": len(SERVED_NOTICE), "priority": 1, "source": md5},
             {"path": PATCHED_SCRIPTS, "size": len(scripts), "priority": 2,
              "source": hashlib.md5(scripts).hexdigest().upper()}], layout=2),
        "/cdn" + PATCHED_FILE: SERVED_NOTICE,
        "/cdn" + PATCHED_SCRIPTS: scripts,
    }


class _Http(http.server.ThreadingHTTPServer):
    daemon_threads = True


def _bound(make, port):
    """The server on `port` when that is free again, else on any free port."""
    if port:
        try:
            return make(port)
        except OSError:
            pass
    return make(0)


def serve_http(out, game_port, tickets, port=0, faults=None):
    """Starts the HTTP server, on `port` when it is free; returns it and its address."""
    files = {}
    faulted = set()
    faults_lock = threading.Lock()
    log = open(os.path.join(out, "requests.log"), "a", buffering=1)

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *arguments):
            pass

        def _answer(self, body, status=200):
            self.send_response(status)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def _fail(self, body, fault):
            """The header and half the body; then the connection drops, or stays silent until the client closes."""
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[:len(body) // 2])
            self.wfile.flush()
            if fault == "stall":
                while self.rfile.read(1):
                    pass
            self.close_connection = True

        def _handle(self):
            log.write("%s %s\n" % (self.command, self.path))
            length = int(self.headers.get("Content-Length") or 0)
            if length:
                self.rfile.read(length)
            path = self.path.split("?", 1)[0]
            while "//" in path:
                path = path.replace("//", "/")
            if path.startswith("/login/ticket/"):
                ticket = "T%08X" % (len(tickets) + 1)
                tickets.add(ticket)
                body = {"status": 1, "plat_user_name": "sample", "ticket": ticket, "time": str(int(time.time())),
                        "default_server": "127.0.0.1:%d" % game_port}
                return self._answer(json.dumps(body).encode())
            if path.startswith("/stat/") or path.startswith("/log/"):
                return self._answer(b"ok")
            if path in files:
                with faults_lock:
                    fault = faults if path.startswith(("/cdn/", "/zip/")) and path not in faulted else None
                    faulted.add(path)
                if fault:
                    return self._fail(files[path], fault)
                return self._answer(files[path])
            return self._answer(b"", 404)

        do_GET = _handle
        do_POST = _handle

    server = _bound(lambda number: _Http(("127.0.0.1", number), Handler), port)
    address = "http://127.0.0.1:%d" % server.server_address[1]
    files.update(served_files(address, game_port))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, address


def _frame(message_type, payload):
    """An enciphered message: the biased type word, then the ciphertext of that word and the payload."""
    word = struct.pack("<I", (message_type + RECV_BIAS) & 0xFFFFFFFF)
    body = word + encipher(word + payload, NET_KEY)
    return struct.pack("<I", len(body)) + body


def _read_exactly(connection, count):
    data = b""
    while len(data) < count:
        chunk = connection.recv(count - len(data))
        if not chunk:
            return None
        data += chunk
    return data


class _GameServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def _text_field(payload, offset, width):
    return payload[offset:offset + width].split(b"\0", 1)[0].decode("utf-8", "replace")


def _field(text, width):
    """A text in a field of `width` bytes, cut short enough to end in a zero byte."""
    encoded = text.encode("utf-8")[:width - 1]
    while encoded:
        try:
            encoded.decode("utf-8")
            break
        except UnicodeDecodeError:
            encoded = encoded[:-1]
    return encoded.ljust(width, b"\0")


class _World:
    """The field as the server keeps it: the players, the wanderers it moves itself, and what everyone is told."""

    def __init__(self, out):
        self.lock = threading.Lock()
        self.players = {}
        self.wanderers = {number: [name, x, y] for number, (name, x, y) in enumerate(WANDERERS, 1)}
        self.next_id = len(WANDERERS) + 1
        self.random = random.Random(WANDER_SEED)
        self.log = open(os.path.join(out, "game.log"), "a", buffering=1)

    def _send(self, player, message_type, payload):
        try:
            with player["lock"]:
                player["socket"].sendall(_frame(message_type, payload))
        except OSError:
            pass

    def _tell(self, message_type, payload, but=None):
        with self.lock:
            players = [player for player in self.players.values() if player is not but]
        for player in players:
            self._send(player, message_type, payload)

    @staticmethod
    def _appear(number, name, x, y):
        return struct.pack("<iii", number, x, y) + _field(name, NAME_WIDTH)

    def join(self, connection, name):
        player = {"socket": connection, "lock": threading.Lock(), "name": name, "x": START[0], "y": START[1]}
        with self.lock:
            player["id"] = self.next_id
            self.next_id += 1
            everyone = [(number, *standing) for number, standing in self.wanderers.items()]
            everyone += [(other["id"], other["name"], other["x"], other["y"]) for other in self.players.values()]
            self.players[player["id"]] = player
        self.log.write("hello %s\n" % name)
        for number, other, x, y in everyone:
            self._send(player, MSG_APPEAR, self._appear(number, other, x, y))
        self._tell(MSG_APPEAR, self._appear(player["id"], name, player["x"], player["y"]), but=player)
        return player

    def walk(self, player, x, y):
        player["x"], player["y"] = x, y
        self.log.write("walk %s %d %d\n" % (player["name"], x, y))
        self._tell(MSG_MOVE, struct.pack("<iii", player["id"], x, y), but=player)

    def say(self, player, text):
        self.log.write("say %s %s\n" % (player["name"], text))
        self._tell(MSG_HEARD, _field(player["name"], NAME_WIDTH) + _field(text, LINE_WIDTH))

    def leave(self, player):
        with self.lock:
            self.players.pop(player["id"], None)
        self._tell(MSG_LEAVE, struct.pack("<i", player["id"]))

    def wander(self):
        """Each wanderer in turn walks to a point near where it first stood."""
        while True:
            for number, (name, home_x, home_y) in enumerate(WANDERERS, 1):
                time.sleep(WANDER_PERIOD)
                x = home_x + self.random.randint(-WANDER_REACH, WANDER_REACH)
                y = home_y + self.random.randint(-WANDER_REACH, WANDER_REACH)
                with self.lock:
                    self.wanderers[number][1:] = [x, y]
                self._tell(MSG_MOVE, struct.pack("<iii", number, x, y))


def _read_message(connection):
    """The type and the deciphered payload of the next message; None once the client has gone or sent nonsense."""
    header = _read_exactly(connection, 4)
    if header is None:
        return None
    (length,) = struct.unpack("<I", header)
    body = _read_exactly(connection, length) if 4 <= length <= 1 << 20 else None
    if body is None:
        return None
    (word,) = struct.unpack("<I", body[:4])
    payload = decipher(body[4:], NET_KEY)
    if payload is None:
        return None
    return (word - SEND_BIAS) & 0xFFFFFFFF, payload


def serve_game(tickets, out, port=0):
    """Starts the game server on a free port: it waits for a greeting with a ticket it issued and the player's name,
    then keeps the player in the field with the others: it shows them all, moves its wanderers, passes the player's
    moves on to the other players and everyone's chat lines to everyone."""
    world = _World(out)

    class Handler(socketserver.BaseRequestHandler):
        def handle(self):
            hello = _read_message(self.request)
            if hello is None or hello[0] != MSG_HELLO:
                return
            ticket = _text_field(hello[1], 0, TICKET_WIDTH)
            if ticket not in tickets:
                return
            player = world.join(self.request, _text_field(hello[1], TICKET_WIDTH, NAME_WIDTH))
            try:
                while True:
                    message = _read_message(self.request)
                    if message is None:
                        return
                    message_type, payload = message
                    if message_type == MSG_WALK and len(payload) >= 8:
                        world.walk(player, *struct.unpack("<ii", payload[:8]))
                    elif message_type == MSG_SAY:
                        world.say(player, _text_field(payload, 0, LINE_WIDTH))
            finally:
                world.leave(player)

    server = _bound(lambda number: _GameServer(("127.0.0.1", number), Handler), port)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    threading.Thread(target=world.wander, daemon=True).start()
    return server


def main(arguments):
    parser = argparse.ArgumentParser(prog="sample_servers")
    parser.add_argument("--out", required=True, help="where the package and the request log go")
    parser.add_argument("--no-servers", action="store_true", help="only build the package")
    parser.add_argument("--faults", choices=["drop", "stall"], help="cut the first answer for each update file")
    options = parser.parse_args(arguments)
    os.makedirs(options.out, exist_ok=True)
    if options.no_servers:
        # A port that was free a moment ago: nothing answers there.
        probe = socket.socket()
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
        probe.close()
        print("ready " + build_package(options.out, "http://127.0.0.1:%d" % port, port), flush=True)
        return
    # The game's data keeps the addresses of its first run, so the servers come back where they were when they can.
    ports_file = os.path.join(options.out, "ports.json")
    try:
        with open(ports_file) as file:
            earlier = json.load(file)
    except (OSError, ValueError):
        earlier = {}
    tickets = set()
    game = serve_game(tickets, options.out, earlier.get("game", 0))
    http_server, address = serve_http(options.out, game.server_address[1], tickets, earlier.get("http", 0),
                                      options.faults)
    ports = {"http": http_server.server_address[1], "game": game.server_address[1]}
    if earlier and ports != earlier:
        print("sample_servers: the ports changed; the game's data of earlier runs names the old ones", file=sys.stderr)
    with open(ports_file, "w") as file:
        json.dump(ports, file)
    print("ready " + build_package(options.out, address, game.server_address[1]), flush=True)
    try:
        while True:
            time.sleep(3600)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main(sys.argv[1:])
