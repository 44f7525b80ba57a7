/*
 * Wraps a stdio file whose size is taken once in Open and then bounds Read and ReadAll.
 */
#include "foundation/io/file_stream.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

namespace quellix {

bool XFile::Open(const std::string& path, const char* mode) {
    Close();
    m_file = std::fopen(path.c_str(), mode);
    if (!m_file) return false;

    struct stat status;
    m_size = fstat(fileno(m_file), &status) == 0 ? status.st_size : 0;
    return true;
}

int XFile::Close() {
    m_size = -1;
    return m_file ? std::fclose(std::exchange(m_file, nullptr)) : 0;
}

size_t XFile::Read(void* buffer, size_t length) {
    // While closed, both values are -1, so nothing is left and fread is not reached with a null
    // file.
    const int64_t left = m_size - GetCurrentPos();
    if (left <= 0 || length == 0) return 0;
    return std::fread(buffer, 1, static_cast<size_t>(std::min<uint64_t>(length, left)), m_file);
}

size_t XFile::Write(const void* data, size_t length) {
    // Written as one item of `length` bytes, so a partial write counts as 0 items.
    return m_file && length > 0 && std::fwrite(data, length, 1, m_file) == 1 ? length : 0;
}

Bytes XFile::ReadAll() {
    if (!SeektoBegin()) return {};
    Bytes contents(static_cast<size_t>(m_size));
    // Trims the buffer to what was really read, in case the file has become shorter since it was
    // opened.
    contents.resize(Read(contents.data(), contents.size()));
    return contents;
}

}  // namespace quellix
