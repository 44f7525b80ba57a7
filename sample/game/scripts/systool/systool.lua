-- The game's small tools, loaded before main.
systool = {}

function systool.log(format, ...)
    loginfo(string.format(format, ...))
end

return systool
