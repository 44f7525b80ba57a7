#pragma once

#include <cstdint>
#include <cstdio>

#include "foundation/io/bytes.h"
#include "foundation/io/stream.h"

namespace quellix {

/// A file as a stream. Reading stops at the size that the file had when it was opened.
class XFile final : public myXReadStream, public XWriteStream {
public:
    XFile() = default;
    XFile(const XFile&) = delete;
    XFile& operator=(const XFile&) = delete;
    ~XFile() { Close(); }

    /// `mode` is one of stdio's.
    bool Open(const std::string& path, const char* mode);
    /// 0 when all that was written has reached the file, or when nothing was open.
    int Close();

    using myXReadStream::Read;
    using XWriteStream::Write;
    size_t Read(void* buffer, size_t length) override;
    /// All or nothing: `length` or 0.
    size_t Write(const void* data, size_t length) override;
    /// The file from its start.
    Bytes ReadAll();

    bool Seek(int64_t offset) { return seek(offset, SEEK_SET); }
    bool SeektoBegin() { return Seek(0); }
    bool SeektoEnd() { return seek(0, SEEK_END); }
    /// Both are -1 while the file is closed.
    int64_t GetCurrentPos() const { return m_file ? ftello(m_file) : -1; }
    int64_t GetFileSize() const { return m_size; }

private:
    bool seek(int64_t offset, int origin) { return m_file && fseeko(m_file, offset, origin) == 0; }

    std::FILE* m_file = nullptr;
    int64_t m_size = -1;
};

}  // namespace quellix
