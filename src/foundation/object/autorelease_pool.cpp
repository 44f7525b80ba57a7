/*
 * Keeps the pending references of all pools in one list, with each pool's start as an index into
 * it. Draining runs from the newest entry back, and each object counts its own entries, so a dying
 * one knows whether it must be taken out.
 */
#include "foundation/object/autorelease_pool.h"

#include <algorithm>

#include "foundation/log/log.h"
#include "foundation/object/object.h"
#include "foundation/object/shared_instance.h"

namespace quellix {

CCPoolManager* CCPoolManager::sharedPoolManager() {
    static SharedInstance<CCPoolManager> shared;
    return shared.get();
}

void CCPoolManager::push() { m_poolStarts.push_back(m_pending.size()); }

void CCPoolManager::pop() {
    const bool isLast = m_poolStarts.size() <= 1;
    const size_t start = isLast ? 0 : m_poolStarts.back();
    // A destructor may autorelease or remove further objects, so the list is read anew for each entry.
    while (m_pending.size() > start) {
        CCObject* object = m_pending.back();
        m_pending.pop_back();
        if (!object) continue;
        // Lowered before the release, so an object that dies on its last entry skips the search of
        // the list.
        --object->m_uAutoReleaseCount;
        object->release();
    }
    if (!isLast) m_poolStarts.pop_back();
}

void CCPoolManager::purge() {
    m_poolStarts.clear();
    pop();
}

void CCPoolManager::addObject(CCObject* object) {
    checkThat(object->retainCount() > 0, "pObject->m_uReference > 1", "reference count should be greater than 1");
    ++object->m_uAutoReleaseCount;
    m_pending.push_back(object);
}

void CCPoolManager::removeObject(CCObject* object) {
    // Entries are nulled, not erased, so that the indices in m_poolStarts stay right; `pop` skips
    // them.
    std::ranges::replace(m_pending, object, nullptr);
    object->m_uAutoReleaseCount = 0;
}

}  // namespace quellix
