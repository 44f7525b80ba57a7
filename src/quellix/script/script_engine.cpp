/*
 * Keeps the process's one script engine behind a shared manager and gives the rest of the code a
 * way to reach it that yields null when none is installed.
 */
#include "quellix/script/script_engine.h"

#include <utility>

#include "foundation/object/object.h"
#include "foundation/object/shared_instance.h"

namespace quellix {
namespace {

SharedInstance<myCCScriptEngineManager> g_sharedManager;

void removeScriptObject(CCObject* object) {
    if (CCScriptEngineProtocol* engine = scriptEngine()) engine->removeScriptObjectByCCObject(object);
}

}  // namespace

myCCScriptEngineManager* myCCScriptEngineManager::sharedManager() { return g_sharedManager.get(); }

void myCCScriptEngineManager::purgeSharedManager() { g_sharedManager.purge(); }

void myCCScriptEngineManager::setScriptEngine(std::unique_ptr<CCScriptEngineProtocol> engine) {
    // `reset()` nulls the pointer before it deletes, so `scriptEngine()` gives null while the old
    // engine dies.
    removeScriptEngine();
    m_engine = std::move(engine);
    CCObject::setScriptObjectRemover(removeScriptObject);
}

CCScriptEngineProtocol* scriptEngine() {
    const myCCScriptEngineManager* manager = g_sharedManager.existing();
    return manager ? manager->getScriptEngine() : nullptr;
}

}  // namespace quellix
