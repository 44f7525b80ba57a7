// The natives of org.quellix.host.HostAudio: background music and sound effects through SDL_mixer. Without a
// sound device nothing opens, and every call does nothing: the game plays silent.
#include <SDL.h>
#include <SDL_mixer.h>
#include <jni.h>

#include <cstdio>
#include <map>
#include <vector>

namespace {

// True between a successful open and the next close. The natives call SDL_mixer for playback only
// while it is set.
bool g_open = false;
Mix_Music* g_music = nullptr;
std::vector<jbyte> g_musicBytes;      // what g_music plays from
std::map<int, Mix_Chunk*> g_effects;  // by channel
// Kept apart from the device, so a volume set while it is closed applies to effects played after
// it opens.
float g_effectsVolume = 1.0f;

// Copies a Java array into native memory. A null or empty array gives an empty vector.
std::vector<jbyte> bytesOf(JNIEnv* env, jbyteArray data) {
    std::vector<jbyte> bytes(data ? env->GetArrayLength(data) : 0);
    if (!bytes.empty()) env->GetByteArrayRegion(data, 0, static_cast<jsize>(bytes.size()), bytes.data());
    return bytes;
}

// Does nothing harmful when no music is loaded. The music goes before its bytes, because it
// streams from them without a copy.
void stopMusic() {
    if (g_music) {
        Mix_HaltMusic();
        Mix_FreeMusic(g_music);
    }
    g_music = nullptr;
    g_musicBytes.clear();
}

// Frees the chunks whose channels have gone quiet, whether they ended or were halted. It runs at
// the start of playEffect, so a finished sound keeps its memory until then or until close.
void freeFinishedEffects() {
    for (auto effect = g_effects.begin(); effect != g_effects.end();) {
        if (Mix_Playing(effect->first)) {
            ++effect;
        } else {
            Mix_FreeChunk(effect->second);
            effect = g_effects.erase(effect);
        }
    }
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_org_quellix_host_HostAudio_open(JNIEnv*, jclass) {
    if (g_open) return JNI_TRUE;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        std::fprintf(stderr, "HostAudio: no sound device, so the game plays silent: %s\n", SDL_GetError());
        // If only Mix_OpenAudio failed, the audio subsystem is already up and has to be shut down
        // again.
        if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return JNI_FALSE;
    }
    // Up to 16 effects sound at once; while all are busy, playEffect returns 0.
    Mix_AllocateChannels(16);
    g_open = true;
    return JNI_TRUE;
}

JNIEXPORT void JNICALL Java_org_quellix_host_HostAudio_close(JNIEnv*, jclass) {
    if (!g_open) return;
    stopMusic();
    // Channels stop before their chunks are freed, and the chunks are freed while the mixer is
    // still open.
    Mix_HaltChannel(-1);
    for (const auto& [channel, chunk] : g_effects) Mix_FreeChunk(chunk);
    g_effects.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = false;
}

JNIEXPORT jboolean JNICALL Java_org_quellix_host_HostAudio_playMusic(JNIEnv* env, jclass, jbyteArray data,
                                                                     jboolean loop) {
    if (!g_open) return JNI_FALSE;
    stopMusic();
    // Filled only after stopMusic, which clears this vector. It must stay unchanged while g_music
    // exists, since the stream below reads straight from it.
    g_musicBytes = bytesOf(env, data);
    SDL_RWops* stream = SDL_RWFromConstMem(g_musicBytes.data(), static_cast<int>(g_musicBytes.size()));
    g_music = stream ? Mix_LoadMUS_RW(stream, /*freesrc=*/1) : nullptr;
    // For music, -1 repeats without end and 1 plays once.
    if (!g_music || Mix_PlayMusic(g_music, loop ? -1 : 1) != 0) {
        std::fprintf(stderr, "HostAudio: cannot play the music: %s\n", Mix_GetError());
        stopMusic();
        return JNI_FALSE;
    }
    return JNI_TRUE;
}

JNIEXPORT void JNICALL Java_org_quellix_host_HostAudio_stopMusic(JNIEnv*, jclass) {
    if (g_open) stopMusic();
}

JNIEXPORT void JNICALL Java_org_quellix_host_HostAudio_pauseMusic(JNIEnv*, jclass) {
    if (g_open) Mix_PauseMusic();
}

JNIEXPORT void JNICALL Java_org_quellix_host_HostAudio_resumeMusic(JNIEnv*, jclass) {
    if (g_open) Mix_ResumeMusic();
}

JNIEXPORT jboolean JNICALL Java_org_quellix_host_HostAudio_isMusicPlaying(JNIEnv*, jclass) {
    // SDL_mixer counts paused music as playing, hence the separate check.
    return g_open && g_music && Mix_PlayingMusic() && !Mix_PausedMusic() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_org_quellix_host_HostAudio_setMusicVolume(JNIEnv*, jclass, jfloat volume) {
    // Clamped before scaling, as the mixer takes a negative volume as a query: 0.5 gives 64 of
    // 128, and 3.0 gives 128.
    if (g_open) Mix_VolumeMusic(static_cast<int>(SDL_clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

JNIEXPORT jint JNICALL Java_org_quellix_host_HostAudio_playEffect(JNIEnv* env, jclass, jbyteArray data, jboolean loop) {
    if (!g_open) return 0;
    freeFinishedEffects();
    const std::vector<jbyte> bytes = bytesOf(env, data);
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The chunk decodes the whole sound: the bytes may go afterwards.
    Mix_Chunk* chunk = stream ? Mix_LoadWAV_RW(stream, /*freesrc=*/1) : nullptr;
    if (!chunk) return 0;
    Mix_VolumeChunk(chunk, static_cast<int>(g_effectsVolume * MIX_MAX_VOLUME));
    // The first -1 asks for any free channel. Here 0 repeats means playing once, unlike the count
    // for music.
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
        Mix_FreeChunk(chunk);
        return 0;
    }
    g_effects[channel] = chunk;
    // Ids start at 1, so channel 0 becomes 1 and 0 is left to mean that nothing plays.
    return channel + 1;
}

JNIEXPORT void JNICALL Java_org_quellix_host_HostAudio_stopEffect(JNIEnv*, jclass, jint id) {
    // Id 0 must be turned away: it would become channel -1, which halts every channel. The chunk
    // stays in g_effects for freeFinishedEffects to release.
    if (g_open && id > 0) Mix_HaltChannel(id - 1);
}

JNIEXPORT void JNICALL Java_org_quellix_host_HostAudio_stopAllEffects(JNIEnv*, jclass) {
    if (g_open) Mix_HaltChannel(-1);
}

JNIEXPORT void JNICALL Java_org_quellix_host_HostAudio_setEffectsVolume(JNIEnv*, jclass, jfloat volume) {
    g_effectsVolume = SDL_clamp(volume, 0.0f, 1.0f);
    if (g_open) Mix_Volume(-1, static_cast<int>(g_effectsVolume * MIX_MAX_VOLUME));
}

}  // extern "C"
