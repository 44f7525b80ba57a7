#pragma once

#include <string>

#include "foundation/object/object.h"

namespace quellix {

/// The scripts' and the login module's way to the default engine's cookies (the script class `CCookieManager`).
/// A null directory means the cookie directory.
class myCCookieManager : public CCObject {
public:
    /// Created on first use and never released.
    static myCCookieManager* sharedCookieManager();

    /// Reads the cookie, or gives it an empty table; true.
    bool CreateCookie(const char* name, const char* directory);
    void WriteSingleCookie(const char* name, const char* keyPath, const char* directory);
    void WriteAllCookie(const char* directory);
    std::string GetCookiePath();
};

}  // namespace quellix
