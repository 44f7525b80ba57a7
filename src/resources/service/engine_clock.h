#pragma once

#include <cstdint>

namespace quellix {

/// The engine clock in whole milliseconds, as the resources read it: the director's frame clock unless another
/// source was set. GL thread only.
uint32_t resourceEngineTime();

using EngineClockSource = uint32_t (*)();
/// Null puts the director's clock back.
void setResourceEngineClock(EngineClockSource source);

}  // namespace quellix
