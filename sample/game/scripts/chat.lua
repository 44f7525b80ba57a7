-- The chat box: the last lines said on the field, as rich text, above a line to type into. A typed line goes to the
-- server, which sends it to everyone, us included; so a line shows once the server has it.
--
-- Each line starts with a badge image and the speaker's name as a link; tapping the name starts a reply to them.

local net = require("net")

local chat = {}

local kPictures = "/assets/ui/sample.csprite"
local kWidth, kHeight = 440, 180
local kMargin = 12
local kListHeight = kHeight - 64
local kFontSize = 18

local lines, list, input, box

-- Another player's text is shown as it was typed: its angle brackets would open markup and its quotes would end
-- an attribute, so they become full-width ones.
local function plain(text)
    return (text:gsub("<", "＜"):gsub(">", "＞"):gsub("'", "＇"))
end

local function show()
    list:setString(table.concat(lines, "<br>"))
end

local function say(text)
    if text == "" then return end
    systool.log("sample say %s", text)
    net.begin(net.SAY)
    Protocal.WriteString(text, net.LINE_WIDTH)
    net.send()
end

-- Builds the box at the bottom left of the window, in `layer`, whose origin is the window's centre.
function chat.create(layer, size)
    lines = { "<font color='#A0A8B8'>" .. systool.text("chat_welcome") .. "</font>" }
    local left, bottom = -size.width / 2 + kMargin, -size.height / 2 + kMargin
    box = CCRect(left, bottom, kWidth, kHeight)

    local ground = CCScale9SpriteUI:createWithResCSpriteLoader(kPictures, "chat")
    ground:setAnchorPoint(ccp(0, 0))
    ground:setPreferredSize(CCSize(kWidth, kHeight))
    ground:setPosition(ccp(left, bottom))
    layer:addChild(ground)

    list = CCControlRichLabel:create(CCSize(kWidth - 2 * kMargin, kListHeight), "")
    list:setDefaultFontSize(kFontSize)
    list:setAnchorPoint(ccp(0, 0))
    list:setPosition(ccp(left + kMargin, bottom + 56))
    list:addLinkTouchEventHandler(function(name)
        systool.log("sample reply to %s", name)
        input:setText("@" .. name .. " ")
    end)
    layer:addChild(list)
    show()

    local field = CCScale9SpriteUI:createWithResCSpriteLoader(kPictures, "field")
    input = CCEditBox:create(CCSize(kWidth - 2 * kMargin, 40), field)
    input:setAnchorPoint(ccp(0, 0))
    input:setPosition(ccp(left + kMargin, bottom + kMargin))
    input:setFont("Arial", 20)
    input:setFontColor(ccc3(20, 24, 32))
    input:setPlaceHolder(systool.text("chat_say"))
    input:setMaxLength(net.LINE_WIDTH - 1)
    input:registerEditBoxScriptHandler(function(event)
        if event == eEditBoxReturn or event == eEditBoxEditingDidEnd then
            say(input:getText())
            input:setText("")
        end
    end)
    layer:addChild(input)
end

-- Keeps the newest lines that fit: the label lays its text out as it draws, so a line that made it too tall goes
-- on the next frame.
function chat.update()
    if list and #lines > 1 and list:getRenderSize().height > kListHeight then
        table.remove(lines, 1)
        show()
    end
end

-- Whether a point of the interface, whose origin is the window's centre, falls on the chat box.
function chat.covers(point)
    return box ~= nil and box:containsPoint(point)
end

-- A line the server sent (net.HEARD): who said it and what.
function chat.receive()
    local speaker = Protocal.ReadString(net.NAME_WIDTH)
    local text = Protocal.ReadString(net.LINE_WIDTH)
    local name = plain(speaker)
    lines[#lines + 1] = string.format("<img name='%s' image='badge' width='%d' height='%d'/> "
        .. "<a href='%s'><font color='#FFD070'>%s</font></a>: %s", kPictures, kFontSize, kFontSize, name, name,
        plain(text))
    show()
    systool.log("sample heard %s: %s", speaker, text)
end

return chat
