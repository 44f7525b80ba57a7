#pragma once

#include <gmock/gmock.h>

#include <string>
#include <string_view>

#include "quellix/base/director.h"
#include "quellix/base/scheduler.h"
#include "support/loopback_http_server.h"

namespace quellix {

/// Draws frames of the director's scheduler until `arrived` holds; false when it never does. The worker's pace is
/// its own, so the bound is a count of frames, not a time.
template <class Condition>
bool runFramesUntil(Condition arrived) {
    constexpr long kMaxFrames = 50'000'000;
    myCCScheduler* scheduler = myCCDirector::sharedDirector()->getScheduler();
    for (long frame = 0; frame < kMaxFrames; ++frame) {
        if (arrived()) return true;
        scheduler->update(1.0f / 60);
        std::this_thread::yield();
    }
    return arrived();
}

}  // namespace quellix
