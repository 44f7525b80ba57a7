#pragma once

#include <string>

#include "foundation/memory/pooled.h"
#include "foundation/object/create.h"
#include "foundation/object/object.h"

namespace quellix {

class myCCNode;

constexpr int kCCActionTagInvalid = -1;

/// Changes a node over time; the action manager steps it once per frame.
///
/// Its flag tells `stop` why it stops: 0 when it finished or was removed alone, 1 when all actions of its target
/// were removed. `stop` may be called twice and must tolerate it.
class myCCAction : public CCObject {
    QX_POOLED_AS(myCCAction, CCAction, 16)
public:
    static myCCAction* create() { return autoreleased(makeRef<myCCAction>()); }
    static myCCAction* action() { return create(); }

    /// The class name that the game's actions report to the scripts.
    virtual const char* getActionType() { return "CCAction"; }
    virtual bool isDone() { return true; }
    virtual void startWithTarget(myCCNode* target);
    virtual void stop() { m_pTarget = nullptr; }
    virtual void step(float /*dt*/) {}
    void update(float /*time*/) override {}
    virtual int getFlag() { return m_nFlag; }
    virtual void setFlag(int flag) { m_nFlag = flag; }
    /// Lets a trail effect finish its trail; nothing here.
    virtual void NotifyEndTrail() {}

    CCObject* copyWithZone(CCZone* zone) override;
    std::string description() const;

    myCCNode* getTarget() const { return m_pTarget; }
    void setTarget(myCCNode* target) { m_pTarget = target; }
    myCCNode* getOriginalTarget() const { return m_pOriginalTarget; }
    void setOriginalTarget(myCCNode* target) { m_pOriginalTarget = target; }
    int getTag() const { return m_nTag; }
    void setTag(int tag) { m_nTag = tag; }

protected:
    myCCNode* m_pOriginalTarget = nullptr;  // not retained; the action manager holds the target
    myCCNode* m_pTarget = nullptr;          // the same while running
    int m_nTag = kCCActionTagInvalid;
    int m_nFlag = 0;
};

}  // namespace quellix
