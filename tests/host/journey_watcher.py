"""A second player beside the sample game: it signs in as "Watcher", walks a step, greets the game's player when it
appears, and writes what the game server tells it about that player to OUT, one line each: "appear NAME X Y",
"move NAME X Y" and "heard NAME TEXT". It ends once it has heard the player say something, or after a minute.

    /usr/bin/python3 journey_watcher.py SAMPLE_TOOLS SERVERS_OUT PLAYER OUT
"""

import json
import os
import socket
import struct
import sys
import time
import urllib.request

tools, servers_out, player, out = sys.argv[1:5]
sys.path.insert(0, tools)

import sample_servers as servers  # noqa: E402
from quellix_formats.game_cipher import decipher, encipher  # noqa: E402

NAME = "Watcher"


def send(connection, message_type, payload):
    """A message as the client frames it: the biased type word, then the ciphertext of the payload."""
    body = struct.pack("<I", message_type + servers.SEND_BIAS) + encipher(payload, servers.NET_KEY)
    connection.sendall(struct.pack("<I", len(body)) + body)


def receive(connection):
    """The type and payload of the next message from the server."""
    header = servers._read_exactly(connection, 4)
    if header is None:
        return None
    body = servers._read_exactly(connection, struct.unpack("<I", header)[0])
    plain = decipher(body[4:], servers.NET_KEY)
    (word,) = struct.unpack("<I", plain[:4])
    return word - servers.RECV_BIAS, plain[4:]


with open(os.path.join(servers_out, "ports.json")) as file:
    ports = json.load(file)
with urllib.request.urlopen("http://127.0.0.1:%d/login/ticket/watch.php" % ports["http"], timeout=10) as answer:
    ticket = json.load(answer)["ticket"]

connection = socket.create_connection(("127.0.0.1", ports["game"]), timeout=60)
send(connection, servers.MSG_HELLO,
     servers._field(ticket, servers.TICKET_WIDTH) + servers._field(NAME, servers.NAME_WIDTH))
send(connection, servers.MSG_WALK, struct.pack("<ii", 560, 560))
names = {}
seen = []
deadline = time.monotonic() + 60
while time.monotonic() < deadline:
    message = receive(connection)
    if message is None:
        break
    message_type, payload = message
    if message_type == servers.MSG_APPEAR:
        number, x, y = struct.unpack("<iii", payload[:12])
        names[number] = servers._text_field(payload, 12, servers.NAME_WIDTH)
        if names[number] == player:
            seen.append("appear %s %d %d" % (player, x, y))
            send(connection, servers.MSG_SAY, servers._field("Welcome, " + player, servers.LINE_WIDTH))
    elif message_type == servers.MSG_MOVE:
        number, x, y = struct.unpack("<iii", payload[:12])
        if names.get(number) == player:
            seen.append("move %s %d %d" % (player, x, y))
    elif message_type == servers.MSG_HEARD:
        speaker = servers._text_field(payload, 0, servers.NAME_WIDTH)
        seen.append("heard %s %s" % (speaker, servers._text_field(payload, servers.NAME_WIDTH, servers.LINE_WIDTH)))
        if speaker == player:
            break
with open(out, "w") as file:
    file.write("".join(line + "\n" for line in seen))
