-- A walking character with its name above it, outlined so that it reads on any ground.
--
--     local character = require("character")
--     local hero = character.create("Quellix", 200, 300)   -- a fourth argument picks another look, 1 to 4
--     scene:addToRenderGroup(hero, 40, 0, 0)
--     character.walk(hero, {300, 300, 300, 420})   -- way points x1, y1, x2, y2, ... in world units
--     -- and every frame:
--     character.update(hero, elapsed)

local character = {}

local kSprites = "/assets/media/character/hero.csprite"
local kNameFont = "黑体"
local kNameSize = 18
local kNameColour = ccc3(255, 240, 200)
local kOutline = ccc3(40, 20, 0)
-- World units a second.
local kSpeed = 220

-- The walking state of each character, by node.
local walks = setmetatable({}, { __mode = "k" })

-- Returns the character's node, standing at (x, y) in look 1, or in `look` (1 to 4) when given; its sprite walks
-- until the node leaves the scene.
function character.create(name, x, y, look)
    local node = CCNode:create()
    node:setPosition(ccp(x, y))

    local body = CCSprite:create()
    body:setAnchorPoint(ccp(0.5, 0))
    node:addChild(body)
    body:runAction(CCResSpriteAnimate:create(kSprites, "walk" .. (look or 1), false))

    local label = CCLabelFTC:create(name, kNameFont, kNameSize)
    label:setFontFillColor(kNameColour)
    label:setPosition(ccp(0, 44))
    label:enableStroke(kOutline, 1, true)
    node:addChild(label, 1, 1)
    return node
end

function character.setName(node, name)
    node:getChildByTag(1):setString(name)
end

-- Walks through the way points, a flat list x1, y1, x2, y2, ...; `onPoint(x, y)` hears of each one reached.
function character.walk(node, points, onPoint)
    walks[node] = { points = points, next = 1, onPoint = onPoint }
end

-- Keeps going in a direction (dx, dy of length 1) until told to stop with `character.stop`; `canStep(x, y)` may
-- refuse a step.
function character.steer(node, dx, dy, canStep)
    walks[node] = { dx = dx, dy = dy, canStep = canStep }
end

function character.stop(node)
    walks[node] = nil
end

function character.isWalking(node)
    return walks[node] ~= nil
end

-- Moves the character on by the seconds that have passed.
function character.update(node, elapsed)
    local walk = walks[node]
    if not walk then return end
    local x, y = node:getPositionX(), node:getPositionY()
    local step = kSpeed * elapsed
    if walk.dx then
        local nx, ny = x + walk.dx * step, y + walk.dy * step
        if not walk.canStep or walk.canStep(nx, ny) then node:setPosition(ccp(nx, ny)) end
        return
    end
    while step > 0 and walk.next < #walk.points do
        local tx, ty = walk.points[walk.next], walk.points[walk.next + 1]
        local dx, dy = tx - x, ty - y
        local distance = math.sqrt(dx * dx + dy * dy)
        if distance > step then
            x, y = x + dx / distance * step, y + dy / distance * step
            step = 0
        else
            x, y, step = tx, ty, step - distance
            walk.next = walk.next + 2
            if walk.onPoint then walk.onPoint(tx, ty) end
        end
    end
    node:setPosition(ccp(x, y))
    if walk.next >= #walk.points and walks[node] == walk then walks[node] = nil end
end

return character
