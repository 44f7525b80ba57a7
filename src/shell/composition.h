#pragma once

namespace quellix {

/// Fills every hook through which a lower level reaches the subsystems above it. Call once, before the director
/// and the Lua engine are created.
void composeSubsystems();

}  // namespace quellix
