#pragma once

namespace quellix {

/// Receives the back and menu keys; by default it ignores them.
class CCKeypadDelegate {
public:
    virtual ~CCKeypadDelegate() = default;

    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

}  // namespace quellix
