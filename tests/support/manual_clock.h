#pragma once

#include <atomic>

#include "foundation/system/clock.h"

namespace quellix {

/// While it lives, the library's wall clock moves only when the test says so.
class ManualClock {
public:
    explicit ManualClock(int64_t epochSeconds = 1'700'000'000) {
        s_now = epochSeconds * 1'000'000;
        setWallClock([] { return s_now.load(); });
    }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;
    ~ManualClock() { setWallClock(nullptr); }

    void advanceMicroseconds(int64_t count) { s_now += count; }
    void advanceMilliseconds(int64_t count) { advanceMicroseconds(count * 1000); }

private:
    static inline std::atomic<int64_t> s_now;
};

}  // namespace quellix
