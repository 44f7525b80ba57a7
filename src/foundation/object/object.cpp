/*
 * Counts references atomically and deletes the object with the last one. A dying object reaches
 * the autorelease pool or the scripts only if it has pending entries or a script id.
 */
#include "foundation/object/object.h"

#include "foundation/log/log.h"
#include "foundation/object/autorelease_pool.h"

namespace quellix {
namespace {

CCObject::ScriptObjectRemover g_scriptObjectRemover = nullptr;

void logDeadObject() { logFailedAssertion("m_uReference > 0", "reference count should greater than 0"); }

}  // namespace

void CCObject::setScriptObjectRemover(ScriptObjectRemover remover) { g_scriptObjectRemover = remover; }

void CCObject::retain() {
    if (m_uReference.fetch_add(1, std::memory_order_relaxed) == 0) logDeadObject();
}

void CCObject::release() {
    const uint32_t before = m_uReference.fetch_sub(1, std::memory_order_acq_rel);
    if (before == 0) logDeadObject();
    // Each caller tests the value its own subtraction returned, so just one sees 1 and deletes;
    // reading the count again could let two threads see 0.
    if (before == 1) delete this;
}

CCObject* CCObject::autorelease() {
    CCPoolManager::sharedPoolManager()->addObject(this);
    return this;
}

CCObject* CCObject::copyWithZone(CCZone*) {
    logFailedAssertion("0", "not implement");
    return nullptr;
}

CCObject* CCObject::clone(CCObject* target) {
    if (!target) logFailedAssertion("false", "clone is not implemented in CCObject");
    return target;
}

void CCObject::leavePoolAndScripts() {
    if (m_uAutoReleaseCount != 0) CCPoolManager::sharedPoolManager()->removeObject(this);
    // Called from the base destructor: the subclass parts are gone, and virtual calls reach
    // CCObject's own versions.
    if (m_nScriptId != 0 && g_scriptObjectRemover) g_scriptObjectRemover(this);
}

}  // namespace quellix
