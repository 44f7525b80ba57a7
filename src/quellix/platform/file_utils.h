#pragma once

#include <string>

namespace quellix {

/// Where the game may write: the app's files directory on a device, `--data` on the desktop.
class CCFileUtils {
public:
    static CCFileUtils* sharedFileUtils();

    /// Ends with '/' (one is added when missing); empty until the host sets it.
    const std::string& getWritablePath() const { return m_writablePath; }
    void setWritablePath(std::string path);

private:
    std::string m_writablePath;
};

}  // namespace quellix
