/*
 * Turns per-frame deltas into calls of a selector or a script function. Each update adds to the
 * elapsed time and fires once that reaches the delay, for a delayed first call, or the interval. A
 * timer with a finite repeat count unschedules itself through the director's scheduler when it is
 * used up.
 */
#include "quellix/base/timer.h"

#include "quellix/base/director.h"
#include "quellix/base/scheduler.h"
#include "quellix/script/script_engine.h"

namespace quellix {

bool CCTimer::init(CCObject* target, SEL_SCHEDULE selector, float seconds, uint32_t repeat, float delay) {
    m_pTarget = target;
    m_pfnSelector = selector;
    m_fInterval = seconds;
    m_fDelay = delay;
    m_uRepeat = repeat;
    m_bUseDelay = delay > 0;
    m_bRunForever = repeat == kRepeatForever;
    return true;
}

bool CCTimer::initWithScriptHandler(int handler, float seconds) {
    m_nScriptHandler = handler;
    m_fInterval = seconds;
    return true;
}

void CCTimer::fire() {
    if (m_pTarget && m_pfnSelector) (m_pTarget->*m_pfnSelector)(m_fElapsed);
    if (m_nScriptHandler != 0) {
        if (CCScriptEngineProtocol* engine = scriptEngine()) engine->executeSchedule(m_nScriptHandler, m_fElapsed);
    }
}

void CCTimer::update(float dt) {
    // The first tick only starts the clock: its delta is dropped, as it covers time from before
    // the timer ran.
    if (m_fElapsed == -1) {
        m_fElapsed = 0;
        m_uTimesExecuted = 0;
        return;
    }
    // The callbacks may unschedule this timer; the scheduler holds it until its step returns.
    if (m_bRunForever && !m_bUseDelay) {
        m_fElapsed += dt;
        if (m_fElapsed >= m_fInterval) {
            fire();
            // Cleared after firing, since the callback receives the elapsed time. The excess is
            // dropped: with an interval of 1 and ticks of 0.4 it fires at 1.2 and counts from 0
            // again.
            m_fElapsed = 0;
        }
        return;
    }
    m_fElapsed += dt;
    if (m_bUseDelay) {
        if (m_fElapsed >= m_fDelay) {
            fire();
            // Here the excess counts towards the first interval: a delay of 1 reached at 1.2
            // leaves 0.2.
            m_fElapsed -= m_fDelay;
            ++m_uTimesExecuted;
            m_bUseDelay = false;
        }
    } else if (m_fElapsed >= m_fInterval) {
        fire();
        m_fElapsed = 0;
        ++m_uTimesExecuted;
    }
    // So a timer fires repeat + 1 times in all; script timers have no target and keep running.
    if (!m_bRunForever && m_uTimesExecuted > m_uRepeat && m_pTarget) {
        if (myCCDirector* director = myCCDirector::sharedDirector()) {
            director->getScheduler()->unscheduleSelector(m_pfnSelector, m_pTarget);
        }
    }
}

}  // namespace quellix
