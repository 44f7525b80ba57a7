#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/object/ref.h"
#include "foundation/system/clock.h"
#include "quellix/scene/layer.h"
#include "resources/update/intro_film.h"

namespace quellix {

class CCControl;
class CCControlButton;
class CCLabelTTF;
class CCScale9Sprite;
class myCCSpriteUI;

/// The intro film that plays while the start-up update checks the version: the platform's logo, then six timed
/// steps of still pictures that pan or fade, with subtitles from `AlertCnLanguage`. A tap anywhere skips it; at its
/// end, or when skipped, it tells the application's `FilmPlayEnd`. GL thread only.
///
/// Everything sits in a root whose origin is the screen's centre. Times are milliseconds of the layer's own
/// stopwatch, started when it is made.
class myCCFilmLayer : public myCCLayer {
public:
    /// The value of the next step once the film is over.
    static constexpr int32_t kFilmOver = 8;
    /// The time at the start of each step that shows no subtitle.
    static constexpr uint32_t kSilentMilliseconds = 1'000;
    static constexpr size_t kSubtitleCapacity = 511;
    static constexpr int kSubtitleSlots = 5;
    static constexpr const char* kLogoFile = "/platform/logo.jpg";
    static constexpr const char* kFirstPictureFile = "res/film/filmstep1.jpg";

    static myCCFilmLayer* create() { return createObject<myCCFilmLayer>(); }

    myCCFilmLayer();
    ~myCCFilmLayer() override;
    bool init() override;

    /// Once a frame: moves the pictures and the subtitle, and ends the step whose time is up.
    void Update();
    void NotifyFilmEnd();
    void touchUpInsideActionJump(CCObject* sender, unsigned event);

    void StartOpenLoading();
    void StartStep1();
    void StartStep2();
    void StartStep3();
    void StartStep4();
    void StartStep5();
    void StartStep6();
    void StartNewStep();
    void FinishCurrentStep();

    // The curves of the running step at the last `Update`'s time.
    float GetBGMovePos() const;
    float GetBgFadeFactor() const;
    float GetPerfaceFactor() const;
    int GetPerfaceIndex() const;

    int32_t GetNextStep() const { return m_nextStep; }
    int32_t GetPanRange() const { return m_panRange; }
    uint32_t GetStepLength() const { return m_stepLength; }
    CCLabelTTF* GetSubtitleLabel() const { return m_subtitleLabel.get(); }
    myCCSpriteUI* GetStepPicture() const { return m_stepPicture.get(); }
    CCScale9Sprite* GetFirstPicture() const { return m_firstPicture.get(); }
    CCScale9Sprite* GetSplashPicture() const { return m_splashPicture.get(); }
    CCControlButton* GetSkipButton() const { return m_skipButton.get(); }

private:
    /// The step's clock, subtitles and fade points.
    void beginStep(int32_t next, uint32_t length, float fadeInEnd, float fadeOutStart,
                   std::initializer_list<const char*> subtitles);
    /// The still picture of steps 3 to 6.
    void showStepPicture(const char* file);
    /// The part of the step gone by: 0 at its start, 1 at its end.
    float stepFraction() const;
    /// The subtitles' time: each gets an equal share of the step after its silent start.
    uint32_t subtitleShare() const;

    Ref<CCControl> m_root;
    Ref<myCCSpriteUI> m_blackScreen;
    Ref<myCCSpriteUI> m_stepPicture;
    Ref<CCControlButton> m_skipButton;
    Ref<CCLabelTTF> m_subtitleLabel;
    Ref<CCScale9Sprite> m_splashPicture;
    Ref<CCScale9Sprite> m_firstPicture;
    int32_t m_nextStep = 0;
    float m_scale = 1;
    uint32_t m_now = 0;
    myTimer m_stopwatch;
    std::array<std::string, kSubtitleSlots> m_subtitles;
    int32_t m_subtitleCount = 0;
    int32_t m_panRange = 0;
    uint32_t m_stepStart = 0;
    uint32_t m_stepLength = 0;
    float m_fadeInEnd = 0;
    float m_fadeOutStart = 0;
};

/// The film layer as the application plays it.
class FilmLayerFilm final : public IntroFilm {
public:
    FilmLayerFilm() : m_layer(myCCFilmLayer::create()) {}

    myCCNode* layer() override;
    void Update() override { m_layer->Update(); }

    myCCFilmLayer* filmLayer() const { return m_layer.get(); }

private:
    Ref<myCCFilmLayer> m_layer;
};

}  // namespace quellix
