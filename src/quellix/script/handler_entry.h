#pragma once

#include "foundation/object/create.h"
#include "foundation/object/object.h"
#include "quellix/script/script_handler.h"

namespace quellix {

/// A counted record that owns one script function, under an id that is unique in the process.
class CCScriptHandlerEntry : public CCObject {
public:
    static CCScriptHandlerEntry* create(int handler) { return autoreleased(makeRef<CCScriptHandlerEntry>(handler)); }
    explicit CCScriptHandlerEntry(int handler) : m_handler(handler) {}

    const ScriptHandler& getHandler() const { return m_handler; }
    int getEntryId() const { return m_entryId; }

private:
    static int newEntryId() {
        static int lastId = 0;
        return ++lastId;
    }

    ScriptHandler m_handler;
    int m_entryId = newEntryId();
};

/// A layer's touch function, with the way in which it asked to be registered.
class CCTouchScriptHandlerEntry : public CCScriptHandlerEntry {
public:
    static CCTouchScriptHandlerEntry* create(int handler, bool isMultiTouches, int priority, bool swallowsTouches) {
        return autoreleased(makeRef<CCTouchScriptHandlerEntry>(handler, isMultiTouches, priority, swallowsTouches));
    }
    CCTouchScriptHandlerEntry(int handler, bool isMultiTouches, int priority, bool swallowsTouches)
        : CCScriptHandlerEntry(handler),
          m_isMultiTouches(isMultiTouches),
          m_priority(priority),
          m_swallowsTouches(swallowsTouches) {}

    /// Whether it takes all touches at once rather than one by one.
    bool isMultiTouches() const { return m_isMultiTouches; }
    int getPriority() const { return m_priority; }
    bool getSwallowsTouches() const { return m_swallowsTouches; }

private:
    bool m_isMultiTouches;
    int m_priority;
    bool m_swallowsTouches;
};

}  // namespace quellix
