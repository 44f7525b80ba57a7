#pragma once

#include "foundation/io/bytes.h"
#include "foundation/io/stream.h"

namespace quellix {

/// Borrowed bytes as a stream. File formats are parsed with a ByteReader instead, which remembers a failure.
class XMemFileReadOnly : public myXReadStream {
public:
    XMemFileReadOnly() = default;
    explicit XMemFileReadOnly(ByteView data) : m_data(data) {}
    virtual ~XMemFileReadOnly() = default;

    void SetBufferInfo(ByteView data);
    ByteView GetData() const { return m_data; }

    using myXReadStream::Read;
    size_t Read(void* buffer, size_t length) override;

    /// False, without moving, beyond the size.
    bool Seek(size_t position);
    bool SeektoBegin() { return Seek(0); }
    bool SeektoEnd() { return Seek(m_data.size()); }
    size_t GetCurrentPos() const { return m_position; }
    size_t GetFileSize() const { return m_data.size(); }

protected:
    ByteView m_data;
    size_t m_position = 0;
};

/// A stream over bytes of its own, which grow as it is written.
class XMemFile final : public XMemFileReadOnly, public XWriteStream {
public:
    XMemFile() = default;
    XMemFile(const XMemFile&) = delete;
    XMemFile& operator=(const XMemFile&) = delete;

    using XWriteStream::Write;
    size_t Write(const void* data, size_t length) override;

    /// Makes room for `capacity` bytes; never shrinks.
    bool AllocMemory(size_t capacity);
    bool SetCapacity(size_t capacity) { return AllocMemory(capacity); }
    /// Empties the stream and keeps its memory.
    void Reset();
    /// False, with the stream unchanged, unless the whole file could be read.
    bool LoadFromFile(const std::string& path);

private:
    Bytes m_storage;
};

}  // namespace quellix
