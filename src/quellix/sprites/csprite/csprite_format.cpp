/*
 * Parses a csprite file from memory into images, animations with their frames, aliases and
 * rectangle groups, and derives drawing geometry from the result. The header comes first, since
 * its counts and offsets lead to the other tables. Images are read before animations because each
 * frame's image index is checked against the number of images. The section readers share one byte
 * reader, and each moves it to its own table. A section that fails discards the whole file, so a
 * caller never gets a partly read one.
 */
#include "quellix/sprites/csprite/csprite_format.h"

#include <cmath>
#include <cstdlib>
#include <set>

#include "foundation/io/byte_reader.h"

namespace quellix {
namespace {

/// The words of the file's header, at their byte offsets.
struct FileEmbedHeader {
    uint32_t magic = 0;
    uint32_t version = 0;
    uint32_t scale = 0;
    bool groupsPresent = false;
    uint16_t animationCount = 0;
    uint16_t aliasCount = 0;
    uint16_t imageCount = 0;
    // The table positions count from the start of the file.
    uint32_t animationTable = 0;
    uint32_t frameTable = 0;
    uint32_t aliasTable = 0;
    uint32_t imageTable = 0;
    // The base to which the offsets in the image records are added.
    uint32_t imageData = 0;
    // The groups are read when there is at least one, the presence byte is 1 and the enabled word
    // is not 0.
    uint32_t groupCount = 0;
    uint32_t firstGroup = 0;
    uint32_t groupsEnabled = 0;
};

// Reads field by field because the fields after byte 72 are packed without alignment: the counts
// start at byte 73 and the animation table's offset at 81. The last word ends at byte 141. Nothing
// is checked here; the caller tests the reader before using the values.
FileEmbedHeader readHeader(ByteReader& reader) {
    FileEmbedHeader header;
    header.magic = reader.read<uint32_t>();
    header.version = reader.read<uint32_t>();
    reader.seek(64);
    header.scale = reader.read<uint32_t>();
    reader.seek(72);
    header.groupsPresent = reader.read<uint8_t>() == 1;
    header.animationCount = reader.read<uint16_t>();
    header.aliasCount = reader.read<uint16_t>();
    reader.skip(2);
    header.imageCount = reader.read<uint16_t>();
    header.animationTable = reader.read<uint32_t>();
    reader.skip(4);
    header.frameTable = reader.read<uint32_t>();
    reader.skip(4);
    header.aliasTable = reader.read<uint32_t>();
    reader.skip(12);
    header.imageTable = reader.read<uint32_t>();
    reader.skip(4);
    header.imageData = reader.read<uint32_t>();
    reader.skip(4);
    header.groupCount = reader.read<uint32_t>();
    header.firstGroup = reader.read<uint32_t>();
    header.groupsEnabled = reader.read<uint32_t>();
    return header;
}

/// A range counted from the image data area, checked against the file.
std::optional<CspriteFile::Range> dataRange(const FileEmbedHeader& header, uint32_t offset, uint32_t length,
                                            size_t fileSize) {
    const uint64_t begin = uint64_t{header.imageData} + offset;
    // The sum is held in 64 bits, so two large offsets cannot wrap around to a small position. The
    // length is compared with what remains after the start: in a file of 1000 bytes, a start of
    // 900 allows a length of 100 but not 101.
    if (begin > fileSize || length > fileSize - begin) return std::nullopt;
    return CspriteFile::Range{static_cast<size_t>(begin), length};
}

/// The `FileEmbedImageInfo` records, 19 bytes each.
bool readImages(ByteReader& reader, const FileEmbedHeader& header, size_t fileSize, CspriteFile& file) {
    reader.seek(header.imageTable);
    // One test covers the whole table before the loop.
    if (!reader.canHold(header.imageCount, CspriteFile::kImageRecordSize)) return false;
    for (uint16_t i = 0; i < header.imageCount; ++i) {
        reader.skip(2);
        const bool hasAlpha = reader.read<uint8_t>() != 0;
        const uint32_t colourOffset = reader.read<uint32_t>();
        const uint32_t colourLength = reader.read<uint32_t>();
        // The alpha fields are read even for an image without alpha, because the record has a
        // fixed length: 2 + 1 + 4 * 4 = 19 bytes.
        const uint32_t alphaOffset = reader.read<uint32_t>();
        const uint32_t alphaLength = reader.read<uint32_t>();
        CspriteFile::FileEmbedImageInfo image;
        const auto colour = dataRange(header, colourOffset, colourLength, fileSize);
        if (!colour) return false;
        image.colour = *colour;
        if (hasAlpha) {
            // Checked only when the alpha flag is set, so leftover values in an unflagged record
            // do not reject the file.
            image.alpha = dataRange(header, alphaOffset, alphaLength, fileSize);
            if (!image.alpha) return false;
        }
        file.images.push_back(image);
    }
    return reader.ok();
}

/// An animation's `FileEmbedFrameInfo` records, 47 bytes each and consecutive.
bool readFrames(ByteReader& reader, uint64_t position, uint8_t count, size_t imageCount,
                std::vector<CspriteFile::FileEmbedFrameInfo>& frames) {
    // The position is 64-bit because it is the sum of two 32-bit values from the file.
    reader.seek(position);
    if (!reader.canHold(count, CspriteFile::kFrameRecordSize)) return false;
    for (uint8_t i = 0; i < count; ++i) {
        CspriteFile::FileEmbedFrameInfo frame;
        frame.left = reader.read<float>();
        frame.top = reader.read<float>();
        reader.skip(8);
        frame.offsetX = reader.read<float>();
        frame.offsetY = reader.read<float>();
        // The skipped bytes are part of the 47-byte record. Changing a read or a skip without
        // balancing it shifts every later frame.
        reader.skip(9);
        frame.width = reader.read<int16_t>();
        frame.height = reader.read<int16_t>();
        reader.skip(8);
        frame.image = reader.read<uint16_t>();
        // One bad index rejects the file, so code that uses a parsed frame can index the images
        // without a further check.
        if (frame.image >= imageCount) return false;
        frames.push_back(frame);
    }
    return reader.ok();
}

/// The `FileEmbedSpriteInfo` records, 164 bytes each.
bool readAnimations(ByteReader& reader, const FileEmbedHeader& header, CspriteFile& file) {
    for (uint16_t i = 0; i < header.animationCount; ++i) {
        // Each pass seeks afresh because reading the frames has moved the reader away from this
        // table. With the table at 1000, the record at index 2 starts at 1000 + 2 * 164 = 1328.
        reader.seek(uint64_t{header.animationTable} + uint64_t{i} * CspriteFile::kAnimationRecordSize);
        CspriteFile::FileEmbedSpriteInfo animation;
        animation.name = reader.fixedText(CspriteFile::kNameSize);
        const bool hasTwin = reader.read<uint8_t>() != 0;
        // The second name takes up its 64 bytes whether or not it is used, so it is read first and
        // kept only when the flag is set.
        std::string twin = reader.fixedText(CspriteFile::kNameSize);
        if (hasTwin) animation.twin = std::move(twin);
        reader.skip(1);
        animation.loopType = reader.read<uint8_t>();
        animation.delayMs = reader.read<uint32_t>();
        reader.skip(16);
        animation.sortX = reader.read<int16_t>();
        animation.sortY = reader.read<int16_t>();
        const uint8_t frameCount = reader.read<uint8_t>();
        const uint32_t firstFrame = reader.read<uint32_t>();
        reader.skip(4);
        // Tested before the frame count and offset are put to use.
        if (!reader.ok()) return false;
        // The first frame is given as a byte offset into the frame table, not as an index: 94
        // means the third record, as 2 * 47 = 94.
        if (!readFrames(reader, uint64_t{header.frameTable} + firstFrame, frameCount, file.images.size(),
                        animation.frames)) {
            return false;
        }
        file.animations.push_back(std::move(animation));
    }
    return true;
}

/// The `FileEmbedAliasInfo` records: two names of 64 bytes.
bool readAliases(ByteReader& reader, const FileEmbedHeader& header, CspriteFile& file) {
    // Without aliases the table's offset is not looked at, so it may hold anything.
    if (header.aliasCount == 0) return true;
    reader.seek(header.aliasTable);
    if (!reader.canHold(header.aliasCount, CspriteFile::kAliasRecordSize)) return false;
    for (uint16_t i = 0; i < header.aliasCount; ++i) {
        CspriteFile::FileEmbedAliasInfo alias;
        alias.name = reader.fixedText(CspriteFile::kNameSize);
        alias.target = reader.fixedText(CspriteFile::kNameSize);
        file.aliases.push_back(std::move(alias));
    }
    return reader.ok();
}

/// The `FileEmbedRectGroup` records: 73 bytes, then 16 for each rectangle.
bool readGroups(ByteReader& reader, const FileEmbedHeader& header, CspriteFile& file) {
    // Groups are optional, and a file without them still parses.
    if (!header.groupsPresent || header.groupCount == 0 || header.groupsEnabled == 0) return true;
    reader.seek(header.firstGroup);
    // Groups differ in length, so room is tested for one head at a time and not for the table as a
    // whole. A group with two rectangles takes 73 + 2 * 16 = 105 bytes, and the next one follows
    // directly.
    for (uint32_t i = 0; i < header.groupCount && reader.canHold(1, CspriteFile::kGroupHeadSize); ++i) {
        CspriteFile::FileEmbedRectGroup group;
        group.animation = reader.fixedText(CspriteFile::kNameSize);
        const uint32_t count = reader.read<uint32_t>();
        group.value = reader.read<uint32_t>();
        group.flag = reader.read<uint8_t>() == 1;
        // The count is a 32-bit value from the file, so it is held against the remaining bytes
        // before an array of that size is read.
        if (!reader.canHold(count, CspriteFile::kGroupRectSize)) return false;
        group.rects = reader.readArray<CspriteFile::Rect>(count);
        file.groups.push_back(std::move(group));
    }
    return reader.ok();
}

}  // namespace

std::optional<CspriteFile> parseCsprite(ByteView bytes) {
    ByteReader reader(bytes);
    const FileEmbedHeader header = readHeader(reader);
    if (!reader.ok() || header.magic != CspriteFile::kMagic || header.version != CspriteFile::kVersion) {
        return std::nullopt;
    }
    CspriteFile file;
    // The scale is stored in percent: 50 becomes 0.5. A stored 0 means no scaling.
    file.scale = header.scale == 0 ? 1.0 : header.scale / 100.0;
    if (!readImages(reader, header, bytes.size(), file) || !readAnimations(reader, header, file) ||
        !readAliases(reader, header, file) || !readGroups(reader, header, file)) {
        return std::nullopt;
    }
    return file;
}

// The frame's position is stored as a fraction of the texture, so the texture's size is needed to
// get pixels: 0.25 on a texture 512 wide gives x = 128. The width and height are already in pixels
// and are not multiplied.
CspriteFrameGeometry cspriteFrameGeometry(const CspriteFile::FileEmbedFrameInfo& frame, uint32_t textureWidth,
                                          uint32_t textureHeight) {
    CspriteFrameGeometry geometry;
    geometry.x = frame.left * static_cast<float>(textureWidth);
    geometry.y = frame.top * static_cast<float>(textureHeight);
    geometry.width = frame.width;
    geometry.height = frame.height;
    geometry.offsetX = frame.offsetX;
    // The vertical offset loses its fraction toward zero, so -3.7 becomes -3, while the horizontal
    // offset keeps its own.
    geometry.offsetY = std::trunc(frame.offsetY);
    // The stored sizes may be negative. The plain width and height keep the sign, and the original
    // size takes the magnitude; in int, even -32768 has a positive counterpart.
    geometry.originalWidth = static_cast<float>(std::abs(int{frame.width}));
    geometry.originalHeight = static_cast<float>(std::abs(int{frame.height}));
    geometry.degenerate = frame.width == 0 || frame.height == 0;
    return geometry;
}

// Lists each image the animation uses once, in ascending order: frames on images 3, 1 and 3 give 1
// and 3. An animation without frames gives an empty list.
std::vector<uint32_t> cspriteImageIndices(const CspriteFile::FileEmbedSpriteInfo& animation) {
    std::set<uint32_t> indices;
    for (const CspriteFile::FileEmbedFrameInfo& frame : animation.frames) indices.insert(frame.image);
    return {indices.begin(), indices.end()};
}

}  // namespace quellix
