#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "foundation/object/object.h"
#include "foundation/object/ref.h"
#include "shell/state/game_state.h"

namespace quellix {

/// The scripts' state machines: up to 16 sinks, each running at most one of up to 64 shared states.
///
/// GL thread only. State callbacks may create and destroy states and delete the machine while an operation runs:
/// nothing freed is used afterwards, and a state destroyed meanwhile is neither entered nor recorded as running.
class myGameStateMachine : public CCObject {
public:
    static constexpr uint16_t kMaxSinks = 16;
    static constexpr uint16_t kMaxStates = 64;

    /// One activity, with its running state.
    struct GameStateSink {
        uint16_t id = kNoState;
        std::string name;
        uint16_t runningState = kNoState;
        uint16_t previousState = kNoState;
        std::set<uint16_t> states;
    };

    myGameStateMachine();
    ~myGameStateMachine() override;

    bool CreateSink(uint16_t id);
    bool CreateSink(const char* name);
    myGameState* CreateNormalState(uint16_t id, uint16_t sinkId);
    myGameState* CreateNormalState(const char* name, const char* sinkName);
    myGameState* CreateComposeState(uint16_t id, uint16_t sinkId);
    myGameState* CreateComposeState(const char* name, const char* sinkName);
    myGameState* CreateSubState(uint16_t id, uint16_t sinkId, uint16_t parentId);
    myGameState* CreateSubState(const char* name, const char* sinkName, const char* parentName);

    void DestroyState(uint16_t id);
    void DestroyState(const char* name) { DestroyState(GetStateIdFromName(name)); }
    bool ChangeState(uint16_t id, bool force);
    bool ChangeState(const char* name, bool force) { return ChangeState(GetStateIdFromName(name), force); }
    bool ChangeStateForce(uint16_t id);
    bool ChangeStateForce(const char* name) { return ChangeStateForce(GetStateIdFromName(name)); }
    /// What `ChangeState` would answer, with no effect.
    bool ChangeStateTest(uint16_t id, bool force) const;
    bool ChangeStateTest(const char* name, bool force) const {
        return ChangeStateTest(GetStateIdFromName(name), force);
    }
    bool IsInState(uint16_t id) const;
    bool IsInState(const char* name) const { return IsInState(GetStateIdFromName(name)); }
    myGameState* FindState(uint16_t id) const { return id < kMaxStates ? m_states[id].get() : nullptr; }
    myGameState* FindState(const char* name) const { return FindState(GetStateIdFromName(name)); }

    uint16_t GetSinkRunState(uint16_t sinkId) const;
    const char* GetSinkRunState(const char* sinkName) const;
    void SinkToNullState(uint16_t sinkId);
    void SinkToNullState(const char* sinkName) { SinkToNullState(GetSinkIdFromName(sinkName)); }
    int GetCurActionFlag() const { return -1; }

    const char* GetStateNameFromId(uint16_t id) const;
    uint16_t GetStateIdFromName(const char* name) const;
    const char* GetSinkNameFromId(uint16_t id) const;
    uint16_t GetSinkIdFromName(const char* name) const;

    /// Updates the running state of every sink, in id order.
    void Update(float dt);

    GameStateSink* FindSink(uint16_t id) const { return id < kMaxSinks ? m_sinks[id].get() : nullptr; }
    /// Whether the state is still this machine's.
    bool Owns(const myGameState* state) const { return state && FindState(state->GetId()) == state; }

private:
    myGameState* createState(uint16_t id, const std::string& name, uint16_t sinkId, int kind, uint16_t parentId);
    myGameState* createNamed(const char* name, const char* sinkName, int kind, const char* parentName);
    bool changeState(uint16_t id, bool force, bool checked);

    std::array<std::unique_ptr<GameStateSink>, kMaxSinks> m_sinks;
    std::array<Ref<myGameState>, kMaxStates> m_states;
    std::set<uint16_t> m_freeStateIds;
    std::set<uint16_t> m_freeSinkIds;
};

}  // namespace quellix
