#include "quellix/sprites/csprite/ui_res_user.h"

#include <utility>

namespace quellix {

CCUIResUser::~CCUIResUser() {
    for (UIResLoadCallback* callback : m_callbacks) callback->Free();
}

void CCUIResUser::registerUserCallback(UIResLoadCallback* callback) {
    if (!callback) return;
    if (!m_loaded) {
        m_callbacks.push_back(callback);
        return;
    }
    callback->onSourceLoaded();
    callback->Free();
}

void CCUIResUser::onUISourceLoaded() {
    m_loaded = true;
    // A callback may register more, or destroy the node: the taken list is this call's own.
    const std::vector<UIResLoadCallback*> callbacks = std::exchange(m_callbacks, {});
    for (UIResLoadCallback* callback : callbacks) {
        callback->onSourceLoaded();
        callback->Free();
    }
}

}  // namespace quellix
