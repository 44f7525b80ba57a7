#include "quellix/platform/file_utils.h"

namespace quellix {

CCFileUtils* CCFileUtils::sharedFileUtils() {
    static CCFileUtils utils;
    return &utils;
}

void CCFileUtils::setWritablePath(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    m_writablePath = std::move(path);
}

}  // namespace quellix
