#include "resources/update/screens/film_layer.h"

#include <memory>
#include <optional>

#include "extensions/controls/scale9_sprite.h"
#include "quellix/label/label_ttf.h"
#include "quellix/scene/scene.h"
#include "support/screen_host.h"

namespace quellix {
namespace {

/// The application's film in the first scene above where the loading layer would be, updated after each frame as
/// the application's frame hook updates it.
class FilmLayer : public ScreenHost {
protected:
    void startFilm(const std::string& tables) {
        start(tables, [&](myCCScene* scene) {
            film = IntroFilm::create();
            ASSERT_NE(film, nullptr);
            scene->addChild(film->layer(), 20);
        });
        layer = static_cast<FilmLayerFilm*>(film.get())->filmLayer();
        film->Update();
    }
    /// A frame `milliseconds` after the last, then the film's update.
    void play(int milliseconds) {
        frames(1, milliseconds);
        film->Update();
    }
    /// Bright pixels in the subtitle's line, a third of the screen below its centre.
    int subtitlePixels() {
        int bright = 0;
        for (int x = -150; x < 150; ++x) {
            for (int y = -213 - 12; y < -213 + 12; ++y) bright += (pixelAt(x, y) >> 24) > 200 ? 1 : 0;
        }
        return bright;
    }

    std::unique_ptr<IntroFilm> film;
    myCCFilmLayer* layer = nullptr;
};

TEST_F(FilmLayer, PlaysItsStepsForTheirTimesWithoutPicturesOrTextsAndTellsTheEndOnce) {
    // No splash time: the first update starts step 1.
    startFilm("");
    struct Step {
        uint32_t length;
        int32_t next;
    };
    const Step steps[] = {{8'000, 2}, {1'000, 3}, {6'000, 4}, {6'000, 5}, {3'000, 6}, {8'000, 7}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.next);
        EXPECT_EQ(layer->GetNextStep(), step.next);
        EXPECT_EQ(layer->GetStepLength(), step.length);
        play(static_cast<int>(step.length) - 1);
        EXPECT_EQ(layer->GetNextStep(), step.next);
        EXPECT_STREQ(layer->GetSubtitleLabel()->getString(), "") << "a missing text is an empty subtitle";
        EXPECT_EQ(filmEnds(), 0);
        play(1);
    }
    EXPECT_EQ(layer->GetNextStep(), myCCFilmLayer::kFilmOver);
    EXPECT_EQ(filmEnds(), 1);
    play(10'000);
    EXPECT_EQ(filmEnds(), 1);
}

TEST_F(FilmLayer, ShowsThePlatformsLogoForTheSplashTimeFirst) {
    writePicture("platform/logo.jpg", 960, 640, {255, 0, 0});
    startFilm("PlatformTable = {common = {show_splash_time = 2000}}");
    EXPECT_EQ(layer->GetNextStep(), 1);
    ASSERT_NE(layer->GetSplashPicture(), nullptr);
    play(16);
    EXPECT_EQ(colourAt(0, 0), "red");
    EXPECT_EQ(colourAt(-470, 310), "red") << "the logo covers the screen";
    play(2'000 - 17);
    EXPECT_EQ(layer->GetNextStep(), 1);
    play(1);
    EXPECT_EQ(layer->GetNextStep(), 2);
    EXPECT_EQ(layer->GetSplashPicture(), nullptr);
    play(16);
    EXPECT_EQ(colourAt(0, 0), "black");
}

TEST_F(FilmLayer, PansTheFirstPictureAndFadesItsThreeSubtitlesInTurn) {
    writePicture("res/film/filmstep1.jpg", 1280, 640, {0, 255, 0});
    // The second text is longer than a subtitle holds: it is cut to whole characters.
    startFilm(R"(AlertCnLanguage = {film_step_1_1 = 'One', film_step_1_2 = string.rep('é', 300),
                                    film_step_1_3 = 'Three'})");
    std::string cut;
    for (int i = 0; i < 255; ++i) cut += "é";
    // At 960 × 640 the pan runs over 1280 - 960 units, from -160 to 160.
    ASSERT_EQ(layer->GetPanRange(), 320);
    ASSERT_NE(layer->GetFirstPicture(), nullptr);
    // Each subtitle has (8000 - 1000) / 3 = 2333 ms after the first second, in which the first is there but unseen,
    // and fades over 11.4 % of its time at either end.
    struct Moment {
        uint32_t at;
        std::string text;
        uint8_t opacity;
        std::optional<float> picture;
    };
    const Moment moments[] = {
        {500, "One", 0, -160},   {914, "One", 0, -160},     {1'100, "One", 95, {}},     {2'000, "One", 255, {}},
        {3'333, "One", 0, {}},   {3'334, cut, 0, {}},       {4'000, cut, 255, 0},       {5'666, cut, 0, {}},
        {5'667, "Three", 0, {}}, {7'000, "Three", 255, {}}, {7'086, "Three", 255, 160},
    };
    uint32_t now = 0;
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.at);
        play(static_cast<int>(moment.at - now));
        now = moment.at;
        EXPECT_EQ(layer->GetNextStep(), 2);
        EXPECT_EQ(layer->GetSubtitleLabel()->getString(), moment.text);
        EXPECT_EQ(layer->GetSubtitleLabel()->getOpacity(), moment.opacity);
        if (moment.picture) {
            EXPECT_NEAR(layer->GetFirstPicture()->getPositionX(), *moment.picture, 0.01);
        }
    }
    play(8'000 - 7'086);
    EXPECT_EQ(layer->GetNextStep(), 3);
    EXPECT_EQ(layer->GetFirstPicture(), nullptr) << "step 2 is a second of black";
    EXPECT_EQ(layer->GetPanRange(), 0);
}

TEST_F(FilmLayer, ShowsTheSubtitleWithItsStrokeOverThePicture) {
    writePicture("res/film/filmstep1.jpg", 1280, 640, {0, 255, 0});
    startFilm("AlertCnLanguage = {film_step_1_1 = 'A subtitle', film_step_1_2 = 'B', film_step_1_3 = 'C'}");
    play(16);
    EXPECT_EQ(colourAt(0, 0), "green");
    EXPECT_LT(subtitlePixels(), 20);
    play(2'000);
    EXPECT_GT(subtitlePixels(), 40);
    // Wider than the screen by its pan range, the picture covers it all along the pan.
    for (float x : {-470.0f, 470.0f}) EXPECT_EQ(colourAt(x, 300), "green");
    // The stroke that was asked for while the label was empty shows with its first text.
    EXPECT_NE(layer->GetSubtitleLabel()->getActionByTag(CCLabelTTF::kStrokeTag), nullptr);
    saveFrame("film_step_1.png");
}

TEST_F(FilmLayer, EndsAtATapAnywhereOrOnTheSkipButtonOncePerTap) {
    startFilm("");
    play(16);
    tap(200, 100);
    EXPECT_EQ(layer->GetNextStep(), myCCFilmLayer::kFilmOver);
    EXPECT_EQ(filmEnds(), 1);
    tap(-200, -100);
    EXPECT_EQ(filmEnds(), 2);
    play(30'000);
    EXPECT_EQ(filmEnds(), 2) << "an ended film is still";
    // The skip button in the upper right corner takes its tap alone.
    tap(width() / 2.0f - 75, height() / 2.0f - 35);
    EXPECT_EQ(filmEnds(), 3);
}

}  // namespace
}  // namespace quellix
