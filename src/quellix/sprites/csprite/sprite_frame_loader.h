#pragma once

#include <map>
#include <memory>
#include <string>

#include "foundation/geometry/geometry.h"
#include "foundation/memory/freeing_ptr.h"
#include "foundation/memory/pooled.h"
#include "foundation/object/object.h"
#include "quellix/platform/sax_parser.h"
#include "quellix/sprites/csprite/res_csprite_loader.h"

namespace quellix {

class CCTexture2D;

/// What a client of the image-set loader is told: one of the two notices, then `Free`.
class ISpriteFrameLoadCallBack {
public:
    virtual void onLoadFinish(bool ok) = 0;
    /// Instead of the finish notice, when the loader was asked for the texture.
    virtual void onTextureLoaded(CCTexture2D* texture) = 0;
    virtual void Free() = 0;

protected:
    ~ISpriteFrameLoadCallBack() = default;
};

/// Reads an image-set file and, once the image it cuts has loaded, puts its named rectangles into the sprite-frame
/// cache as "set:<set> image:<image>". GL thread only.
class myCCSpriteFrameLoader : public CCObject, public CCSAXDelegator {
    QX_POOLED_AS(myCCSpriteFrameLoader, CCSpriteFrameLoader)
public:
    static constexpr uint16_t kLoadPriority = 65505;

    /// One "Image" (kind 0) or "ImageFrame" (kind 1) element.
    struct ImageInfo {
        int kind = 0;
        std::string name;
        CCRect rect;
        CCRect innerRect;
    };

    /// Null when the loading cannot start.
    static myCCSpriteFrameLoader* create(const std::string& path, ISpriteFrameLoadCallBack* callback,
                                         bool textureCallback);

    explicit myCCSpriteFrameLoader(bool textureCallback) : m_textureCallback(textureCallback) {}
    ~myCCSpriteFrameLoader() override;

    /// Takes the callback and starts reading the file.
    bool init(const std::string& path, ISpriteFrameLoadCallBack* callback);

    void startElement(void* ctx, const char* name, const char** attributes) override;
    void endElement(void*, const char*) override {}
    void textHandler(void*, const char*, int) override {}

    void onFileLoaded(int result, const char* data, size_t length);
    void onTextureLoaded(myResObj* resource);
    void OnTextureFinish(CCTexture2D* texture);

    const std::string& getSetName() const { return m_setName; }
    const std::map<std::string, ImageInfo>& getImages() const { return m_images; }

private:
    void start();
    void requestTexture();
    void finish(bool ok);

    std::string m_path;
    FreeingPtr<ISpriteFrameLoadCallBack> m_callback;
    unsigned long long m_fileRequest = 0;
    std::string m_imageFile;
    std::unique_ptr<myCCResCspriteLoader> m_textureLoader;
    std::string m_setName = "Undefine";
    bool m_textureCallback = false;
    std::map<std::string, ImageInfo> m_images;
};

}  // namespace quellix
