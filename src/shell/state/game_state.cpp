/*
 * Runs the callbacks of one state, whether script functions, a script table or a native listener,
 * and passes entering, updating and exiting on to the current sub-state. `Enter`, `Excute` and
 * `Exit` go through `run`, which picks the form by `m_callbackKind`. As a callback may destroy the
 * state or the machine, they hold a reference to the state and ask the machine whether it still
 * owns it. Setting callbacks goes through `clearCallbacks` first, so one form is in force at a
 * time.
 */
#include "shell/state/game_state.h"

#include <utility>

#include "foundation/object/ref.h"
#include "shell/lua/lua_engine.h"
#include "shell/state/game_state_machine.h"

namespace quellix {
namespace {

// Null without an engine or when it is not a Lua one; the type check is what makes the cast valid.
myCCLuaEngine* luaEngine() {
    CCScriptEngineProtocol* engine = scriptEngine();
    return engine && engine->getScriptType() == ScriptType::Lua ? static_cast<myCCLuaEngine*>(engine) : nullptr;
}

struct CallbackNames {
    const char* call;    // as the engine's error reports name it
    const char* member;  // of a callback table
};
constexpr CallbackNames kEnterNames{"Sys:GameStateEnter", "StateEnter"};
constexpr CallbackNames kUpdateNames{"Sys:GameStateExcute", "StateUpdate"};
constexpr CallbackNames kExitNames{"Sys:GameStateExit", "StateQuit"};

}  // namespace

myGameState::myGameState(uint16_t id, std::string name, myGameStateMachine* machine, uint16_t sinkId, int kind)
    : m_id(id), m_name(std::move(name)), m_machine(machine), m_sinkId(sinkId), m_kind(kind) {}

myGameState::~myGameState() { clearCallbacks(); }

// The way out is recorded in the state being left, by id or by name, and either is enough: with 7
// among the next ids of state 3, 7 may follow 3, but not the reverse. An unknown `fromId` allows
// the change, so a first state needs no entry; another sink refuses it.
bool myGameState::CanChangeFromState(uint16_t fromId) const {
    const myGameState* from = m_machine ? m_machine->FindState(fromId) : nullptr;
    if (!from) return true;
    if (from->m_sinkId != m_sinkId) return false;
    return from->m_nextIds.contains(m_id) || from->m_nextNames.contains(m_name);
}

// The sub-state is kept as an id and looked up each time, so a destroyed one yields null instead
// of a stale pointer. The parent check turns away a state with that id that belongs elsewhere.
myGameState* myGameState::currentSubState() const {
    if (m_kind != SCT_COMPOSE || !m_machine) return nullptr;
    myGameState* sub = m_machine->FindState(m_currentSub);
    return sub && sub->m_parent == m_id ? sub : nullptr;
}

int myGameState::GetActionFlag() const {
    const myGameState* sub = currentSubState();
    // Without a current sub-state a compose state answers with its own flags, unlike the lock and
    // re-entry below.
    return sub ? sub->m_actionFlags : m_actionFlags;
}

bool myGameState::IsStateLock() const {
    if (m_kind != SCT_COMPOSE) return m_locked;
    const myGameState* sub = currentSubState();
    // A compose state's own `m_locked` is not consulted; with no sub-state it counts as unlocked,
    // and likewise as open to re-entry.
    return sub ? sub->m_locked : false;
}

bool myGameState::IsStateReEnter() const {
    if (m_kind != SCT_COMPOSE) return m_canReEnter;
    const myGameState* sub = currentSubState();
    return sub ? sub->m_canReEnter : true;
}

void myGameState::DestroyAllSubStates() {
    if (m_kind != SCT_COMPOSE || !m_machine) return;
    // Holds the machine through the loop, which walks a copy because destroying sub-states may
    // change the set.
    Ref<myGameStateMachine> machine(m_machine);
    const std::set<uint16_t> subStates = m_subStates;
    for (uint16_t id : subStates) machine->DestroyState(id);
    m_subStates.clear();
}

void myGameState::clearCallbacks() {
    m_enter.reset();
    m_update.reset();
    m_exit.reset();
    if (m_table != 0) {
        if (myCCLuaEngine* engine = luaEngine()) engine->RemoveTableHandle(m_table);
        // Zeroed even when no engine is left to take the handle back, so it is not used again.
        m_table = 0;
    }
    // The member is null before the release runs, so a release that leads back here does not
    // release twice.
    if (IGameStateListner* listener = std::exchange(m_listener, nullptr)) listener->Release();
    m_callbackKind = 0;
}

void myGameState::SetCallbackAsMultiFuctions(LUA_FUNCTION enter, LUA_FUNCTION update, LUA_FUNCTION exit) {
    clearCallbacks();
    m_enter.reset(enter);
    m_update.reset(update);
    m_exit.reset(exit);
    m_callbackKind = 1;
}

void myGameState::SetCallbackAsTable(LUA_TABLE table) {
    clearCallbacks();
    m_table = table;
    m_callbackKind = 2;
}

void myGameState::SetCallbackAsCListner(IGameStateListner* listener) {
    clearCallbacks();
    m_listener = listener;
    // Null means no callback, so kind 3 always comes with a listener that `run` can call
    // unchecked.
    m_callbackKind = listener ? 3 : 0;
}

// Script callbacks receive the state's name, and an update also the time step; for entering and
// exiting `dt` is not read.
void myGameState::run(Callback callback, float dt) {
    const CallbackNames& names = callback == Callback::Enter    ? kEnterNames
                                 : callback == Callback::Update ? kUpdateNames
                                                                : kExitNames;
    switch (m_callbackKind) {
    case 1: {
        const ScriptHandler& handler = callback == Callback::Enter    ? m_enter
                                       : callback == Callback::Update ? m_update
                                                                      : m_exit;
        if (callback == Callback::Update) {
            handler.invoke(names.call, m_name.c_str(), static_cast<double>(dt));
        } else {
            handler.invoke(names.call, m_name.c_str());
        }
        break;
    }
    case 2: {
        myCCLuaEngine* engine = luaEngine();
        if (!engine || m_table == 0) break;
        // The stack top is saved only after the early exit above, so each save has its restore.
        // The restore also removes a member that was no function and was not called.
        engine->SaveStackTop();
        engine->PushMemberInTableHandle(m_table, names.member);
        // The member is called without its table.
        if (lua_isfunction(engine->getLuaState(), -1)) {
            if (callback == Callback::Update) {
                callInStackTop(*engine, names.call, m_name.c_str(), static_cast<double>(dt));
            } else {
                callInStackTop(*engine, names.call, m_name.c_str());
            }
        }
        engine->RestoreStackTop();
        break;
    }
    case 3:
        if (callback == Callback::Enter) m_listener->OnEnter(this);
        if (callback == Callback::Update) m_listener->OnUpdate(this, dt);
        if (callback == Callback::Exit) m_listener->OnExit(this);
        break;
    default: break;
    }
}

void myGameState::Enter() {
    Ref<myGameState> self(this);
    run(Callback::Enter, 0);
    if (!m_machine || !m_machine->Owns(this)) return;
    // Looked up after the state's own callback, so a sub-state chosen in that callback is the one
    // entered.
    if (Ref<myGameState> sub = currentSubState()) sub->Enter();
}

void myGameState::Excute(float dt) {
    Ref<myGameState> self(this);
    run(Callback::Update, dt);
    if (!m_machine || !m_machine->Owns(this)) return;
    if (Ref<myGameState> sub = currentSubState()) sub->Excute(dt);
}

void myGameState::Exit() {
    // A state that its own exit callback destroys is not exited a second time.
    if (m_exiting) return;
    // Taken before any callback, because `m_exiting` is still written after the last one.
    Ref<myGameState> self(this);
    m_exiting = true;
    if (Ref<myGameState> sub = currentSubState()) sub->Exit();
    // Here the ownership check comes before the state's own callback, as the sub-state's exit may
    // already have destroyed this state.
    if (m_machine && m_machine->Owns(this)) run(Callback::Exit, 0);
    m_exiting = false;
}

}  // namespace quellix
