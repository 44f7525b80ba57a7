-- The field: a map several screens wide (blended ground, rocks, a river with a ford, a camp fire), our character,
-- the characters the server moves, a fountain of sparks and three waving figures, the stick and the chat box.
--
-- A tap walks our character along the way that the map's FindWay gives; the stick walks it too; the camera follows.
-- Each way point it reaches goes to the server, which shows it to the other players.

local character = require("character")
local chat = require("chat")
local net = require("net")

local field = {}

local kMap = "/map/field.map"
local kZone = 32             -- world units in a zone cell: FindWay counts in zone cells
local kStart = { x = 400, y = 640 }
-- The scene's render groups: characters, rocks and effects stand in one, sorted by depth; the interface has a
-- camera of its own that never moves.
local kStandingGroup = 40
local kInterfaceGroup = 100
local kPictures = "/assets/ui/sample.csprite"
-- The stick: how far its thumb travels, and the square in the window's bottom right corner where it can be used.
local kStickRadius = 64
local kStickArea = 260

local scene, map, hero, stick, others, size
local steering = false

local function cellOf(x, y)
    return ccp(math.floor(x / kZone), math.floor(y / kZone))
end

-- The way from where a character stands to a world point, in world units: the centre of each zone cell.
local function wayTo(node, x, y)
    local cells = map:FindWay(cellOf(node:getPositionX(), node:getPositionY()), cellOf(x, y), 0, false)
    local points = {}
    for i = 1, #cells do points[i] = cells[i] * kZone + kZone / 2 end
    return points
end

local function tellServer(x, y)
    net.begin(net.WALK)
    Protocal.WriteFmt("ii", x, y)
    net.send()
end

local function walkHero(x, y)
    local points = wayTo(hero, x, y)
    if #points == 0 then return end
    systool.log("sample walk to %d,%d by %d way points", points[#points - 1], points[#points], #points / 2)
    character.walk(hero, points, tellServer)
end

-- The camera centres our character, but never shows past the map's edges.
local function follow()
    local halfWidth, halfHeight = size.width / 2, size.height / 2
    local width, height = map:GetSceneWidth(), map:GetSceneHeight()
    local x = math.max(halfWidth, math.min(width - halfWidth, hero:getPositionX()))
    local y = math.max(halfHeight, math.min(height - halfHeight, hero:getPositionY()))
    if width == 0 then x, y = hero:getPositionX(), hero:getPositionY() end
    scene:getCamera():setOffset(ccp(x, y))
    map:SetMainRolePos(hero:getPositionX(), hero:getPositionY())
end

local function onTouches(event, points)
    -- A tap is a touch that ends. The stick takes its own touches first; those on the chat box are the box's.
    if event ~= CCTOUCHENDED or chat.covers(scene:screenToUIWorld(points[1], points[2])) then return end
    local world = scene:screenToWorld(points[1], points[2])
    walkHero(world.x, world.y)
end

local function addInterface()
    -- The layer takes touches anywhere, not only in its own rectangle, which starts at the window's centre.
    local layer = CCLayer:create()
    layer:setEventClipping(false)
    layer:registerScriptTouchHandler(onTouches, true, 0, false)
    layer:setTouchEnabled(true)
    scene:addToRenderGroup(layer, kInterfaceGroup, 0, 0)

    -- The interface's origin is the window's centre. The stick shows up where a finger lands in the bottom right
    -- corner and goes after it lifts; a faint disc marks the place. Touches elsewhere are taps on the field.
    local corner = CCRect(size.width / 2 - kStickArea, -size.height / 2, kStickArea, kStickArea)
    local mark = CCDrawNode:create()
    mark:drawDot(ccp(corner:getMidX(), corner:getMidY()), kStickRadius, ccc4f(0.25, 0.3, 0.4, 0.35))
    layer:addChild(mark)
    stick = CCJoystick:Create(ccp(0, 0), kStickRadius, kPictures, "stick_base", "stick_thumb")
    stick:setTrackBoundbox(corner)
    layer:addChild(stick)
    chat.create(layer, size)
end

local function addEffects()
    local effects = CCParticleDataManager:SharedParticleDataMgr()
    effects:SetScriptRootPath("/res/effect")
    effects:SetTextureRootPath("/res/effect")
    effects:SetMeshRootPath("/res/effect")
    local comets = CCMyParticleSystem:Create("comet_trails", scene)
    comets:setPosition(250, 900, 0)
    comets:SetRenderGroupID(kStandingGroup)
    -- Three skinned figures that wave: the effect's particles are models.
    local figures = CCMyParticleSystem:Create("model_effect", scene)
    figures:setPosition(640, 820, 0)
    figures:SetRenderGroupID(kStandingGroup)
end

function field.show(name)
    size = CCDirector:sharedDirector():getWinSize()
    scene = CCGameScene:create()
    others = {}
    CCWaterEffectManager:SharedWaterEffectMgr():InitWaterPath("/map/water", "/map/water/mask.csprite", 256, 256)
    map = CCMapInstance:create(scene, CCDirector:sharedDirector():getScheduler())
    -- Called once the file is read, (a spare,) once every file the map names is here, and as those download.
    map:AsyncLoadTerrianFile(kMap, function() systool.log("sample map read") end, function() end,
        function(ok) systool.log("sample map ready %s", tostring(ok)) end, function() end)
    hero = character.create(name, kStart.x, kStart.y)
    scene:addToRenderGroup(hero, kStandingGroup, 0, 0)
    addEffects()
    addInterface()
    CCDirector:sharedDirector():replaceScene(scene)
    follow()
end

-- The server's messages about the other characters.
function field.receive(messageType)
    if messageType == net.APPEAR then
        local id, x, y = Protocal.ReadFmt("iii")
        local name = Protocal.ReadString(net.NAME_WIDTH)
        if others[id] then others[id]:removeFromParentAndCleanup(true) end
        -- Our character has look 1; the others take looks 2 to 4 by their number.
        others[id] = character.create(name, x, y, (id - 1) % 3 + 2)
        scene:addToRenderGroup(others[id], kStandingGroup, 0, 0)
    elseif messageType == net.MOVE then
        local id, x, y = Protocal.ReadFmt("iii")
        if others[id] then character.walk(others[id], wayTo(others[id], x, y)) end
    elseif messageType == net.LEAVE then
        local id = Protocal.ReadFmt("i")
        if others[id] then others[id]:removeFromParentAndCleanup(true) end
        others[id] = nil
    end
end

local function steer()
    if stick:getVelocity() > kStickRadius / 4 then
        local direction = stick:getDirection()
        character.steer(hero, direction.x, direction.y, function(x, y)
            return not map:IsBlock(cellOf(x, y))
        end)
        steering = true
    elseif steering then
        steering = false
        character.stop(hero)
        tellServer(math.floor(hero:getPositionX()), math.floor(hero:getPositionY()))
    end
end

function field.update(elapsed)
    if not stick then return end
    steer()
    character.update(hero, elapsed)
    for _, other in pairs(others) do character.update(other, elapsed) end
    follow()
    chat.update()
end

return field
