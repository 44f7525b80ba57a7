-- The sign-in window. It is a layout file, /assets/ui/signin.layout, whose texts are "#key:" keys of the language
-- file /assets/ui/lang/en.xml; so the language file loads first.
--
--     signin.show(function(name) ... end)   -- called with the typed name when Enter is tapped

local signin = {}

local kLanguage = "/assets/ui/lang/en.xml"
local kLayout = "/assets/ui/signin.layout"
local kDefaultName = "Wanderer"

function signin.show(onEnter)
    local scene = CCScene:create()
    local layer = CCLayer:create()
    scene:addChild(layer)
    -- A layer hands its controls only the touches inside its own rectangle, which starts at the origin: the
    -- window's centre. This one passes on touches anywhere.
    layer:setEventClipping(false)
    CCDirector:sharedDirector():replaceScene(scene)

    CCLanguageManager:loadLanguageFile(kLanguage, function(ok)
        if not ok then systool.log("sample: the texts did not load") end
        -- The holder is autoreleased, so the window keeps it until it closes.
        signin.holder = CCControlLayoutAuxiliary:LoadControlLayoutforfile(kLayout, function(holder)
            layer:addChild(holder:getRootCtrl())
            local name = tolua.cast(holder:getControl("name"), "CCEditBox")
            -- Only texts and titles take "#key:" keys; the rest comes from the table here.
            name:setPlaceHolder(systool.text("signin_name_hint"))
            name:setFont("Arial", 24)
            name:setFontColor(ccc3(20, 24, 32))
            local enter = tolua.cast(holder:getControl("enter"), "CCControlButton")
            enter:addTargetWithActionForControlEvents(function()
                local typed = name:getText()
                if typed == "" then typed = kDefaultName end
                systool.log("sample sign in as %s", typed)
                enter:setEnabled(false)
                onEnter(typed)
            end, CCControlEventTouchUpInside)
            systool.log("sample sign-in window shown")
        end)
        signin.holder:retain()
    end)
end

-- Lets the window go; the next scene replaces it on the screen.
function signin.close()
    if signin.holder then
        signin.holder:release()
        signin.holder = nil
    end
end

return signin
