#pragma once

#include <atomic>
#include <cstdint>

namespace quellix {

class CCObject;

/// Carries the object that a copy is written into, when a subclass has already made it.
struct CCZone {
    CCObject* m_pCopyObject = nullptr;
};

/// Something that can make a copy of itself.
class CCCopying {
public:
    /// The copy has a count of 1 and belongs to the caller. Null when the class cannot be copied.
    virtual CCObject* copyWithZone(CCZone* zone) = 0;

protected:
    ~CCCopying() = default;
};

/// The reference-counted base of every engine, UI and resource object.
///
/// Any thread may construct, retain and release. Only the GL thread autoreleases, and only it may drop the last
/// reference to an object that it has held, since dying calls into the autorelease pool and the scripts.
class CCObject : public CCCopying {
public:
    /// Tells the scripts that an object they know is dying.
    using ScriptObjectRemover = void (*)(CCObject*);
    static void setScriptObjectRemover(ScriptObjectRemover remover);

    CCObject() : m_uObjectId(s_lastObjectId.fetch_add(1, std::memory_order_relaxed) + 1) {
        s_liveObjects.fetch_add(1, std::memory_order_relaxed);
    }
    /// Identity and ownership are never copied: a copy is a new object with a count of 1.
    CCObject(const CCObject&) : CCObject() {}
    CCObject& operator=(const CCObject&) { return *this; }
    virtual ~CCObject() {
        s_liveObjects.fetch_sub(1, std::memory_order_relaxed);
        if (m_uAutoReleaseCount != 0 || m_nScriptId != 0) leavePoolAndScripts();
    }

    /// How many objects exist now, on every thread: what a leak check compares.
    static uint32_t liveObjectCount() { return s_liveObjects.load(std::memory_order_relaxed); }

    virtual void retain();
    virtual void release();
    /// Hands one of the caller's references to the pool that is drained at the end of the frame.
    CCObject* autorelease();
    uint32_t retainCount() const { return m_uReference.load(std::memory_order_relaxed); }
    bool isSingleReference() const { return retainCount() == 1; }
    uint32_t GetId() const { return m_uObjectId; }

    CCObject* copy() { return copyWithZone(nullptr); }
    CCObject* copyWithZone(CCZone* zone) override;
    /// Copies this object's state into `target` and returns it. Overrides call their base first.
    virtual CCObject* clone(CCObject* target);

    virtual bool isEqual(const CCObject* other) const { return this == other; }
    virtual void update(float /*dt*/) {}

protected:
    std::atomic<uint32_t> m_uReference = 1;

private:
    friend class CCPoolManager;

    void leavePoolAndScripts();

    static inline std::atomic<uint32_t> s_lastObjectId = 0;
    static inline std::atomic<uint32_t> s_liveObjects = 0;

    const uint32_t m_uObjectId;
    uint32_t m_uAutoReleaseCount = 0;

public:
    /// 0 until the binding layer first hands the object to Lua; from then on the object's id.
    int32_t m_nScriptId = 0;
};

}  // namespace quellix
