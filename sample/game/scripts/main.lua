-- The sample game: it signs in with a plain name, connects to the game server, greets it with the ticket and shows a
-- marker wherever the server moves it.

-- Message types, as the game server numbers them.
local MSG_HELLO = 101
local MSG_MOVE = 102
local TICKET_WIDTH = 64
local CONNECT_TIMEOUT_MS = 3000

local game = {}

local function mobileNumber(key, fallback)
    return MobileTable and tonumber(MobileTable[key]) or fallback
end

function Start()
    systool.log("sample Start")
    local director = CCDirector:sharedDirector()
    local size = director:getWinSize()
    local scene = CCScene:create()
    local layer = CCLayer:create()
    game.marker = CCDrawNode:create()
    game.marker:drawDot(ccp(0, 0), 48, ccc4f(0.95, 0.65, 0.15, 1))
    game.marker:drawDot(ccp(0, 0), 20, ccc4f(0.2, 0.35, 0.9, 1))
    game.marker:setPosition(0, 0)
    layer:addChild(game.marker)
    scene:addChild(layer)
    director:replaceScene(scene)
    systool.log("sample scene %dx%d", size.width, size.height)
    CCNetManager:sharedNetManager():Start()
end

function Update(now, elapsed)
    -- The sign-in waits for the first frame: the start-up's own login completes around `Start`.
    if not game.signingIn then
        game.signingIn = true
        PlatformAdapter:OpenLogin(0, "sample")
    end
    if LoginHelp and LoginHelp.ticket and not game.connecting then
        game.connecting = true
        local host = MobileTable and MobileTable.game_host or "127.0.0.1"
        systool.log("sample connect %s", host)
        CCNetManager:sharedNetManager():ConnectAsyn(host, mobileNumber("game_port", 0), CONNECT_TIMEOUT_MS)
    end
    CCNetManager:sharedNetManager():Update()
end

function OnNetAsyncConnected(connected, connectId, connectionId)
    systool.log("sample connected %s", tostring(connected))
    if connected ~= true and connected ~= 1 then return end
    game.connection = connectionId
    Protocal.WriteBegin(MSG_HELLO)
    Protocal.WriteString(LoginHelp.ticket, TICKET_WIDTH)
    Protocal.Send(connectionId)
end

function OnNetRecv(messageType, connectionId)
    if messageType == MSG_MOVE then
        local x, y = Protocal.ReadFmt("ii")
        game.marker:setPosition(x, y)
        game.moves = (game.moves or 0) + 1
        if game.moves == 1 then systool.log("sample moved to %d,%d", x, y) end
    end
end

function OnNetDisconnect(connectionId)
    systool.log("sample disconnected")
end

function Stop()
    systool.log("sample Stop")
    CCNetManager:sharedNetManager():Stop()
end

function Deactive() end
function BeforeActive() end
