#pragma once

#include "quellix/platform/application.h"

namespace quellix {

/// The game's application object: it starts the game inside the first surface creation, and stops and starts
/// the director's animation when the game leaves and regains the screen.
class myAppDelegate : public CCApplication {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void myframeUpdate() override;

    /// Set when the SDK's sign-in opens: its window takes the screen for a moment.
    static inline bool IsTemporaryDisableStopAnimationOnBackground = false;
    /// Set when the SDK asks for a new sign-in; the frame hook acts on it.
    static inline bool IsForceReLogin = false;
};

}  // namespace quellix
