/*
 * Plays two finite-time actions as one by splitting the time range 0 to 1 in proportion to their
 * durations. Longer lists become nested pairs. `update` picks the part that the time falls in,
 * starts it on the change and stops the first part, while `stop` ends the part that ran last.
 */
#include "quellix/actions/sequence.h"

#include <vector>

#include "foundation/log/log.h"

namespace quellix {

CCSequence* CCSequence::createWithTwoActions(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
    return createObjectWith<CCSequence>(&CCSequence::initWithTwoActions, one, two);
}

bool CCSequence::initWithTwoActions(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
    // Both arguments are checked before the return, so that two nulls are each checked.
    const bool hasOne = checkThat(one, "pActionOne != NULL");
    const bool hasTwo = checkThat(two, "pActionTwo != NULL");
    if (!hasOne || !hasTwo) return false;
    initWithDuration(one->getDuration() + two->getDuration());
    m_pActions = {one, two};
    return true;
}

template <class Range>
CCFiniteTimeAction* CCSequence::fold(const Range& actions) {
    CCFiniteTimeAction* result = nullptr;
    for (CCFiniteTimeAction* action : actions) {
        if (!action) break;
        // Nests to the left: a, b, c becomes ((a, b), c).
        result = result ? createWithTwoActions(result, action) : action;
    }
    return result;
}

CCFiniteTimeAction* CCSequence::create(std::initializer_list<CCFiniteTimeAction*> actions) { return fold(actions); }

CCFiniteTimeAction* CCSequence::create(CCArray* actions) {
    if (!actions) return nullptr;
    std::vector<CCFiniteTimeAction*> timed;
    timed.reserve(actions->count());
    for (const Ref<CCObject>& object : *actions) {
        auto* action = dynamic_cast<CCFiniteTimeAction*>(object.get());
        // One element of another type gives up the whole array, unlike a null in the list form,
        // which just ends it.
        if (!checkThat(action, "pAction != NULL", "every element must be a finite-time action")) return nullptr;
        timed.push_back(action);
    }
    return fold(timed);
}

void CCSequence::startWithTarget(myCCNode* target) {
    myCCActionInterval::startWithTarget(target);
    // The share of the time that belongs to the first action: durations 1 and 3 give 0.25.
    m_split = m_pActions[0]->getDuration() / m_fDuration;
    m_last = -1;
}

void CCSequence::stop() {
    if (m_last != -1) {
        // The running part learns why the sequence stops.
        m_pActions[m_last]->setFlag(getFlag());
        m_pActions[m_last]->stop();
    }
    myCCActionInterval::stop();
}

void CCSequence::update(float time) {
    int found = 0;
    float localTime = 0;
    if (time < m_split) {
        localTime = m_split != 0 ? time / m_split : 1;
    } else {
        found = 1;
        // With a split of 0.25, time 0.5 becomes (0.5 - 0.25) / 0.75, a third of the second
        // action. A split of 1 leaves the second no length, so it goes straight to its end instead
        // of dividing by zero.
        localTime = m_split == 1 ? 1 : (time - m_split) / (1 - m_split);
        if (m_last == -1) {
            // The first action never ran: it has no length, or the first step jumped past it.
            m_pActions[0]->startWithTarget(m_pTarget);
            m_pActions[0]->update(1);
            m_pActions[0]->stop();
        } else if (m_last == 0) {
            // The first action is brought to its exact end before the second starts from the
            // target's state.
            m_pActions[0]->update(1);
            m_pActions[0]->stop();
        }
    }
    if (found == m_last && m_pActions[found]->isDone()) return;
    if (found != m_last) m_pActions[found]->startWithTarget(m_pTarget);
    m_pActions[found]->update(localTime);
    m_last = found;
}

CCFiniteTimeAction* CCSequence::reverse() {
    // The order is swapped as well. A part without a reverse gives null, and then the whole
    // sequence has none.
    return createWithTwoActions(m_pActions[1]->reverse(), m_pActions[0]->reverse());
}

CCObject* CCSequence::copyWithZone(CCZone* zone) {
    CCZone own;
    if (!zone || !zone->m_pCopyObject) {
        own.m_pCopyObject = new CCSequence;
        zone = &own;
    }
    myCCActionInterval::copyWithZone(zone);
    auto* copy = static_cast<CCSequence*>(zone->m_pCopyObject);
    // The parts are copied too, since a running part keeps its own state. The new sequence's
    // references hold them once the autorelease pool lets go.
    copy->initWithTwoActions(static_cast<CCFiniteTimeAction*>(m_pActions[0]->copy()->autorelease()),
                             static_cast<CCFiniteTimeAction*>(m_pActions[1]->copy()->autorelease()));
    return copy;
}

CCFiniteTimeAction* CCSequence::getActionByIndex(int index) const {
    return index == 0 || index == 1 ? m_pActions[static_cast<size_t>(index)].get() : nullptr;
}

}  // namespace quellix
