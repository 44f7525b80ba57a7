-- The sample game, as one short journey: the sign-in window, then the field. There the character walks where the
-- field is tapped or where the stick points, the server moves the other characters about, and the chat box talks
-- to everyone through the server.
--
-- One file for each screen: signin.lua, field.lua and chat.lua; net.lua numbers the server's messages.

local net = require("net")
local signin = require("signin")
local field = require("field")
local chat = require("chat")

local game = {}
-- The sample's servers patch this line: the scripts that run tell which edition they are.
local edition = "as shipped"

function Start()
    systool.log("sample Start, scripts " .. edition)
    signin.show(function(name)
        game.name = name
        -- The platform's sign-in asks the login server for a ticket; `Update` sees it arrive.
        PlatformAdapter:OpenLogin(0, name)
    end)
    CCNetManager:sharedNetManager():Start()
end

function Update(now, elapsed)
    if game.name and LoginHelp and LoginHelp.ticket and not game.connecting then
        game.connecting = true
        net.connect()
    end
    CCNetManager:sharedNetManager():Update()
    field.update(elapsed)
end

function OnNetAsyncConnected(connected, connectId, connectionId)
    systool.log("sample connected %s", tostring(connected))
    if connected ~= true and connected ~= 1 then return end
    net.connected(connectionId)
    net.begin(net.HELLO)
    Protocal.WriteString(LoginHelp.ticket, net.TICKET_WIDTH)
    Protocal.WriteString(game.name, net.NAME_WIDTH)
    net.send()
    signin.close()
    field.show(game.name)
end

function OnNetRecv(messageType, connectionId)
    if messageType == net.HEARD then
        chat.receive()
    else
        field.receive(messageType)
    end
end

function OnNetDisconnect(connectionId)
    systool.log("sample disconnected")
    net.disconnected()
end

function Stop()
    systool.log("sample Stop")
    CCNetManager:sharedNetManager():Stop()
end

function Deactive() end
function BeforeActive() end
