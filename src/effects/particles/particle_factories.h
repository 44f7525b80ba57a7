#pragma once

#include <string>

namespace quellix {

class myCCParticleAffector;
class myCCParticleEmitter;
class myCCParticleRenderer;
class myCCParticleTechnique;

// What makes the emitters, affectors and renderers that scripts name by type.

class CCParticleEmitterFactory {
public:
    virtual ~CCParticleEmitterFactory() = default;
    virtual std::string GetType() const = 0;
    virtual myCCParticleEmitter* CreateEmitter(myCCParticleTechnique* technique) = 0;
};

class CCParticleAffectorFactory {
public:
    virtual ~CCParticleAffectorFactory() = default;
    virtual std::string GetType() const = 0;
    virtual myCCParticleAffector* CreateAffector(myCCParticleTechnique* technique) = 0;
};

class CCParticleRendererFactory {
public:
    virtual ~CCParticleRendererFactory() = default;
    virtual std::string GetType() const = 0;
    virtual myCCParticleRenderer* CreateRenderer(myCCParticleTechnique* technique) = 0;
};

}  // namespace quellix
