#pragma once

#include <cstdint>

#include "foundation/object/create.h"
#include "foundation/object/object.h"
#include "foundation/object/ref.h"

namespace quellix {

/// A member function that a timer calls; it receives the seconds since it last fired.
using SEL_SCHEDULE = void (CCObject::*)(float);
#define schedule_selector(_SELECTOR) static_cast<::quellix::SEL_SCHEDULE>(&_SELECTOR)

/// One scheduled selector, or the clock of one script timer. GL thread only.
class CCTimer : public CCObject {
public:
    /// Stands for a repeat count without end.
    static constexpr uint32_t kRepeatForever = 0xFFFFFFFE;

    static CCTimer* create(CCObject* target, SEL_SCHEDULE selector, float seconds = 0, uint32_t repeat = kRepeatForever,
                           float delay = 0) {
        return createObject<CCTimer>(target, selector, seconds, repeat, delay);
    }
    /// The script form: it has no target and fires each time the interval has passed, until it is removed.
    static CCTimer* createWithScriptHandler(int handler, float seconds) {
        return createObjectWith<CCTimer>(&CCTimer::initWithScriptHandler, handler, seconds);
    }

    bool init(CCObject* target, SEL_SCHEDULE selector, float seconds, uint32_t repeat, float delay);
    bool initWithScriptHandler(int handler, float seconds);

    float getInterval() const { return m_fInterval; }
    void setInterval(float seconds) { m_fInterval = seconds; }
    SEL_SCHEDULE getSelector() const { return m_pfnSelector; }
    int getScriptHandler() const { return m_nScriptHandler; }

    void update(float dt) override;

private:
    void fire();

    CCObject* m_pTarget = nullptr;  // retained by the scheduler's element for this target
    SEL_SCHEDULE m_pfnSelector = nullptr;
    float m_fInterval = 0;
    float m_fDelay = 0;
    uint32_t m_uRepeat = 0;
    bool m_bRunForever = false;
    bool m_bUseDelay = false;
    uint32_t m_uTimesExecuted = 0;
    float m_fElapsed = -1;  // -1 until the first tick
    int m_nScriptHandler = 0;
};

}  // namespace quellix
