#pragma once

#include <list>

#include "effects/particles/particle.h"
#include "quellix/scene/node.h"

namespace quellix {

class myCCMyParticleSystem;

/// One layer of a particle effect: emitters, affectors and a renderer over the particles of its pools.
class myCCParticleTechnique : public myCCNode {
public:
    static constexpr float DEFAULT_WIDTH = 64;
    static constexpr float DEFAULT_HEIGHT = 64;
    static constexpr float DEFAULT_DEPTH = 64;

    explicit myCCParticleTechnique(myCCMyParticleSystem* parent) : m_parentSystem(parent) {}

    myCCMyParticleSystem* GetParentSystem() const { return m_parentSystem; }

    float GetDefaultWidth() const { return m_defaultWidth; }
    float GetDefaultHeight() const { return m_defaultHeight; }
    float GetDefaultDepth() const { return m_defaultDepth; }
    void SetDefaultWidth(float width) { m_defaultWidth = width; }
    void SetDefaultHeight(float height) { m_defaultHeight = height; }
    void SetDefaultDepth(float depth) { m_defaultDepth = depth; }

    /// Live particles in the order of their emission. Nodes move between lists by relinking.
    std::list<myCCParticle*>& GetActiveParticles() { return m_activeParticles; }

private:
    myCCMyParticleSystem* m_parentSystem;
    float m_defaultWidth = DEFAULT_WIDTH;
    float m_defaultHeight = DEFAULT_HEIGHT;
    float m_defaultDepth = DEFAULT_DEPTH;
    std::list<myCCParticle*> m_activeParticles;
};

}  // namespace quellix
