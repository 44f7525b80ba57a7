#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/io/byte_reader.h"
#include "foundation/math/quaternion.h"
#include "foundation/math/vector.h"

namespace quellix {

static_assert(sizeof(kmVec3) == 12 && sizeof(kmQuaternion) == 16, "vectors and quaternions are read as stored");

/// The primitives that mesh and skeleton files share: little-endian values, line-feed strings and chunk headers.
///
/// A chunk header is a u16 id and a u32 length that counts the whole chunk, header included. The length serves only to
/// skip a body; bodies are read by their fields, as stored files need, so a length that overstates its chunk changes
/// nothing. A read that runs past the end is logged and ends the import: the reader stays where it was, and `ok()`
/// tells the caller that the record it was reading is incomplete.
class Serializer {
public:
    static constexpr size_t STREAM_OVERHEAD_SIZE = 6;
    static constexpr uint16_t kFileHeaderId = 0x1000;

    explicit Serializer(ByteView bytes) : m_bytes(bytes), m_reader(bytes) {}
    virtual ~Serializer() = default;

    bool ok() const { return m_reader.ok(); }
    /// Whether the position has reached the end of the data, or a read has ended the import.
    bool eof() const { return !ok() || m_reader.atEnd(); }
    size_t remaining() const { return m_reader.remaining(); }

    /// The u16 0x1000 and the version line; true when both are as expected.
    bool readFileHeader(std::string_view version);

    /// The id of the next chunk, its length kept for `skipChunkBody`. 0, which no chunk has, where fewer than 6 bytes
    /// are left: the end of the data.
    uint16_t readChunk();
    /// A header whose id the format does not check.
    void readUncheckedChunk();
    /// Steps back over the header just read, for the level above to dispatch it.
    void unreadChunk() { skip(-static_cast<int64_t>(STREAM_OVERHEAD_SIZE)); }
    /// Skips the body of the chunk just read. A length shorter than its header would step back into the chunk and
    /// read it again for ever: it ends the import, logged.
    void skipChunkBody();
    /// Moves by `count`, which may be negative, staying within the data.
    void skip(int64_t count);

protected:
    /// Reads `bytes` from their start.
    void rebind(ByteView bytes) {
        m_bytes = bytes;
        m_reader = ByteReader(bytes);
    }

public:
    template <class T>
    T read() {
        return require(sizeof(T)) ? m_reader.read<T>() : T{};
    }
    bool readBool() { return read<uint8_t>() != 0; }
    /// `count` values into `out`; false, logged and with nothing written, when they do not all follow.
    bool readBools(bool* out, size_t count);
    bool readShorts(uint16_t* out, size_t count) { return readValues(out, count); }
    bool readInts(uint32_t* out, size_t count) { return readValues(out, count); }
    bool readFloats(float* out, size_t count) { return readValues(out, count); }
    /// Leaves the destination as it was when the data ends.
    void readObject(kmVec3& vector);
    /// Stored x, y, z, w.
    void readObject(kmQuaternion& quaternion);
    /// The bytes up to a line feed, which is consumed; or up to the end of the data.
    std::string readString();

    /// `count` items of `itemSize` bytes, or empty (logged) when they do not all follow.
    ByteView readBlock(uint64_t count, size_t itemSize);

private:
    bool require(uint64_t count, size_t itemSize = 1);
    template <class T>
    bool readValues(T* out, size_t count) {
        if (!require(count, sizeof(T))) return false;
        for (size_t i = 0; i < count; ++i) out[i] = m_reader.read<T>();
        return true;
    }

    ByteView m_bytes;
    ByteReader m_reader;
    uint32_t m_chunkLength = 0;
};

}  // namespace quellix
