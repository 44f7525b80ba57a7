#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quellix {

/// Settings addressed by paths such as "/settings/window@width": "/" enters the level below, a name steps to the
/// child of that name, ".." goes back up, and "@" turns the next name into an attribute's. A backslash takes the
/// character after it as part of a name.
class IConfig {
public:
    virtual ~IConfig() = default;

    /// False unless every step of the path exists.
    bool get_item(std::string_view path, std::string* value);
    /// Creates the elements that are missing on the way.
    bool set_item(std::string_view path, const std::string& value);
    bool list_item(std::string_view path, std::vector<std::string>* children, std::vector<std::string>* attributes);
    /// Walks the path from wherever the last walk ended; true when every step succeeded.
    bool find_item(std::string_view path, bool lookupOnly);

    // The steps of a walk, and what can be done where it ends.

    /// Back to the start, outside the document.
    virtual void clean() = 0;
    virtual bool up() = 0;
    virtual bool down() = 0;
    virtual bool attribute() = 0;
    virtual bool value(const std::string& name, bool lookupOnly) = 0;
    /// The names of the children and of the attributes of where the walk is, in order; either may be null.
    virtual bool list(std::vector<std::string>* children, std::vector<std::string>* attributes) = 0;
    virtual bool get(std::string* value) = 0;
    virtual bool set(const std::string& value) = 0;
};

}  // namespace quellix
