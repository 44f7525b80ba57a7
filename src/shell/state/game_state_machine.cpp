/*
 * Keeps states in a table indexed by id and lets each sink run one top-level state, which may in
 * turn have a current sub-state. Creation funnels into createState and changes into changeState,
 * which calls Exit and Enter first and records the sink's running state afterwards. Since those
 * callbacks can destroy states or release the machine, operations that make them hold a Ref to the
 * machine and the states involved, and ask Owns again before touching a state's records. Raw sink
 * pointers need no such check, because a sink lives as long as its machine.
 */
#include "shell/state/game_state_machine.h"

#include <cstdio>

namespace quellix {
namespace {

std::string defaultName(const char* format, uint16_t id) {
    // The longest result is 16 characters, "_def_state_65535", so the buffer has room even for an
    // id that createState will refuse.
    char name[32];
    snprintf(name, sizeof name, format, static_cast<int>(id));
    return name;
}

}  // namespace

myGameStateMachine::myGameStateMachine() {
    // The sets are ordered, so begin() is the lowest free id: with 0, 1 and 2 taken and 1
    // destroyed, the next named state gets 1.
    for (uint16_t id = 0; id < kMaxStates; ++id) m_freeStateIds.insert(id);
    for (uint16_t id = 0; id < kMaxSinks; ++id) m_freeSinkIds.insert(id);
}

myGameStateMachine::~myGameStateMachine() {
    // No exit callbacks; a state that someone still holds no longer reaches this machine.
    for (Ref<myGameState>& state : m_states) {
        if (!state) continue;
        state->clearCallbacks();
        state->m_machine = nullptr;
        state = nullptr;
    }
}

bool myGameStateMachine::CreateSink(uint16_t id) {
    if (id >= kMaxSinks || m_sinks[id]) return false;
    auto sink = std::make_unique<GameStateSink>();
    sink->id = id;
    sink->name = defaultName("_def_sink_%d", id);
    m_sinks[id] = std::move(sink);
    m_freeSinkIds.erase(id);
    return true;
}

bool myGameStateMachine::CreateSink(const char* name) {
    if (m_freeSinkIds.empty()) return false;
    const uint16_t id = *m_freeSinkIds.begin();
    if (!CreateSink(id)) return false;
    m_sinks[id]->name = name ? name : "";
    return true;
}

myGameState* myGameStateMachine::createState(uint16_t id, const std::string& name, uint16_t sinkId, int kind,
                                             uint16_t parentId) {
    // Everything that can fail is checked before the state is allocated or linked, so a refused
    // call changes nothing.
    if (id >= kMaxStates || m_states[id]) return nullptr;
    GameStateSink* sink = FindSink(sinkId);
    if (!sink) return nullptr;
    if (kind != SCT_NORMAL && kind != SCT_SUB && kind != SCT_COMPOSE) return nullptr;
    myGameState* parent = nullptr;
    if (kind == SCT_SUB) {
        parent = FindState(parentId);
        // A sub-state must share its parent's sink, because changeState looks for the running
        // parent in the target's own sink.
        if (!parent || parent->m_kind != SCT_COMPOSE || parent->m_sinkId != sinkId) return nullptr;
    }
    Ref<myGameState> state = Ref<myGameState>::adopt(new myGameState(id, name, this, sinkId, kind));
    // A sub-state is listed only with its parent, any other state only with its sink.
    if (parent) {
        state->m_parent = parentId;
        parent->m_subStates.insert(id);
    } else {
        sink->states.insert(id);
    }
    m_states[id] = state;
    m_freeStateIds.erase(id);
    return state;
}

myGameState* myGameStateMachine::createNamed(const char* name, const char* sinkName, int kind, const char* parentName) {
    if (m_freeStateIds.empty()) return nullptr;
    const uint16_t parentId = parentName ? GetStateIdFromName(parentName) : kNoState;
    return createState(*m_freeStateIds.begin(), name ? name : "", GetSinkIdFromName(sinkName), kind, parentId);
}

myGameState* myGameStateMachine::CreateNormalState(uint16_t id, uint16_t sinkId) {
    return createState(id, defaultName("_def_state_%d", id), sinkId, SCT_NORMAL, kNoState);
}
myGameState* myGameStateMachine::CreateNormalState(const char* name, const char* sinkName) {
    return createNamed(name, sinkName, SCT_NORMAL, nullptr);
}
myGameState* myGameStateMachine::CreateComposeState(uint16_t id, uint16_t sinkId) {
    return createState(id, defaultName("_def_state_%d", id), sinkId, SCT_COMPOSE, kNoState);
}
myGameState* myGameStateMachine::CreateComposeState(const char* name, const char* sinkName) {
    return createNamed(name, sinkName, SCT_COMPOSE, nullptr);
}
myGameState* myGameStateMachine::CreateSubState(uint16_t id, uint16_t sinkId, uint16_t parentId) {
    return createState(id, defaultName("_def_state_%d", id), sinkId, SCT_SUB, parentId);
}
myGameState* myGameStateMachine::CreateSubState(const char* name, const char* sinkName, const char* parentName) {
    return createNamed(name, sinkName, SCT_SUB, parentName ? parentName : "");
}

// The id goes back to the free set only at the very end. Until then the slot stays occupied, so a
// state created by a callback cannot take the same id.
void myGameStateMachine::DestroyState(uint16_t id) {
    Ref<myGameStateMachine> self(this);
    Ref<myGameState> state = FindState(id);
    if (!state) return;
    GameStateSink* sink = FindSink(state->m_sinkId);
    if (sink) sink->states.erase(id);
    const bool running = IsInState(id);
    if (running) state->Exit();
    if (!Owns(state)) return;  // its exit callback destroyed it

    if (state->m_kind == SCT_SUB) {
        if (myGameState* parent = FindState(state->m_parent)) {
            parent->m_subStates.erase(id);
            // Left in place, these ids would later enter a missing or a foreign state.
            if (parent->m_currentSub == id) parent->m_currentSub = kNoState;
            if (parent->m_previousSub == id) parent->m_previousSub = kNoState;
        }
    } else if (sink) {
        // If 5 runs and 3 came before it, destroying 5 clears both records, while destroying 3
        // clears only the previous one and 5 runs on.
        if (sink->runningState == id) sink->runningState = sink->previousState = kNoState;
        if (sink->previousState == id) sink->previousState = kNoState;
    }
    // The sink no longer names this state here, so IsInState is already false for its sub-states
    // while they go.
    if (state->m_kind == SCT_COMPOSE) state->DestroyAllSubStates();
    if (!Owns(state)) return;

    state->clearCallbacks();
    state->m_machine = nullptr;
    m_states[id] = nullptr;
    m_freeStateIds.insert(id);
}

bool myGameStateMachine::IsInState(uint16_t id) const {
    const myGameState* state = FindState(id);
    if (!state) return false;
    const GameStateSink* sink = FindSink(state->m_sinkId);
    if (!sink) return false;
    // A parent's m_currentSub may be set while the parent is not running, so a sub-state counts as
    // running only if the sink runs its parent as well.
    if (state->m_kind != SCT_SUB) return sink->runningState == id;
    const myGameState* parent = FindState(state->m_parent);
    return parent && sink->runningState == parent->m_id && parent->m_currentSub == id;
}

bool myGameStateMachine::ChangeState(uint16_t id, bool force) { return changeState(id, force, true); }

bool myGameStateMachine::ChangeStateForce(uint16_t id) { return changeState(id, true, false); }

// With `checked`, `force` skips only the running state's lock, and CanChangeFromState is still
// asked. Without `checked` both are skipped. Neither gets round IsStateReEnter when the target
// already runs.
bool myGameStateMachine::changeState(uint16_t id, bool force, bool checked) {
    Ref<myGameStateMachine> self(this);
    Ref<myGameState> target = FindState(id);
    if (!target) return false;
    GameStateSink* sink = FindSink(target->m_sinkId);
    if (!sink) return false;

    if (IsInState(id)) {
        if (!target->IsStateReEnter()) return false;
        // Re-entering leaves the running and previous records as they are, since the state does
        // not change.
        target->Exit();
        if (Owns(target)) target->Enter();
        return true;
    }

    Ref<myGameState> running = FindState(sink->runningState);
    if (checked && !force && running && running->IsStateLock()) return false;

    // Records `entered` as the sink's running state after the callbacks, unless they destroyed it; the old state
    // has been left either way.
    auto settle = [&](myGameState* entered) {
        // For a change from 2 to 5 the sink ends with previous 2 and running 5. If a callback
        // destroyed 2, previous is kNoState; if one destroyed 5, previous is 2, nothing runs and
        // the change fails. With nothing running before and the target destroyed, the sink is left
        // untouched.
        const uint16_t old = running && Owns(running) ? running->m_id : kNoState;
        if (Owns(entered)) {
            sink->previousState = old;
            sink->runningState = entered->m_id;
            return true;
        }
        if (running) {
            sink->previousState = old;
            sink->runningState = kNoState;
        }
        return false;
    };

    if (target->m_kind != SCT_SUB) {
        if (checked && !target->CanChangeFromState(sink->runningState)) return false;
        // During both callbacks the sink still names the old state as running; settle replaces it
        // afterwards.
        if (running) running->Exit();
        if (Owns(target)) target->Enter();
        return settle(target);
    }

    Ref<myGameState> parent = FindState(target->m_parent);
    if (!parent) return false;
    // The parent already runs, so only its sub-state is swapped and the sink's records stay. With
    // parent 4, sub-state 6 and target 7: 6 exits and becomes m_previousSub, 7 enters and becomes
    // m_currentSub, and the sink still runs 4.
    if (sink->runningState == parent->m_id) {
        Ref<myGameState> oldSub = parent->currentSubState();
        if (checked && !target->CanChangeFromState(parent->m_currentSub)) return false;
        if (oldSub) oldSub->Exit();
        if (!Owns(parent)) return false;
        parent->m_previousSub = oldSub && Owns(oldSub) ? oldSub->m_id : kNoState;
        if (Owns(target)) target->Enter();
        if (!Owns(parent)) return false;
        if (!Owns(target)) {
            // The old sub-state has been left and the new one is gone, so the parent keeps running
            // with no current sub-state.
            parent->m_currentSub = kNoState;
            return false;
        }
        parent->m_currentSub = target->m_id;
        return true;
    }

    // When the parent has to start too, only the parent's CanChangeFromState decides; the target's
    // own is not asked.
    if (checked && !parent->CanChangeFromState(sink->runningState)) return false;
    // The parent enters whichever sub-state is current, so the target becomes current first.
    parent->m_previousSub = parent->m_currentSub;
    parent->m_currentSub = target->m_id;
    // If this exit destroys the target, DestroyState resets the parent's m_currentSub, so the
    // parent does not enter a stale id. The result then depends on the parent alone.
    if (running) running->Exit();
    if (Owns(parent)) parent->Enter();
    return settle(parent);
}

// Repeats the checks of changeState in the same order, so a condition added to one belongs in the
// other as well. It cannot foresee a callback that destroys the target.
bool myGameStateMachine::ChangeStateTest(uint16_t id, bool force) const {
    const myGameState* target = FindState(id);
    if (!target) return false;
    const GameStateSink* sink = FindSink(target->m_sinkId);
    if (!sink) return false;
    if (IsInState(id)) return target->IsStateReEnter();
    const myGameState* running = FindState(sink->runningState);
    if (!force && running && running->IsStateLock()) return false;
    if (target->m_kind != SCT_SUB) return target->CanChangeFromState(sink->runningState);
    const myGameState* parent = FindState(target->m_parent);
    if (!parent) return false;
    if (sink->runningState == parent->m_id) return target->CanChangeFromState(parent->m_currentSub);
    return parent->CanChangeFromState(sink->runningState);
}

uint16_t myGameStateMachine::GetSinkRunState(uint16_t sinkId) const {
    const GameStateSink* sink = FindSink(sinkId);
    return sink ? sink->runningState : kNoState;
}

const char* myGameStateMachine::GetSinkRunState(const char* sinkName) const {
    return GetStateNameFromId(GetSinkRunState(GetSinkIdFromName(sinkName)));
}

// Asks neither the lock nor any permission. The running id is cleared only after Exit, so the
// callback still sees the state as running. Leaving 5 records 5 as previous, or kNoState if its
// exit destroyed it.
void myGameStateMachine::SinkToNullState(uint16_t sinkId) {
    Ref<myGameStateMachine> self(this);
    GameStateSink* sink = FindSink(sinkId);
    if (!sink) return;
    Ref<myGameState> running = FindState(sink->runningState);
    if (!running) return;  // nothing runs, so nothing is left
    sink->previousState = sink->runningState;
    running->Exit();
    sink->runningState = kNoState;
    if (!Owns(running)) sink->previousState = kNoState;
}

const char* myGameStateMachine::GetStateNameFromId(uint16_t id) const {
    const myGameState* state = FindState(id);
    return state ? state->GetName() : "";
}

// Names need not be unique: the scan goes up by id, so the lowest id with that name wins. Sinks
// are looked up the same way.
uint16_t myGameStateMachine::GetStateIdFromName(const char* name) const {
    if (!name) return kNoState;
    for (const Ref<myGameState>& state : m_states) {
        if (state && state->m_name == name) return state->m_id;
    }
    return kNoState;
}

const char* myGameStateMachine::GetSinkNameFromId(uint16_t id) const {
    const GameStateSink* sink = FindSink(id);
    return sink ? sink->name.c_str() : "";
}

uint16_t myGameStateMachine::GetSinkIdFromName(const char* name) const {
    if (!name) return kNoState;
    for (const auto& sink : m_sinks) {
        if (sink && sink->name == name) return sink->id;
    }
    return kNoState;
}

void myGameStateMachine::Update(float dt) {
    Ref<myGameStateMachine> self(this);
    for (const auto& sink : m_sinks) {
        if (!sink) continue;
        // The state is looked up when its sink's turn comes, so a change made by an earlier sink's
        // callback already counts. The Ref keeps the state alive if it destroys itself while it
        // runs.
        if (Ref<myGameState> running = FindState(sink->runningState)) running->Excute(dt);
    }
}

}  // namespace quellix
