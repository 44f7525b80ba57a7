/*
 * Supplies the bounds-checked reads on which chunk parsers are built. `require` tests the bytes
 * left before a read and, when they are too few, logs and fails the reader, after which the reads
 * here return empty or leave their output alone. `readChunk` stores the length that
 * `skipChunkBody` uses, so a skip must directly follow the header it belongs to.
 */
#include "effects/model3d/serializer.h"

#include <algorithm>

#include "foundation/log/log.h"
#include "foundation/math/saturate.h"

namespace quellix {

bool Serializer::readFileHeader(std::string_view version) {
    const auto id = read<uint16_t>();
    const std::string text = readString();
    return ok() && id == kFileHeaderId && text == version;
}

// Running out of bytes is a normal end here, not a failure, so loops stop on 0 with `ok()` still
// true. A stored id of 0 ends them too.
uint16_t Serializer::readChunk() {
    if (!ok() || remaining() < STREAM_OVERHEAD_SIZE) return 0;
    const auto id = m_reader.read<uint16_t>();
    m_chunkLength = m_reader.read<uint32_t>();
    return id;
}

// Unlike `readChunk`, a missing header is an error, because the caller's format demands one here.
void Serializer::readUncheckedChunk() {
    if (!require(STREAM_OVERHEAD_SIZE)) return;
    m_reader.skip(sizeof(uint16_t));
    m_chunkLength = m_reader.read<uint32_t>();
}

void Serializer::skipChunkBody() {
    if (!ok()) return;
    // The length counts the 6 header bytes: 20 means a body of 14. Anything below 6 cannot
    // describe a body, so reading ends.
    if (m_chunkLength < STREAM_OVERHEAD_SIZE) {
        CCLog(kLogError, "Chunk length %u is shorter than its header,pos=%d", m_chunkLength,
              saturate<int>(static_cast<double>(m_reader.position())));
        m_reader.fail();
        return;
    }
    skip(m_chunkLength - STREAM_OVERHEAD_SIZE);
}

// Clamped to the buffer, so skipping past the end stops at the end without failing.
void Serializer::skip(int64_t count) {
    if (!ok()) return;
    const int64_t to =
        std::clamp<int64_t>(static_cast<int64_t>(m_reader.position()) + count, 0, static_cast<int64_t>(m_bytes.size()));
    m_reader.seek(static_cast<uint64_t>(to));
}

bool Serializer::readBools(bool* out, size_t count) {
    if (!require(count)) return false;
    for (size_t i = 0; i < count; ++i) out[i] = m_reader.read<uint8_t>() != 0;
    return true;
}

void Serializer::readObject(kmVec3& vector) {
    if (require(sizeof vector)) vector = m_reader.read<kmVec3>();
}

void Serializer::readObject(kmQuaternion& quaternion) {
    if (require(sizeof quaternion)) quaternion = m_reader.read<kmQuaternion>();
}

std::string Serializer::readString() {
    if (!ok()) return {};
    const std::string_view rest = asText(m_bytes.subspan(m_reader.position()));
    // Without a newline `find` gives `npos`, and the minimum takes the rest of the buffer. For
    // `abc\n` the length is 3 and the extra skip steps over the newline.
    const size_t length = std::min(rest.find('\n'), rest.size());
    m_reader.skip(length);
    skip(1);
    return std::string(rest.substr(0, length));
}

// The result views the input buffer, so a caller that outlives the buffer must copy it.
ByteView Serializer::readBlock(uint64_t count, size_t itemSize) {
    return require(count, itemSize) ? m_reader.bytes(count * itemSize) : ByteView{};
}

bool Serializer::require(uint64_t count, size_t itemSize) {
    if (!ok()) return false;
    // Dividing avoids an overflow that multiplying a count from the file could cause: 10 items of
    // 4 bytes with 36 left fail, since 36 / 4 = 9.
    if (itemSize != 0 && count > remaining() / itemSize) {
        CCLog(kLogError, "Read Len Error:BufferSize=%d ReadLen=%d,pos=%d", saturate<int>(double(m_bytes.size())),
              saturate<int>(double(count) * double(itemSize)), saturate<int>(double(m_reader.position())));
        m_reader.fail();
        return false;
    }
    return true;
}

}  // namespace quellix
