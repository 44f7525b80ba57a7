/*
 * Copies a particle's attributes to another, which keeps its own size, texture rectangle,
 * animation start, visual index, colour hint, and live-forever and enabled flags.
 */
#include "effects/particles/particle.h"

namespace quellix {

void myCCParticle::CopyAttributesTo(myCCParticle* target) const {
    if (!target) return;
    target->m_type = m_type;
    target->m_position = m_position;
    target->m_direction = m_direction;
    target->m_timeToLive = m_timeToLive;
    target->m_totalTimeToLive = m_totalTimeToLive;
    target->m_color = m_color;
    target->m_emitter = m_emitter;
    target->m_rotation = m_rotation;
}

}  // namespace quellix
