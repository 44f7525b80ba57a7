#pragma once

#include <cstdint>
#include <string>

namespace quellix {

// The application's calls into the Java helpers. Each looks its method up on every call and gives the value
// named in its comment when the method is missing.

/// Called with the text the dialog returns, and the context given with it.
using EditTextCallback = void (*)(const char* text, void* context);

/// Opens the Java edit-text dialog; its answer goes to `callback`. Nothing happens without a message.
void showEditTextDialogJNI(const char* title, const char* message, int inputMode, int inputFlag, int returnType,
                           int maxLength, EditTextCallback callback, void* context);
/// Forgets the stored callback when it was given with `context`, whose owner is going away; its answer is dropped.
void clearEditTextCallbackJNI(void* context);
/// Hands the dialog's answer to the stored callback, if any.
void deliverEditTextResult(const char* text);

void terminateProcessJNI();
/// Empty when missing.
std::string getPackageNameJNI();
std::string getCurrentLanguageJNI();
void enableAccelerometerJNI();
void disableAccelerometerJNI();
/// In seconds; the Java side takes whole milliseconds.
void setAccelerometerIntervalJNI(float interval);
void setAnimationIntervalJNI(double seconds);
/// -1 when missing.
int getDPIJNI();
/// 0 when missing.
float getScreenWidthJNI();
float getScreenHeightJNI();
float getScreenMetricsWidthJNI();
float getScreenMetricsHeightJNI();
float getScreenInchesJNI();
/// 0 for a null text or one that is not UTF-8, without asking Java.
float getStringSizeWithFontJNI(const char* text, const char* font, int size);
std::string getSdcardRootPathJNI();
std::string getSdcardCachePathJNI();
int64_t getHeapSizeTotalJNI();
int64_t getHeapAllocateSizeJNI();
int64_t getHeapFreeSizeJNI();
int64_t getVailMemoryJNI();
/// Copies an asset of the APK into the writable directory; false when it cannot, or when missing.
bool exportResourceFileJNI(const char* path, bool flag);
bool exportResourceDirectoryJNI(const char* path, bool flag);
/// Keeps the two export methods with a global class reference, for the export threads. False when the directory
/// export is missing.
bool InitThreadExportEnvJNI();
/// Drops them; a later export on a thread answers false.
void UnInitThreadExportEnvJNI();
/// The same exports from any thread, attached to the VM for the one call.
bool exportResourceFileAyncJNI(const char* path, bool flag);
bool exportResourceDirectoryAyncJNI(const char* path, bool flag);
int getFontSizeAccordingHeightJni(int height);
std::string getStringWithEllipsisJni(const char* text, float width, float fontSize);
void setKeyboardStateJNI(bool open);

}  // namespace quellix
