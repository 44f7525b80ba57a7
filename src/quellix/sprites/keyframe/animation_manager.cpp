/*
 * Steps the running animations and keeps the templates they can share. Update takes a snapshot of
 * the states and calls AddTime on each, which reads the getter, feeds the setter and queues the
 * state's name once it is finished. Queued names are erased after the walk, and a clear asked for
 * meanwhile follows last, so no state is destroyed while the snapshot still points to it.
 */
#include "quellix/sprites/keyframe/animation_manager.h"

#include "quellix/sprites/keyframe/key_frame_getter.h"

namespace quellix {

// An owned getter wins over the shared one. m_ownedGetter must stay declared before m_getter,
// which is initialised from it. Period and loop flag are read once, so later changes in the getter
// go unnoticed.
AnimationState::AnimationState(std::string name, AnimationManager& manager, IAnimValGetter* shared,
                               FreeingPtr<IAnimValGetter> owned, IAnimValSetter* setter, double speed)
    : m_name(std::move(name)),
      m_manager(manager),
      m_ownedGetter(std::move(owned)),
      m_getter(m_ownedGetter ? m_ownedGetter.get() : shared),
      m_setter(setter),
      m_period(m_getter ? m_getter->GetPeriod() : 0),
      m_loop(m_getter && m_getter->IsLoop()),
      m_speed(speed) {}

void AnimationState::AddTime(double seconds) {
    m_time += seconds * m_speed;
    bool ended = false;
    if (m_loop) {
        // With a period of 2, a time of 5 wraps to 1, while exactly 2 stays 2. The minimum of 0.01
        // keeps the subtraction below from running forever on a period of 0.
        const double period = m_period <= kShortestLoop ? kShortestLoop : m_period;
        while (m_time > period) m_time -= period;
    } else {
        // Reaching the period exactly does not end the animation; the next step beyond it does.
        // The getter is still asked for a value at that later time.
        ended = m_time > m_period;
    }
    bool stop = false;
    if (m_getter && m_setter) {
        const AnimValue value = m_getter->GetValue(m_time);
        m_manager.BeginAnimSetter();
        stop = m_setter->OnSetValue(value);
        m_manager.EndAnimSetter();
    }
    // The flag is clear again: an end function may start new animations.
    if (ended && m_setter) m_setter->OnRegularEnd();
    // A setter that stops the animation early gets no end call. The name stays taken until the
    // step is over, so an end function cannot reuse it for a new animation.
    if (stop || ended) DeleteMe();
}

// The position is not scaled by the speed. The zero step delivers the value at once and can also
// finish the animation: position 5 in a non-looping one of period 2 calls the end function.
void AnimationState::SetTimePosition(double seconds) {
    m_time = seconds;
    AddTime(0);
}

void AnimationState::DeleteMe() { m_manager.SafeDeleteAnimationState(m_name); }

IAnimValGetter* AnimationManager::CreateKeyAnimGetterOnFly(AnimDataType type, const AnimValue* keys, unsigned count,
                                                           bool loop, bool spline) {
    auto* track = new KeyFrameAnimValGetter(type, loop, spline);
    for (unsigned i = 0; keys && i < count; ++i) track->AddKeyFrame(keys[i]);
    return track;
}

bool AnimationManager::CreateKeyAnimGetterAsTemplate(const std::string& name, AnimDataType type, const AnimValue* keys,
                                                     unsigned count, bool loop, bool spline) {
    if (m_templates.contains(name)) return false;
    m_templates.emplace(name, FreeingPtr<IAnimValGetter>(CreateKeyAnimGetterOnFly(type, keys, count, loop, spline)));
    return true;
}

AnimationState* AnimationManager::add(const std::string& name, IAnimValGetter* shared, FreeingPtr<IAnimValGetter> owned,
                                      IAnimValSetter* setter, double speed) {
    auto state = std::make_unique<AnimationState>(name, *this, shared, std::move(owned), setter, speed);
    // Callers have passed canCreate, so the name is free and emplace inserts the new state.
    return m_states.emplace(name, std::move(state)).first->second.get();
}

AnimationState* AnimationManager::CreateAnimStateAdv(const std::string& name, IAnimValGetter* getter,
                                                     IAnimValSetter* setter, double speed) {
    if (!canCreate(name)) return nullptr;
    // Ownership of getter and setter begins only here; after the refusal above both still belong
    // to the caller.
    return add(name, nullptr, FreeingPtr<IAnimValGetter>(getter), setter, speed);
}

AnimationState* AnimationManager::CreateAnimStateAdv(IAnimValGetter* getter, IAnimValSetter* setter, double speed) {
    return CreateAnimStateAdv(m_state_name_gen.generate(), getter, setter, speed);
}

AnimationState* AnimationManager::CreateAnimStateFromTemplateGetter(const std::string& name,
                                                                    const std::string& templateName,
                                                                    IAnimValSetter* setter, double speed) {
    const auto track = m_templates.find(templateName);
    if (!canCreate(name) || track == m_templates.end()) return nullptr;
    // The state borrows the template's getter, so several animations can read one track, each with
    // its own time.
    return add(name, track->second.get(), nullptr, setter, speed);
}

AnimationState* AnimationManager::CreateAnimStateFromTemplateGetter(const std::string& templateName,
                                                                    IAnimValSetter* setter, double speed) {
    return CreateAnimStateFromTemplateGetter(m_state_name_gen.generate(), templateName, setter, speed);
}

void AnimationManager::Update(double seconds) {
    // A step that a setter or end function starts would free what this one still walks.
    if (m_updating) return;
    m_updating = true;
    // Animations added during the walk are not in the snapshot and take their first step in the
    // next update.
    std::vector<AnimationState*> present;
    present.reserve(m_states.size());
    for (const auto& [name, state] : m_states) present.push_back(state.get());
    for (AnimationState* state : present) state->AddTime(seconds);
    std::vector<std::string> deleting;
    // Swapping first lets names queued during the erasing wait for the next step without
    // disturbing this loop. A name queued twice does no harm, as the second erase finds nothing.
    deleting.swap(m_deleting);
    for (const std::string& name : deleting) m_states.erase(name);
    m_updating = false;
    if (m_clearAfterUpdate) {
        m_clearAfterUpdate = false;
        ClearAllAnimationInfo();
    }
}

void AnimationManager::ClearAllAnimationInfo() {
    if (m_updating) {
        m_clearAfterUpdate = true;
        return;
    }
    // Animations first: they may share the templates.
    m_states.clear();
    m_templates.clear();
}

}  // namespace quellix
