#include "quellix/script/script_engine.h"

#include <utility>

#include "foundation/object/object.h"

namespace quellix {
namespace {

myCCScriptEngineManager* g_sharedManager = nullptr;

void removeScriptObject(CCObject* object) {
    if (CCScriptEngineProtocol* engine = scriptEngine()) engine->removeScriptObjectByCCObject(object);
}

}  // namespace

myCCScriptEngineManager* myCCScriptEngineManager::sharedManager() {
    if (!g_sharedManager) g_sharedManager = new myCCScriptEngineManager;
    return g_sharedManager;
}

void myCCScriptEngineManager::purgeSharedManager() { delete std::exchange(g_sharedManager, nullptr); }

void myCCScriptEngineManager::setScriptEngine(std::unique_ptr<CCScriptEngineProtocol> engine) {
    removeScriptEngine();
    m_engine = std::move(engine);
    CCObject::setScriptObjectRemover(removeScriptObject);
}

CCScriptEngineProtocol* scriptEngine() { return g_sharedManager ? g_sharedManager->getScriptEngine() : nullptr; }

}  // namespace quellix
