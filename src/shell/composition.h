#pragma once

#include "quellix/base/director.h"

namespace quellix {

/// The director's services as the game composes them: its rows of long-lived services, its purges, its labels and
/// its answers about resources.
DirectorServices directorServices();

/// Fills every hook through which a lower level reaches the subsystems above it. Call once, before the director
/// and the Lua engine are created.
void composeSubsystems();

}  // namespace quellix
