/*
 * Makes emitters, affectors and renderers for callers that know only a type name. An abstract
 * interface for each of the three kinds pairs that name with a creation call, and a template
 * implements it for a concrete class that can be constructed from a technique pointer. The name is
 * fixed when the factory is constructed. Creation hands the technique straight to the new object,
 * and the factory keeps no record of the result, so two calls give two separate heap objects.
 */
#pragma once

#include <string>
#include <utility>

namespace quellix {

// Declarations are enough while only pointers are passed; the concrete class must be complete
// where a template below is instantiated for it.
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

// The factory of one concrete class, under the type name that scripts give it.

template <class Emitter>
class EmitterFactoryOf final : public CCParticleEmitterFactory {
public:
    explicit EmitterFactoryOf(std::string type) : m_type(std::move(type)) {}
    std::string GetType() const override { return m_type; }
    // The technique is forwarded unchecked, so a null one reaches the constructor as null.
    myCCParticleEmitter* CreateEmitter(myCCParticleTechnique* technique) override { return new Emitter(technique); }

private:
    std::string m_type;
};

template <class Affector>
class AffectorFactoryOf final : public CCParticleAffectorFactory {
public:
    explicit AffectorFactoryOf(std::string type) : m_type(std::move(type)) {}
    std::string GetType() const override { return m_type; }
    myCCParticleAffector* CreateAffector(myCCParticleTechnique* technique) override { return new Affector(technique); }

private:
    std::string m_type;
};

template <class Renderer>
class RendererFactoryOf final : public CCParticleRendererFactory {
public:
    explicit RendererFactoryOf(std::string type) : m_type(std::move(type)) {}
    std::string GetType() const override { return m_type; }
    myCCParticleRenderer* CreateRenderer(myCCParticleTechnique* technique) override { return new Renderer(technique); }

private:
    std::string m_type;
};

}  // namespace quellix
