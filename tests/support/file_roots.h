#pragma once

#include <string>

#include "quellix/platform/file_utils.h"

namespace quellix {

/// The file utilities' writable directory and package for one test; those before it come back at its end.
class FileRoots {
public:
    FileRoots(const std::string& writable, const std::string& apk)
        : m_writable(CCFileUtils::sharedFileUtils()->getWritablePath()), m_apk(CCFileUtils::getApkPath()) {
        set(writable, apk);
    }
    FileRoots(const FileRoots&) = delete;
    FileRoots& operator=(const FileRoots&) = delete;
    ~FileRoots() { set(m_writable, m_apk); }

private:
    static void set(const std::string& writable, const std::string& apk) {
        CCFileUtils* files = CCFileUtils::sharedFileUtils();
        files->setWritablePath(writable);
        CCFileUtils::setApkPath(apk);
        files->purgeCachedEntries();
    }

    std::string m_writable;
    std::string m_apk;
};

}  // namespace quellix
