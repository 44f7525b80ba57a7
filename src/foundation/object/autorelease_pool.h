#pragma once

#include <cstddef>
#include <vector>

namespace quellix {

class CCObject;

/// The stack of autorelease pools. GL thread only.
class CCPoolManager {
public:
    static CCPoolManager* sharedPoolManager();

    void push();
    /// Drains the current pool and removes it, unless it is the last one.
    void pop();
    /// Drains every pool and removes them all: the director's end.
    void purge();

    /// Takes over one of the caller's references.
    void addObject(CCObject* object);
    /// Forgets every pending entry of a dying object without releasing it.
    void removeObject(CCObject* object);

private:
    std::vector<CCObject*> m_pending;  // of all pools, oldest first
    std::vector<size_t> m_poolStarts;  // where each pushed pool begins in m_pending
};

}  // namespace quellix
