#pragma once

#include <string>

#include "quellix/script/script_handler.h"

namespace quellix {

/// Picks a photo from the library or the camera through the Java helper; a script function hears where it went.
/// GL thread only.
class ImagePicker {
public:
    static ImagePicker* Instance();
    static void Free();

    /// The function hears (ok, path) for this pick and the later ones. False when the picker did not open.
    bool OpenPhotoLibrary(int handler);
    bool OpenCamera(int handler);
    /// The Java side's answer.
    void OnPickFinish(bool ok, const char* path);

    /// Both paths are under the game root; the target's directories are made. False when the helper failed.
    bool ResizeJpegImage(const std::string& source, const std::string& target, int width, int height, int quality);

private:
    ScriptHandler m_handler;
};

}  // namespace quellix
