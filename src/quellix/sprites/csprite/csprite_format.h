#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/io/bytes.h"

namespace quellix {

/// One ".csprite" container, read from its bytes: JPEG images, the frame animations cut from them, alias names and
/// rectangle groups. Byte ranges count from the first byte of the file and all lie inside it.
struct CspriteFile {
    static constexpr uint32_t kMagic = 0x53454E54;  // "TNES"
    static constexpr uint32_t kVersion = 2;
    static constexpr size_t kNameSize = 64;
    static constexpr size_t kHeaderSize = 141;
    static constexpr size_t kImageRecordSize = 19;
    static constexpr size_t kAnimationRecordSize = 164;
    static constexpr size_t kFrameRecordSize = 47;
    static constexpr size_t kAliasRecordSize = 128;
    static constexpr size_t kGroupHeadSize = 73;
    static constexpr size_t kGroupRectSize = 16;

    struct Range {
        size_t offset = 0;
        size_t length = 0;
        ByteView in(ByteView file) const { return file.subspan(offset, length); }
    };

    struct FileEmbedImageInfo {
        Range colour;
        /// Empty when the image is opaque.
        std::optional<Range> alpha;
    };

    struct FileEmbedFrameInfo {
        float left = 0;  // fractions of the image's width and height
        float top = 0;
        float offsetX = 0;
        float offsetY = 0;
        int16_t width = 0;  // pixels; may be negative
        int16_t height = 0;
        uint16_t image = 0;  // always a valid index into the images
    };

    enum LoopType : uint8_t { kLoop = 0, kPlayOnce = 1, kHoldLast = 2 };

    struct FileEmbedSpriteInfo {
        std::string name;
        /// Empty when the animation has no mirrored twin.
        std::optional<std::string> twin;
        uint8_t loopType = kLoop;
        uint32_t delayMs = 0;  // of one frame unit
        int16_t sortX = 0;
        int16_t sortY = 0;
        std::vector<FileEmbedFrameInfo> frames;
    };

    struct FileEmbedAliasInfo {
        std::string name;
        std::string target;
    };

    struct Rect {
        uint32_t x = 0;
        uint32_t y = 0;
        uint32_t width = 0;
        uint32_t height = 0;
    };

    struct FileEmbedRectGroup {
        std::string animation;
        uint32_t value = 0;
        bool flag = false;
        std::vector<Rect> rects;
    };

    /// The header's scale; a stored 0 is exactly 1.0.
    double scale = 1.0;
    std::vector<FileEmbedImageInfo> images;
    std::vector<FileEmbedSpriteInfo> animations;
    std::vector<FileEmbedAliasInfo> aliases;
    /// Only when the header marks them present.
    std::vector<FileEmbedRectGroup> groups;
};

/// Null for a wrong magic or version, and for a file whose tables, records or JPEG ranges reach past its end or
/// whose frames name an image the image table lacks. Names end at their first zero byte or after 64 bytes.
std::optional<CspriteFile> parseCsprite(ByteView bytes);

/// Where a frame record puts its sprite frame, on a texture of the given pixel size. Points, not yet divided by the
/// file's scale.
struct CspriteFrameGeometry {
    float x = 0;
    float y = 0;
    float width = 0;  // signed, as stored
    float height = 0;
    float offsetX = 0;
    float offsetY = 0;  // truncated toward zero; stored art relies on the asymmetry with x
    float originalWidth = 0;
    float originalHeight = 0;
    /// A width or height of 0, which the frame's anchor point cannot work with.
    bool degenerate = false;
};

CspriteFrameGeometry cspriteFrameGeometry(const CspriteFile::FileEmbedFrameInfo& frame, uint32_t textureWidth,
                                          uint32_t textureHeight);

/// The distinct images an animation's frames cut, in ascending order.
std::vector<uint32_t> cspriteImageIndices(const CspriteFile::FileEmbedSpriteInfo& animation);

}  // namespace quellix
