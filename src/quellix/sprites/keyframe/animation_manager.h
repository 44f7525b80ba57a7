#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/memory/freeing_ptr.h"
#include "quellix/sprites/keyframe/animation_interfaces.h"

namespace quellix {

class AnimationManager;

/// Makes unique names: the prefix, a counter from 1 and "_split_".
class NameGenerator {
public:
    explicit NameGenerator(std::string prefix) : m_prefix(std::move(prefix)) {}
    std::string generate() { return m_prefix + std::to_string(m_counter++) + "_split_"; }

private:
    std::string m_prefix;
    uint64_t m_counter = 1;
};

/// One running animation: its time, read through the getter and handed to the setter at every step.
class AnimationState {
public:
    /// Reads a template's `shared` getter, or its own.
    AnimationState(std::string name, AnimationManager& manager, IAnimValGetter* shared,
                   FreeingPtr<IAnimValGetter> owned, IAnimValSetter* setter, double speed);
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void AddTime(double seconds);
    void SetTimePosition(double seconds);
    /// Leaves at the end of the manager's step.
    void DeleteMe();
    const std::string& GetName() const { return m_name; }
    double GetTimePosition() const { return m_time; }

private:
    /// A looping animation of no length wraps after this.
    static constexpr double kShortestLoop = 0.01;

    std::string m_name;
    AnimationManager& m_manager;
    FreeingPtr<IAnimValGetter> m_ownedGetter;
    IAnimValGetter* m_getter;
    FreeingPtr<IAnimValSetter> m_setter;  // freed before the getter
    double m_period;
    bool m_loop;
    double m_time = 0;
    double m_speed;
};

/// The running animations by name and the template tracks they may share. A step walks a snapshot and deletes
/// what ended only after it, so setters and end functions may start, stop or clear animations meanwhile.
/// GL thread only.
class AnimationManager {
public:
    AnimationManager() = default;
    AnimationManager(const AnimationManager&) = delete;
    AnimationManager& operator=(const AnimationManager&) = delete;
    ~AnimationManager() { ClearAllAnimationInfo(); }

    static IAnimValGetter* CreateKeyAnimGetterOnFly(AnimDataType type, const AnimValue* keys, unsigned count, bool loop,
                                                    bool spline);
    /// False when the name is taken.
    bool CreateKeyAnimGetterAsTemplate(const std::string& name, AnimDataType type, const AnimValue* keys,
                                       unsigned count, bool loop, bool spline);
    /// Null, owning nothing, while a setter runs or when the name is taken.
    AnimationState* CreateAnimStateAdv(const std::string& name, IAnimValGetter* getter, IAnimValSetter* setter,
                                       double speed);
    AnimationState* CreateAnimStateAdv(IAnimValGetter* getter, IAnimValSetter* setter, double speed);
    /// Null also when there is no such template.
    AnimationState* CreateAnimStateFromTemplateGetter(const std::string& name, const std::string& templateName,
                                                      IAnimValSetter* setter, double speed);
    AnimationState* CreateAnimStateFromTemplateGetter(const std::string& templateName, IAnimValSetter* setter,
                                                      double speed);
    void SafeDeleteAnimationState(const std::string& name) { m_deleting.push_back(name); }
    void BeginAnimSetter() { m_inSetter = true; }
    void EndAnimSetter() { m_inSetter = false; }
    /// A call from within a step does nothing.
    void Update(double seconds);
    /// Within a step it happens at the step's end.
    void ClearAllAnimationInfo();
    size_t GetAnimationCount() const { return m_states.size(); }

private:
    bool canCreate(const std::string& name) const { return !m_inSetter && !m_states.contains(name); }
    AnimationState* add(const std::string& name, IAnimValGetter* shared, FreeingPtr<IAnimValGetter> owned,
                        IAnimValSetter* setter, double speed);

    static inline NameGenerator m_state_name_gen{"_unname_anim_state_"};
    static inline NameGenerator m_getter_name_gen{"_unname_anim_getter_"};

    std::map<std::string, std::unique_ptr<AnimationState>> m_states;
    std::map<std::string, FreeingPtr<IAnimValGetter>> m_templates;
    std::vector<std::string> m_deleting;
    bool m_inSetter = false;
    bool m_updating = false;
    bool m_clearAfterUpdate = false;
};

}  // namespace quellix
