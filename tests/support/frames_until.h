#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace quellix {

/// Runs `frame` until `done` holds, for work that ends on other threads; false when it has not after 20 s.
inline bool runFramesUntil(const std::function<void()>& frame, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        frame();
        std::this_thread::yield();
    }
    return true;
}

}  // namespace quellix
