#include "quellix/platform/android/services/image_picker.h"

#include "foundation/io/file_system.h"
#include "foundation/object/shared_instance.h"
#include "quellix/platform/android/java_call.h"
#include "resources/service/res_service.h"

namespace quellix {
namespace {

constexpr JavaClass kImagePickerHelper("org/quellix/lib/ImagePickerHelper");

SharedInstance<ImagePicker> g_instance;

}  // namespace

ImagePicker* ImagePicker::Instance() { return g_instance.get(); }

void ImagePicker::Free() { g_instance.purge(); }

// The handler that is replaced is given back to the script engine, which would otherwise keep it for ever.
bool ImagePicker::OpenPhotoLibrary(int handler) {
    m_handler.reset(handler);
    return kImagePickerHelper.call<bool>("openPhotoLibrary").value_or(false);
}

bool ImagePicker::OpenCamera(int handler) {
    m_handler.reset(handler);
    return kImagePickerHelper.call<bool>("openCamera").value_or(false);
}

void ImagePicker::OnPickFinish(bool ok, const char* path) {
    m_handler.invoke("ImagePicker::OnPickFinish", ok, path ? path : "");
}

bool ImagePicker::ResizeJpegImage(const std::string& source, const std::string& target, int width, int height,
                                  int quality) {
    const myResService* resources = myResService::sharedResService();
    const std::string from = resources->GetAbsolutePath(source);
    const std::string to = resources->GetAbsolutePath(target);
    SysPath::CreateDir(XFileHelper::GetFilePath(to));
    return kImagePickerHelper.call<bool>("resizeJpegImage", from, to, width, height, quality).value_or(false);
}

}  // namespace quellix
