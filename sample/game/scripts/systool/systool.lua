-- The game's small tools, loaded before main.
systool = {}

function systool.log(format, ...)
    loginfo(string.format(format, ...))
end

-- The language table's text for a key; the key itself when the table lacks it.
function systool.text(key)
    return CCLanguageManager:sharedInstance():getStringByKey(key) or key
end

return systool
