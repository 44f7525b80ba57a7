#include "shell/lua/cookie_manager.h"

#include "foundation/object/shared_instance.h"
#include "shell/lua/lua_engine.h"

namespace quellix {

myCCookieManager* myCCookieManager::sharedCookieManager() {
    static SharedInstance<myCCookieManager> shared;
    return shared.get();
}

bool myCCookieManager::CreateCookie(const char* name, const char* directory) {
    return myCCLuaEngine::defaultEngine()->CreateCookie(name, directory) != 0;
}

void myCCookieManager::WriteSingleCookie(const char* name, const char* keyPath, const char* directory) {
    myCCLuaEngine::defaultEngine()->WriteCookie(name, keyPath, directory);
}

void myCCookieManager::WriteAllCookie(const char* directory) {
    myCCLuaEngine* engine = myCCLuaEngine::defaultEngine();
    if (directory) {
        engine->WriteAllCookie(directory);
    } else {
        engine->WriteAllCookie(engine->GetCookiePath().c_str());
    }
}

std::string myCCookieManager::GetCookiePath() { return myCCLuaEngine::defaultEngine()->GetCookiePath(); }

}  // namespace quellix
