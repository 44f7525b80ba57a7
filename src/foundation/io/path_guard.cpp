#include "foundation/io/path_guard.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/text/strings.h"

namespace quellix {
namespace {

/// The parts of the path. A ".." remains only at the front, where it has nothing to remove.
std::vector<std::string> resolve(std::string_view path, std::string_view separators) {
    std::vector<std::string> parts;
    for (std::string& part : myStrUtil::split(path, separators)) {
        if (part == ".." && !parts.empty() && parts.back() != "..") {
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
    }
    return parts;
}

bool isBelow(std::string_view root, std::string_view path, std::string_view separators) {
    const auto outer = resolve(root, separators), inner = resolve(path, separators);
    return inner.size() > outer.size() && std::equal(outer.begin(), outer.end(), inner.begin()) &&
           inner[outer.size()] != "..";
}

}  // namespace

bool staysInsideRoot(std::string_view root, std::string_view path) {
    if (path.find('\0') != path.npos || root.starts_with('/') != path.starts_with('/')) return false;
    // Our own path functions split at a backslash and the kernel does not; the path has to be safe either way.
    return isBelow(root, path, "/\\") && isBelow(root, path, "/");
}

}  // namespace quellix
