#pragma once

#include <functional>
#include <memory>

namespace quellix {

class myCCNode;

/// The intro film that plays while the start-up update runs. The film itself is made where the levels are wired
/// together; without one no film is shown. GL thread only.
class IntroFilm {
public:
    using Factory = std::function<std::unique_ptr<IntroFilm>()>;
    static void setFactory(Factory factory) { s_factory = std::move(factory); }
    /// Null when no film is wired in.
    static std::unique_ptr<IntroFilm> create() { return s_factory ? s_factory() : nullptr; }

    virtual ~IntroFilm() = default;
    /// The layer, which the film retains for as long as it lives.
    virtual myCCNode* layer() = 0;
    /// Once a frame while it plays. At its end, or when the player skips it, it calls the application's
    /// `FilmPlayEnd`.
    virtual void Update() = 0;

private:
    static inline Factory s_factory;
};

}  // namespace quellix
