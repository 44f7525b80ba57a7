/*
 * Forwards playback requests by method name to the Java helper and keeps no playback state on this
 * side. File paths are first resolved by CCFileUtils, so the helper receives an absolute path or
 * an "assets/..." name whenever the file was found. Where an answer is expected but none comes
 * back, false or 0 stands in for it.
 */
#include "quellix/platform/audio_engine.h"

#include <string>

#include "foundation/object/shared_instance.h"
#include "quellix/platform/android/java_call.h"
#include "quellix/platform/file_utils.h"

namespace quellix {
namespace {

/// Where the Java side finds the file: a relative path resolves as every file does.
std::string located(const char* path) { return CCFileUtils::sharedFileUtils()->fullPathForFilename(path ? path : ""); }

}  // namespace

AudioEngine* AudioEngine::sharedEngine() {
    static SharedInstance<AudioEngine> engine;
    return engine.get();
}

void AudioEngine::end() { kQuellixHelper.call("endAudio"); }

void AudioEngine::playBackgroundMusic(const char* path, bool loop) {
    if (path) kQuellixHelper.call("playBackgroundMusic", located(path), loop);
}

void AudioEngine::stopBackgroundMusic() { kQuellixHelper.call("stopBackgroundMusic"); }

void AudioEngine::pauseBackgroundMusic() { kQuellixHelper.call("pauseBackgroundMusic"); }

void AudioEngine::resumeBackgroundMusic() { kQuellixHelper.call("resumeBackgroundMusic"); }

bool AudioEngine::isBackgroundMusicPlaying() {
    return kQuellixHelper.call<bool>("isBackgroundMusicPlaying").value_or(false);
}

void AudioEngine::setBackgroundMusicVolume(float volume) { kQuellixHelper.call("setBackgroundMusicVolume", volume); }

unsigned AudioEngine::playEffect(const char* path, bool loop) {
    if (!path) return 0;
    // A missing answer becomes 0, and the next line turns a negative one into 0 as well, so -1
    // never reaches the caller as a huge unsigned id.
    const int32_t id = kQuellixHelper.call<int32_t>("playEffect", located(path), loop).value_or(0);
    return id > 0 ? static_cast<unsigned>(id) : 0;
}

// playEffect hands out only positive int32 values, so casting one back to the signed type changes
// nothing.
void AudioEngine::stopEffect(unsigned id) { kQuellixHelper.call("stopEffect", static_cast<int32_t>(id)); }

void AudioEngine::stopAllEffects() { kQuellixHelper.call("stopAllEffects"); }

void AudioEngine::setEffectsVolume(float volume) { kQuellixHelper.call("setEffectsVolume", volume); }

}  // namespace quellix
