/*
 * Forwards the scripts' animation calls to one AnimationManager and advances it with a clock of
 * its own. The constructor runs Init, which makes both, and Release drops both; in between,
 * ManualUpdate hands the manager the time that passed. The calls that return bool test for the
 * manager first, so after Release they answer false instead of following a null pointer. Key frame
 * data takes one step more: it becomes a getter, which then goes down the custom getter path.
 */
#include "quellix/sprites/keyframe/game_animation_module.h"

namespace quellix {

GameAnimationModule* GameAnimationModule::Create() {
    if (!s_module) s_module = new GameAnimationModule();
    return s_module;
}

int GameAnimationModule::Init() {
    m_clock = std::make_unique<myTimerHolder>();
    m_manager = std::make_unique<AnimationManager>();
    return 0;
}

// Runs from the destructor too, so it must bear being called twice. The static pointer is cleared
// only when it names this object, and the next Create then makes a new module.
void GameAnimationModule::Release() {
    m_manager.reset();
    m_clock.reset();
    if (s_module == this) s_module = nullptr;
}

void GameAnimationModule::ManualUpdate() {
    if (!m_clock || !m_manager) return;
    m_clock->Update();
    // The clock must be updated first, or the elapsed time read here would be that of the previous
    // step. An elapsed 16 reaches the manager as 0.016; the floating divisor keeps the fraction.
    m_manager->Update(m_clock->GetLastElapseTimeI() / 1000.0);
}

bool GameAnimationModule::CreateKeyFrameAnimGetterAsTemplate(const char* name, AnimDataType type, const AnimValue* keys,
                                                             unsigned count, bool loop, bool spline) {
    return name && m_manager && m_manager->CreateKeyAnimGetterAsTemplate(name, type, keys, count, loop, spline);
}

bool GameAnimationModule::CreateAnimationByTemplateGetterWithName(const char* name, const char* templateName,
                                                                  IAnimValSetter* setter, double speed) {
    return name && templateName && m_manager &&
           m_manager->CreateAnimStateFromTemplateGetter(name, templateName, setter, speed);
}

bool GameAnimationModule::CreateAnimationByTemplateGetter(const char* templateName, IAnimValSetter* setter,
                                                          double speed) {
    return templateName && m_manager && m_manager->CreateAnimStateFromTemplateGetter(templateName, setter, speed);
}

bool GameAnimationModule::CreateAnimationByCustomGetterWithName(const char* name, IAnimValGetter* getter,
                                                                IAnimValSetter* setter, double speed) {
    // Refused, the getter is this call's to free.
    FreeingPtr<IAnimValGetter> owned(getter);
    if (!name || !m_manager || !m_manager->CreateAnimStateAdv(name, owned.get(), setter, speed)) return false;
    // The manager has accepted the getter, so the guard lets go of it; otherwise it would be freed
    // on return while still in use.
    owned.release();
    return true;
}

bool GameAnimationModule::CreateAnimationByCustomGetter(IAnimValGetter* getter, IAnimValSetter* setter, double speed) {
    FreeingPtr<IAnimValGetter> owned(getter);
    if (!m_manager || !m_manager->CreateAnimStateAdv(owned.get(), setter, speed)) return false;
    owned.release();
    return true;
}

bool GameAnimationModule::CreateAnimationByKeyFrameDataWithName(const char* name, IAnimValSetter* setter, double speed,
                                                                AnimDataType type, const AnimValue* keys,
                                                                unsigned count, bool loop, bool spline) {
    // The getter is made before the name is checked, and the call it goes to frees it when the
    // name is null.
    return CreateAnimationByCustomGetterWithName(
        name, CreateKeyFrameAnimValGetterOnFly(type, keys, count, loop, spline), setter, speed);
}

bool GameAnimationModule::CreateAnimationByKeyFrameData(IAnimValSetter* setter, double speed, AnimDataType type,
                                                        const AnimValue* keys, unsigned count, bool loop, bool spline) {
    return CreateAnimationByCustomGetter(CreateKeyFrameAnimValGetterOnFly(type, keys, count, loop, spline), setter,
                                         speed);
}

IAnimValGetter* GameAnimationModule::CreateKeyFrameAnimValGetterOnFly(AnimDataType type, const AnimValue* keys,
                                                                      unsigned count, bool loop, bool spline) {
    return AnimationManager::CreateKeyAnimGetterOnFly(type, keys, count, loop, spline);
}

void GameAnimationModule::ClearAllInfo() {
    if (m_manager) m_manager->ClearAllAnimationInfo();
}

}  // namespace quellix
