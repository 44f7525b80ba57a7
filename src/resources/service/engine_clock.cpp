#include "resources/service/engine_clock.h"

#include "quellix/base/director.h"

namespace quellix {
namespace {

EngineClockSource g_source = nullptr;

}  // namespace

uint32_t resourceEngineTime() { return g_source ? g_source() : myCCDirector::sharedDirector()->getEngTimeI(); }

void setResourceEngineClock(EngineClockSource source) { g_source = source; }

}  // namespace quellix
