-- A walking character with its name above it, outlined so that it reads on any ground.
--
--     local character = require("character")
--     local hero = character.create(layer, "Quellix", 0, 0)
--     character.setName(hero, "Quellix the Brave")

local character = {}

local kSprites = "/res/character/hero.csprite"
local kNameFont = "黑体"
local kNameSize = 18
local kNameColour = ccc3(255, 240, 200)
local kOutline = ccc3(40, 20, 0)

-- Returns the character's node; its sprite walks until the node leaves the scene.
function character.create(parent, name, x, y)
    local node = CCNode:create()
    node:setPosition(ccp(x, y))

    local body = CCSprite:create()
    body:setAnchorPoint(ccp(0.5, 0))
    node:addChild(body)
    body:runAction(CCResSpriteAnimate:create(kSprites, "walk", false))

    local label = CCLabelFTC:create(name, kNameFont, kNameSize)
    label:setFontFillColor(kNameColour)
    label:setPosition(ccp(0, 38))
    label:enableStroke(kOutline, 1, true)
    node:addChild(label, 1, 1)

    parent:addChild(node)
    return node
end

function character.setName(node, name)
    node:getChildByTag(1):setString(name)
end

return character
