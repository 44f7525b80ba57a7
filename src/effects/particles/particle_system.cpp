#include "effects/particles/particle_system.h"

#include <cmath>

namespace quellix {

float myCCMyParticleSystem::GetCyclePosition() const {
    if (m_cycleTime < 0.00001f) return 0;
    const float cycles = m_playTime / m_cycleTime;
    return cycles - std::trunc(cycles);
}

}  // namespace quellix
