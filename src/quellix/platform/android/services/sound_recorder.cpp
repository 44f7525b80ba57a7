#include "quellix/platform/android/services/sound_recorder.h"

#include "foundation/io/file_system.h"
#include "foundation/io/path_guard.h"
#include "foundation/log/log.h"
#include "foundation/object/shared_instance.h"
#include "quellix/platform/android/java_call.h"
#include "quellix/platform/application.h"
#include "resources/packs/path_tool.h"

namespace quellix {
namespace {

constexpr JavaClass kSoundRecorderHelper("org/quellix/lib/SoundRecorderHelper");

SharedInstance<SoundRecorder> g_instance;

}  // namespace

SoundRecorder* SoundRecorder::Instance() { return g_instance.get(); }

void SoundRecorder::Free() { g_instance.purge(); }

bool SoundRecorder::StartRecord(int handler) {
    m_handler.reset(handler);
    return kSoundRecorderHelper.call<bool>("startRecord").value_or(false);
}

bool SoundRecorder::StopRecord() {
    const std::string path = kSoundRecorderHelper.call<std::string>("stopRecord").value_or("");
    const int seconds = kSoundRecorderHelper.call<int>("getRecordSecond").value_or(0);
    if (path.empty()) {
        OnRecordFinish(false, "", 0);
        return false;
    }
    OnRecordFinish(true, path, seconds);
    return true;
}

void SoundRecorder::OnRecordFinish(bool ok, const std::string& path, int seconds) {
    m_handler.invoke("SoundRecorder::OnRecordFinish", ok, path.c_str(), seconds);
}

void SoundRecorder::PlayRecord(const char* path) { kSoundRecorderHelper.call("playRecord", path); }

void SoundRecorder::RemoveRecord(const std::string& name) {
    // The director's cache path is the application's.
    const CCApplication* application = CCApplication::sharedApplication();
    if (!application) return;
    const std::string directory = myPathTool::CombinePath(application->getCachePath(), "record");
    // A recording's name may come from another player's message.
    if (!staysInsideRoot(directory, directory + "/" + name)) {
        CCLog(kLogError, "SoundRecorder::RemoveRecord refuses %s", name.c_str());
        return;
    }
    XFileHelper::DeleteFileOrDirectory(myPathTool::CombinePath(directory, name));
}

}  // namespace quellix
