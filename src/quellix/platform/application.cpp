/*
 * Holds the pointer to the one application object, fills in the paths that the Java side reports,
 * and passes export, language and frame period requests on to JNI functions. A factory is stored
 * with setFactory, createFromFactory calls it, and the constructor registers the new object, so
 * sharedApplication answers null until then. After that, run calls the launch hook.
 */
#include "quellix/platform/application.h"

#include <array>
#include <string_view>

#include "foundation/io/file_system.h"
#include "foundation/log/log.h"
#include "foundation/text/format.h"
#include "quellix/platform/android/application_jni.h"

namespace quellix {
namespace {

CCApplication* g_sharedApplication = nullptr;
CCApplication::Factory g_factory;

void assertError(const char* function, int line) {
    const std::string text = formatText("%s function:%s line:%d", __FILE__, function, line);
    CCMessageBox(text.c_str(), "Assert error");
}

}  // namespace

CCApplication::CCApplication() {
    if (g_sharedApplication) assertError(__func__, __LINE__);
    g_sharedApplication = this;
    m_resourceRootPath = getSdcardRootPathJNI();
    m_cachePath = getSdcardCachePathJNI();
    // An empty cache path skips the check, so no directory is created for it.
    if (!m_cachePath.empty() && !XFileHelper::IsExist(m_cachePath)) SysPath::CreateDir(m_cachePath);
}

CCApplication::~CCApplication() {
    if (g_sharedApplication != this) assertError(__func__, __LINE__);
    g_sharedApplication = nullptr;
}

CCApplication* CCApplication::sharedApplication() { return g_sharedApplication; }

void CCApplication::setFactory(Factory factory) { g_factory = std::move(factory); }

// Null while no factory is set, so the caller has to check the result.
CCApplication* CCApplication::createFromFactory() { return g_factory ? g_factory() : nullptr; }

int CCApplication::run() {
    applicationDidFinishLaunching();
    return 0;
}

void CCApplication::setAnimationInterval(double interval) { setAnimationIntervalJNI(interval); }

int CCApplication::getCurrentLanguage() {
    // The index in this table is the number returned, so the order must match the numbering of
    // getCurrentLanguage: "ko" stands at index 7 and gives 7. The whole code is compared, and one
    // that is not listed falls through to 0, the same answer as "en".
    static constexpr std::array<std::string_view, 8> kCodes = {"en", "zh", "fr", "it", "de", "es", "ru", "ko"};
    const std::string code = getCurrentLanguageJNI();
    for (size_t i = 0; i < kCodes.size(); ++i) {
        if (code == kCodes[i]) return static_cast<int>(i);
    }
    return 0;
}

bool CCApplication::exportResourceFile(const char* path, bool flag) { return exportResourceFileJNI(path, flag); }

bool CCApplication::exportResourceDirectory(const char* path, bool flag) {
    return exportResourceDirectoryJNI(path, flag);
}

bool CCApplication::InitThreadExportEnv() { return InitThreadExportEnvJNI(); }

void CCApplication::UnInitThreadExportEnv() { UnInitThreadExportEnvJNI(); }

bool CCApplication::exportResourceFileAync(const char* path, bool flag) {
    return exportResourceFileAyncJNI(path, flag);
}

bool CCApplication::exportResourceDirectoryAync(const char* path, bool flag) {
    return exportResourceDirectoryAyncJNI(path, flag);
}

}  // namespace quellix
