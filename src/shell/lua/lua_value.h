#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace quellix {

class CCObject;
class CCLuaValue;

using CCLuaValueDict = std::map<std::string, CCLuaValue>;
using CCLuaValueArray = std::vector<CCLuaValue>;

/// An engine object with the script type under which it is pushed.
struct CCLuaObjectValue {
    CCObject* object = nullptr;
    std::string typeName;
};

/// A native value that is handed to the scripts as a number, boolean, string or table.
class CCLuaValue {
public:
    using Kind = std::variant<int, float, bool, std::string, CCLuaValueDict, CCLuaValueArray, CCLuaObjectValue>;

    CCLuaValue(Kind value = 0) : m_value(std::move(value)) {}
    const Kind& value() const { return m_value; }

private:
    Kind m_value;
};

}  // namespace quellix
