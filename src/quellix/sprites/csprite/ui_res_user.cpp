#include "quellix/sprites/csprite/ui_res_user.h"

#include <utility>

namespace quellix {

CCUIResUser::~CCUIResUser() = default;

void CCUIResUser::registerUserCallback(UIResLoadCallback* callback) {
    FreeingPtr<UIResLoadCallback> owned(callback);
    if (!owned) return;
    if (!m_loaded) {
        m_callbacks.push_back(std::move(owned));
        return;
    }
    owned->onSourceLoaded();
}

void CCUIResUser::onUISourceLoaded() {
    m_loaded = true;
    // A callback may register more, or destroy the node: the taken list is this call's own.
    std::vector<FreeingPtr<UIResLoadCallback>> callbacks = std::exchange(m_callbacks, {});
    for (FreeingPtr<UIResLoadCallback>& callback : callbacks) {
        callback->onSourceLoaded();
        callback.reset();
    }
}

}  // namespace quellix
