#pragma once

#include <string>
#include <vector>

#include "foundation/memory/freeing_ptr.h"

namespace quellix {

/// Run once a UI node's image is there; `Free` follows each call, or comes alone when the node goes first.
class UIResLoadCallback {
public:
    virtual void onSourceLoaded() = 0;
    virtual void Free() = 0;

protected:
    ~UIResLoadCallback() = default;
};

/// A second base of UI nodes whose image arrives later: callbacks registered with it run once it has.
class CCUIResUser {
public:
    CCUIResUser() = default;
    CCUIResUser(const CCUIResUser&) = delete;
    CCUIResUser& operator=(const CCUIResUser&) = delete;
    virtual ~CCUIResUser();

    virtual std::string getResName() { return m_resName; }
    virtual std::string getImageName() { return m_imageName; }

    /// Runs the callback at once when the image is there, else when it arrives.
    void registerUserCallback(UIResLoadCallback* callback);
    /// The image has arrived: runs the waiting callbacks in the order they came.
    void onUISourceLoaded();
    bool isUISourceLoaded() const { return m_loaded; }

protected:
    bool m_loaded = false;
    std::vector<FreeingPtr<UIResLoadCallback>> m_callbacks;
    std::string m_resName;
    std::string m_imageName;
};

}  // namespace quellix
