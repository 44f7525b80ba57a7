-- The game server's messages, as the sample's server numbers them, and their fields.
--
--     net.begin(net.WALK)
--     Protocal.WriteFmt("ii", x, y)
--     net.send()
--
-- Every message travels enciphered, both ways.

local net = {}

net.HELLO = 101   -- to the server: ticket (64 bytes), name (32 bytes)
net.MOVE = 102    -- from it: a character's id, and the point it walks to (x, y)
net.APPEAR = 103  -- from it: a character's id, where it stands (x, y), its name (32 bytes)
net.WALK = 104    -- to it: the point our character has reached (x, y)
net.SAY = 105     -- to it: a chat line (128 bytes)
net.HEARD = 106   -- from it: who spoke (32 bytes), the line (128 bytes)
net.LEAVE = 107   -- from it: the id of a character that has gone

net.TICKET_WIDTH = 64
net.NAME_WIDTH = 32
net.LINE_WIDTH = 128

local FIRST_ENCIPHERED = 100
local CONNECT_TIMEOUT_MS = 3000

local connection

function net.connect()
    local host = MobileTable and MobileTable.game_host or "127.0.0.1"
    local port = MobileTable and tonumber(MobileTable.game_port) or 0
    systool.log("sample connect %s", host)
    CCNetManager:sharedNetManager():ConnectAsyn(host, port, CONNECT_TIMEOUT_MS)
end

function net.connected(connectionId)
    connection = connectionId
    Protocal.EngineEncodeMsgBegin(FIRST_ENCIPHERED)
end

function net.isConnected()
    return connection ~= nil
end

function net.disconnected()
    connection = nil
end

-- A message is begun with its type, then written field by field with Protocal, then sent.
function net.begin(messageType)
    Protocal.WriteBegin(messageType)
end

function net.send()
    if connection then Protocal.Send(connection) end
end

return net
