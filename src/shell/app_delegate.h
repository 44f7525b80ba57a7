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
};

}  // namespace quellix
