#pragma once

#include <string>

#include "quellix/script/script_handler.h"

namespace quellix {

/// Records the player's voice through the Java helper; a script function hears of each finished recording.
/// GL thread only.
class SoundRecorder {
public:
    static SoundRecorder* Instance();
    static void Free();

    /// The function replaces the previous one. False when the recording did not start.
    bool StartRecord(int handler);
    /// Tells the function (ok, path, seconds); false when nothing was recorded.
    bool StopRecord();
    void PlayRecord(const char* path);
    /// Deletes the file of that name in "record" under the cache directory.
    void RemoveRecord(const std::string& name);
    float GetCurSoundLevel() const { return 0; }

private:
    void OnRecordFinish(bool ok, const std::string& path, int seconds);

    ScriptHandler m_handler;
};

}  // namespace quellix
