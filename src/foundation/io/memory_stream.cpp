/*
 * Reads and writes bytes in memory at one shared position. The reading side sees only the view
 * m_data, so the writable stream has to point that view at m_storage again whenever its storage
 * may have changed.
 */
#include "foundation/io/memory_stream.h"

#include <algorithm>

#include "foundation/io/whole_file.h"

namespace quellix {

void XMemFileReadOnly::SetBufferInfo(ByteView data) {
    m_data = data;
    m_position = 0;
}

size_t XMemFileReadOnly::Read(void* buffer, size_t length) {
    // Relies on the position not being beyond the size; otherwise the subtraction would wrap.
    length = std::min(length, m_data.size() - m_position);
    std::ranges::copy(m_data.subspan(m_position, length), static_cast<std::byte*>(buffer));
    m_position += length;
    return length;
}

bool XMemFileReadOnly::Seek(size_t position) {
    if (position > m_data.size()) return false;
    m_position = position;
    return true;
}

size_t XMemFile::Write(const void* data, size_t length) {
    // Overwrites from the position and grows only for the rest: 10 bytes, position 8 and 4 new
    // bytes make 12.
    m_storage.resize(std::max(m_storage.size(), m_position + length));
    std::ranges::copy(asBytes(data, length), m_storage.begin() + m_position);
    m_data = m_storage;
    m_position += length;
    return length;
}

bool XMemFile::AllocMemory(size_t capacity) {
    m_storage.reserve(capacity);
    // reserve may move the bytes, which would leave the old view dangling. The position is kept.
    m_data = m_storage;
    return true;
}

void XMemFile::Reset() {
    m_storage.clear();
    SetBufferInfo(m_storage);
}

bool XMemFile::LoadFromFile(const std::string& path) {
    auto contents = readFile(path);
    if (!contents) return false;
    m_storage = std::move(*contents);
    SetBufferInfo(m_storage);
    return true;
}

}  // namespace quellix
