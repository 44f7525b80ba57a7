#pragma once

namespace quellix {

/// Background music and sound effects, played by the Java side. Paths name a file on disk or an asset of the
/// APK ("assets/..."). GL thread only.
class AudioEngine {
public:
    static AudioEngine* sharedEngine();
    /// Stops everything and lets the Java side close its player.
    static void end();

    void playBackgroundMusic(const char* path, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying();
    /// 0 to 1.
    void setBackgroundMusicVolume(float volume);

    /// The effect's id, for `stopEffect`; 0 when it cannot be played.
    unsigned playEffect(const char* path, bool loop);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void setEffectsVolume(float volume);
};

}  // namespace quellix
