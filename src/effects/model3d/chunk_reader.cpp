/*
 * Reads a model file as a row of chunks, each with a 16-bit id and a 32-bit length that counts the
 * header too, and text that ends at a newline. All reads move one shared position. A read that
 * does not fit is logged and fails the reader, after which the later reads give empty or default
 * values, so a caller can test ok() once after several reads.
 */
#include "effects/model3d/chunk_reader.h"

#include <algorithm>

#include "foundation/log/log.h"
#include "foundation/math/saturate.h"

namespace quellix {

bool ChunkReader::readFileHeader(std::string_view version) {
    const auto id = read<uint16_t>();
    const std::string text = readString();
    return ok() && id == kFileHeaderId && text == version;
}

std::optional<uint16_t> ChunkReader::readChunk() {
    // Too few bytes for a header is the normal end of the data: nothing is logged and the reader
    // stays ok.
    if (!ok() || remaining() < kChunkHeaderSize) return std::nullopt;
    const auto id = m_reader.read<uint16_t>();
    m_chunkLength = m_reader.read<uint32_t>();
    return id;
}

void ChunkReader::readUncheckedChunk() {
    if (!require(kChunkHeaderSize)) return;
    m_reader.skip(sizeof(uint16_t));
    m_chunkLength = m_reader.read<uint32_t>();
}

void ChunkReader::unreadChunk() {
    if (ok() && m_reader.position() >= kChunkHeaderSize) m_reader.seek(m_reader.position() - kChunkHeaderSize);
}

void ChunkReader::skipChunkBody() {
    if (!ok()) return;
    if (m_chunkLength < kChunkHeaderSize) {
        CCLog(kLogError, "Chunk length %u is shorter than its header,pos=%d", m_chunkLength,
              saturate<int>(static_cast<double>(m_reader.position())));
        m_reader.fail();
        return;
    }
    // A body that claims more than is left moves to the end instead of failing.
    skipClamped(m_chunkLength - kChunkHeaderSize);
}

bool ChunkReader::chunkFits() { return m_chunkLength < kChunkHeaderSize || require(m_chunkLength - kChunkHeaderSize); }

void ChunkReader::skipClamped(size_t count) {
    if (ok()) m_reader.skip(std::min(count, remaining()));
}

kmVec3 ChunkReader::readVector() {
    kmVec3 vector;
    if (require(3, sizeof(float))) vector = m_reader.read<kmVec3>();
    return vector;
}

kmQuaternion ChunkReader::readQuaternion() {
    kmQuaternion quaternion;
    if (require(4, sizeof(float))) quaternion = m_reader.read<kmQuaternion>();
    return quaternion;
}

std::string ChunkReader::readString() {
    if (!ok()) return {};
    const std::string_view rest = asText(m_bytes.subspan(m_reader.position()));
    // Without a newline, find gives npos, the largest size_t, and the text runs to the end.
    // "ab\ncd" gives "ab" and the position moves by 3.
    const size_t length = std::min(rest.find('\n'), rest.size());
    m_reader.skip(length);
    skipClamped(1);
    return std::string(rest.substr(0, length));
}

ByteView ChunkReader::readBlock(uint64_t count, size_t itemSize) {
    return require(count, itemSize) ? m_reader.bytes(count * itemSize) : ByteView{};
}

bool ChunkReader::require(uint64_t count, size_t itemSize) {
    if (!ok()) return false;
    // Dividing avoids the overflow that count * itemSize could have. With 15 bytes left, 15 / 4 =
    // 3, so 4 floats are refused.
    if (itemSize != 0 && count > remaining() / itemSize) {
        CCLog(kLogError, "Read Len Error:BufferSize=%d ReadLen=%d,pos=%d", saturate<int>(double(m_bytes.size())),
              saturate<int>(double(count) * double(itemSize)), saturate<int>(double(m_reader.position())));
        m_reader.fail();
        return false;
    }
    return true;
}

}  // namespace quellix
