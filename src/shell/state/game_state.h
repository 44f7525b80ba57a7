#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "foundation/object/object.h"
#include "quellix/script/script_handler.h"
#include "shell/lua/binding.h"

namespace quellix {

class myGameState;
class myGameStateMachine;

/// Ids of states and sinks; this one names none.
constexpr uint16_t kNoState = 0xFFFF;

/// The kinds of state.
enum StateComposeType : int { SCT_NORMAL = 0, SCT_SUB = 1, SCT_COMPOSE = 2 };

/// A native callback of a state. Its release runs when the callback is replaced or the state is destroyed.
class IGameStateListner {
public:
    virtual void OnEnter(myGameState* state) = 0;
    virtual void OnExit(myGameState* state) = 0;
    virtual void OnUpdate(myGameState* state, float dt) = 0;
    virtual void Release() = 0;

protected:
    ~IGameStateListner() = default;
};

/// One state of a machine's sink: a normal state, a compose state that runs one of its sub-states, or a sub-state.
///
/// GL thread only. Its callbacks may do anything to the machine, destroy this state or the machine included.
class myGameState : public CCObject {
public:
    myGameState(uint16_t id, std::string name, myGameStateMachine* machine, uint16_t sinkId, int kind);
    ~myGameState() override;

    uint16_t GetId() const { return m_id; }
    uint16_t GetSinkId() const { return m_sinkId; }
    const char* GetName() const { return m_name.c_str(); }
    int GetComposeType() const { return m_kind; }

    /// Whether this state may follow the state `fromId` of the same sink.
    bool CanChangeFromState(uint16_t fromId) const;
    void AddOutStateId(uint16_t id) { m_nextIds.insert(id); }
    void RemoveOutStateId(uint16_t id) { m_nextIds.erase(id); }
    void AddOutStateName(const char* name) { m_nextNames.insert(name ? name : ""); }
    void RemoveOutStateName(const char* name) { m_nextNames.erase(name ? name : ""); }

    void SetActionFlag(int flags) { m_actionFlags = flags; }
    void SetSingleActionFlag(int bits, bool on) {
        m_actionFlags = on ? (m_actionFlags | bits) : (m_actionFlags & ~bits);
    }
    /// A compose state answers for its current sub-state, as do the lock and re-entry.
    int GetActionFlag() const;
    void SetIsStateLock(bool locked) { m_locked = locked; }
    bool IsStateLock() const;
    void SetStateCanReEnter(bool canReEnter) { m_canReEnter = canReEnter; }
    bool IsStateReEnter() const;

    void DestroyAllSubStates();

    void SetCallbackAsMultiFuctions(LUA_FUNCTION enter, LUA_FUNCTION update, LUA_FUNCTION exit);
    void SetCallbackAsTable(LUA_TABLE table);
    /// Takes the listener; it gets its release when replaced or when this state dies.
    void SetCallbackAsCListner(IGameStateListner* listener);

    /// A compose state also enters (and updates) its current sub-state after itself, and exits it before itself.
    void Enter();
    void Excute(float dt);
    void Exit();

private:
    friend class myGameStateMachine;

    enum class Callback { Enter, Update, Exit };
    void run(Callback callback, float dt);
    void clearCallbacks();
    /// The current sub-state, when it still exists.
    myGameState* currentSubState() const;

    uint16_t m_id;
    std::string m_name;
    myGameStateMachine* m_machine;  // cleared when the machine dies first
    uint16_t m_sinkId;
    int m_kind;
    std::set<uint16_t> m_nextIds;
    std::set<std::string> m_nextNames;
    std::set<uint16_t> m_subStates;
    uint16_t m_currentSub = kNoState;
    uint16_t m_previousSub = kNoState;
    uint16_t m_parent = kNoState;
    IGameStateListner* m_listener = nullptr;
    /// Free for the scripts; all bits at first.
    int m_actionFlags = -1;
    bool m_canReEnter = false;
    bool m_locked = false;
    bool m_exiting = false;
    /// 0 none, 1 three script functions, 2 a script table, 3 a native listener.
    int m_callbackKind = 0;
    int m_table = 0;
    ScriptHandler m_enter;
    ScriptHandler m_update;
    ScriptHandler m_exit;
};

}  // namespace quellix
