/*
 * Splits a path into steps and drives a concrete configuration through its virtual moves; reading,
 * writing and listing then act on where the walk ended.
 */
#include "foundation/data/config.h"

namespace quellix {

bool IConfig::get_item(std::string_view path, std::string* value) {
    clean();
    return find_item(path, true) && get(value);
}

bool IConfig::set_item(std::string_view path, const std::string& value) {
    clean();
    find_item(path, false);
    return set(value);
}

bool IConfig::list_item(std::string_view path, std::vector<std::string>* children,
                        std::vector<std::string>* attributes) {
    clean();
    return find_item(path, true) && list(children, attributes);
}

bool IConfig::find_item(std::string_view path, bool lookupOnly) {
    std::string name;
    // A zero word spends the collected name, either going up or stepping to that name.
    const auto step = [&](char word) {
        if (word == '/') return down();
        if (word == '@') return attribute();
        const bool stepped = name == ".." ? up() : value(name, lookupOnly);
        name.clear();
        return stepped;
    };
    for (size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (c == '/' || c == '@') {
            // A separator ends the name before it: "/a@b" runs down, value "a", attribute, value
            // "b", the last one after the loop.
            if (!name.empty() && !step('\0')) return false;
            if (!step(c)) return false;
        } else if (c == '\\' && i + 1 < path.size()) {
            name += path[++i];
        } else {
            name += c;
        }
    }
    return name.empty() || step('\0');
}

}  // namespace quellix
