/*
 * Turns an image-set file into named sprite frames in two asynchronous steps. The file is
 * requested first and parsed into m_images by startElement; then the image named in it is
 * requested, and its texture is cut into one cached frame per entry. Each step needs what the one
 * before stored, and one callback hears the outcome. Failures are told through finish(false) even
 * when the client asked for the texture, while success is told by the notice that
 * m_textureCallback selects.
 */
#include "quellix/sprites/csprite/sprite_frame_loader.h"

#include "foundation/geometry/text_forms.h"
#include "foundation/text/format.h"
#include "foundation/text/number_text.h"
#include "quellix/sprites/csprite/res_csprite.h"
#include "quellix/sprites/sprite_frame.h"
#include "quellix/sprites/sprite_frame_cache.h"
#include "quellix/sprites/texture_2d.h"
#include "resources/service/res_service.h"

namespace quellix {
namespace {

/// The image-set file's answer; the loader aborts the request before it goes.
class SpriteFrameFileLoadCallback final : public IResourceLoadListner {
public:
    explicit SpriteFrameFileLoadCallback(myCCSpriteFrameLoader* loader) : m_loader(loader) {}

    void ParserResource(ResLoadInfo&) override {}
    void myOperationCompleted(unsigned long long, ResLoadInfo& info) override {
        // Null data or a length of zero or less is passed on as size 0, since a negative length
        // cast to size_t would become a huge one.
        m_loader->onFileLoaded(info.result, reinterpret_cast<const char*>(info.data),
                               info.data && info.length > 0 ? static_cast<size_t>(info.length) : 0);
    }
    void Free() override { delete this; }

private:
    myCCSpriteFrameLoader* m_loader;
};

/// The image's answer; the loader's texture request is given back before the loader goes.
class TextureLoadCallback final : public myResObj::Listner {
public:
    explicit TextureLoadCallback(myCCSpriteFrameLoader* loader) : m_loader(loader) {}

    void OnPreparedCompleted(myResObj* resource) override { m_loader->onTextureLoaded(resource); }
    void Free() override { delete this; }

private:
    myCCSpriteFrameLoader* m_loader;
};

/// A missing or malformed number reads as 0.
float number(const char** attributes, const char* name) {
    return static_cast<float>(leadingNumber<int32_t>(CCSAXParser::attribute(attributes, name)).value_or(0));
}

}  // namespace

myCCSpriteFrameLoader* myCCSpriteFrameLoader::create(const std::string& path, ISpriteFrameLoadCallBack* callback,
                                                     bool textureCallback) {
    Ref<myCCSpriteFrameLoader> loader = makeRef<myCCSpriteFrameLoader>(textureCallback);
    return loader->init(path, callback) ? autoreleased(loader) : nullptr;
}

myCCSpriteFrameLoader::~myCCSpriteFrameLoader() {
    // Both requests hold callbacks with a bare pointer to this loader, so they are ended here,
    // while the members those callbacks would use still exist. An id of 0 means that no file
    // request is pending.
    if (m_fileRequest) myResService::sharedResService()->AbortAsyncLoad(m_fileRequest);
    m_textureLoader.reset();
}

bool myCCSpriteFrameLoader::init(const std::string& path, ISpriteFrameLoadCallBack* callback) {
    m_path = path;
    // Stored before start(), which may already report a failure through it.
    m_callback.reset(callback);
    start();
    return true;
}

void myCCSpriteFrameLoader::start() {
    // A second start during a pending request reports failure and leaves the first request
    // running.
    if (m_fileRequest) {
        finish(false);
        return;
    }
    m_fileRequest = myResService::sharedResService()->myRequestAsyncLoad(
        m_path.c_str(), new SpriteFrameFileLoadCallback(this), kLoadPriority, RRT_LOCAL_FIRST, 0, "");
}

void myCCSpriteFrameLoader::onFileLoaded(int result, const char* data, size_t length) {
    // The client may let the loader go when it is told.
    const Ref<myCCSpriteFrameLoader> self(this);
    // Cleared before anything else, so the destructor does not abort a request that has already
    // answered.
    m_fileRequest = 0;
    if (result != 0) {
        finish(false);
        return;
    }
    CCSAXParser parser;
    if (!parser.init("UTF-8")) {
        finish(false);
        return;
    }
    parser.setDelegator(this);
    // A parse fault keeps the images read before it.
    parser.parse(data ? data : "", length);
    requestTexture();
}

void myCCSpriteFrameLoader::startElement(void*, const char* name, const char** attributes) {
    const std::string element = name;
    if (element == "Imageset") {
        // The set name goes into every frame name and the image file is what requestTexture asks
        // for. If several such elements occur, the last one wins.
        m_setName = CCSAXParser::attribute(attributes, "Name");
        m_imageFile = CCSAXParser::attribute(attributes, "Imagefile");
        return;
    }
    if (element != "Image" && element != "ImageFrame") return;
    ImageInfo image;
    image.kind = element == "Image" ? 0 : 1;
    image.name = CCSAXParser::attribute(attributes, "Name");
    image.rect = CCRect(number(attributes, "XPos"), number(attributes, "YPos"), number(attributes, "Width"),
                        number(attributes, "Height"));
    if (image.kind == 1) image.innerRect = CCRectFromString(CCSAXParser::attribute(attributes, "InnerRect"));
    // emplace keeps the entry already there, so of two images with the same name the first in the
    // file counts.
    m_images.emplace(image.name, std::move(image));
}

void myCCSpriteFrameLoader::requestTexture() {
    // m_textureLoader is reset only in the destructor, so one loader asks for at most one texture.
    if (m_textureLoader) {
        finish(false);
        return;
    }
    m_textureLoader = std::make_unique<myCCResCspriteLoader>(m_imageFile, new TextureLoadCallback(this), kLoadPriority);
}

void myCCSpriteFrameLoader::onTextureLoaded(myResObj* object) {
    // OnTextureFinish takes no reference of its own; this one also covers the client's notice
    // there.
    const Ref<myCCSpriteFrameLoader> self(this);
    auto* resource = dynamic_cast<myCCResCsprite*>(object);
    auto* texture = resource ? resource->GetFirstTexture2D() : nullptr;
    if (!texture) {
        finish(false);
        return;
    }
    OnTextureFinish(texture);
}

void myCCSpriteFrameLoader::OnTextureFinish(CCTexture2D* texture) {
    myCCSpriteFrameCache* cache = myCCSpriteFrameCache::sharedSpriteFrameCache();
    for (const auto& [name, image] : m_images) {
        // Set "ui" with image "ok" gives "set:ui image:ok". All frames are added before the client
        // is told, so it can look them up from within its notice.
        const std::string frameName = formatText("set:%s image:%s", m_setName.c_str(), name.c_str());
        cache->addSpriteFrame(myCCSpriteFrame::createWithTexture(texture, image.rect, image.innerRect), frameName);
    }
    if (!m_callback) return;
    if (m_textureCallback) {
        m_callback->onTextureLoaded(texture);
    } else {
        m_callback->onLoadFinish(true);
    }
}

void myCCSpriteFrameLoader::finish(bool ok) {
    if (m_callback) m_callback->onLoadFinish(ok);
}

}  // namespace quellix
