#pragma once

#include <string_view>

namespace quellix {

/// Whether `path`, once its "." and ".." parts are resolved, names something below the directory `root`.
/// Both '/' and '\' separate. Every path that a server had a hand in passes through here before it is opened.
bool staysInsideRoot(std::string_view root, std::string_view path);

}  // namespace quellix
