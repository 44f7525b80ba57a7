#include "resources/service/engine_clock.h"

#include "quellix/base/director.h"

namespace quellix {
namespace {

EngineClockSource g_source = nullptr;

}  // namespace

uint32_t resourceEngineTime() {
    if (g_source) return g_source();
    // After the end of the game the clock stands still.
    const myCCDirector* director = myCCDirector::sharedDirector();
    return director ? director->getEngTimeI() : 0;
}

void setResourceEngineClock(EngineClockSource source) { g_source = source; }

}  // namespace quellix
