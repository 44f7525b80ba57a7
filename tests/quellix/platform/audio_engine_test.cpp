/*
 * Plays a generated WAV file through the shared audio engine, once with SDL's dummy driver and
 * once with a driver name that does not exist. The driver is picked through an environment
 * variable, so each test sets it before it starts the JVM and asks for the engine, and calls end()
 * when it is done.
 */
#include "quellix/platform/audio_engine.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <string>

#include "foundation/io/byte_writer.h"
#include "foundation/io/bytes.h"
#include "foundation/io/whole_file.h"
#include "support/jvm.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

/// A second of 16-bit mono silence as a WAV file; the fields are little-endian, as on the devices.
std::string writeWave(const std::string& path) {
    constexpr uint32_t kRate = 22050, kSamples = kRate;
    Bytes out;
    // Takes exactly four characters, without the terminator, so "fmt " needs its trailing space.
    const auto tag = [&](const char* text) { appendBytes(out, std::as_bytes(std::span(text, 4))); };
    tag("RIFF");
    // Counts everything after the first 8 bytes: 36 bytes of remaining headers plus 44100 of
    // samples, 44136 in all.
    appendValue<uint32_t>(out, 36 + kSamples * 2);
    tag("WAVE");
    tag("fmt ");
    appendValue<uint32_t>(out, 16);
    appendValue<uint16_t>(out, 1);  // PCM
    appendValue<uint16_t>(out, 1);  // mono
    appendValue<uint32_t>(out, kRate);
    // Bytes per second, then bytes per sample frame and bits per sample; one mono 16-bit sample
    // takes 2 bytes.
    appendValue<uint32_t>(out, kRate * 2);
    appendValue<uint16_t>(out, 2);
    appendValue<uint16_t>(out, 16);
    tag("data");
    appendValue<uint32_t>(out, kSamples * 2);
    out.resize(out.size() + kSamples * 2);
    EXPECT_TRUE(replaceFile(path, out));
    return path;
}

TEST(AudioEngineJvm, PlaysMusicAndEffectsThroughTheJavaSide) {
    // Overwriting matters because both tests set the same variable in one process environment.
    setenv("SDL_AUDIODRIVER", "dummy", /*overwrite=*/1);
    testJvm();
    TempDirectory directory;
    const std::string wave = writeWave(directory.path() + "/tune.wav");
    AudioEngine* audio = AudioEngine::sharedEngine();
    audio->playBackgroundMusic(wave.c_str(), true);
    audio->setBackgroundMusicVolume(0.5f);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());

    const unsigned effect = audio->playEffect(wave.c_str(), false);
    EXPECT_GT(effect, 0u);
    audio->stopEffect(effect);
    // A file that does not exist gives the id 0, which is why a started effect must have an id
    // above 0.
    EXPECT_EQ(audio->playEffect((directory.path() + "/none.wav").c_str(), false), 0u);

    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    AudioEngine::end();
}

TEST(AudioEngineJvm, IsSilentWithoutASoundDevice) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", /*overwrite=*/1);
    testJvm();
    TempDirectory directory;
    const std::string wave = writeWave(directory.path() + "/tune.wav");
    AudioEngine* audio = AudioEngine::sharedEngine();
    // The same calls as with a working driver must return normally; the music just never counts as
    // playing and the effect gets id 0.
    audio->playBackgroundMusic(wave.c_str(), true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->playEffect(wave.c_str(), false), 0u);
    AudioEngine::end();
}

}  // namespace
}  // namespace quellix
