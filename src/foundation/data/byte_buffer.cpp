/*
 * Appends bytes to a block that is replaced by a larger one when its end is reached. The live
 * bytes start at the read position, so growth moves them to the front of the new block and resets
 * that position.
 */
#include "foundation/data/byte_buffer.h"

#include <bit>
#include <cstring>
#include <utility>

#include "foundation/log/log.h"

namespace quellix {

myByteBuffer::myByteBuffer(const myByteBuffer& other) : m_bGrowToPowerOfTwo(other.m_bGrowToPowerOfTwo) {
    append(other.data(), other.size());
}

myByteBuffer& myByteBuffer::operator=(const myByteBuffer& other) {
    if (this != &other) {
        // Copying before moving keeps the old contents if the allocation throws.
        myByteBuffer copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// The counters are zeroed along with the pointer, so the source is left as a consistent empty
// buffer.
myByteBuffer::myByteBuffer(myByteBuffer&& other) noexcept
    : m_uReadPosition(std::exchange(other.m_uReadPosition, 0)),
      m_uSize(std::exchange(other.m_uSize, 0)),
      m_uCapacity(std::exchange(other.m_uCapacity, 0)),
      m_data(std::move(other.m_data)),
      m_bGrowToPowerOfTwo(other.m_bGrowToPowerOfTwo) {}

myByteBuffer& myByteBuffer::operator=(myByteBuffer&& other) noexcept {
    m_uReadPosition = std::exchange(other.m_uReadPosition, 0);
    m_uSize = std::exchange(other.m_uSize, 0);
    m_uCapacity = std::exchange(other.m_uCapacity, 0);
    m_data = std::move(other.m_data);
    m_bGrowToPowerOfTwo = other.m_bGrowToPowerOfTwo;
    return *this;
}

bool myByteBuffer::append(const void* bytes, uint32_t count) {
    if (count == 0) return true;
    checkThat(m_uSize < kWarnSize, "size()<100*1024*1024", "ByteBuffern too long!");
    const uint64_t needed = uint64_t{m_uReadPosition} + m_uSize + count;
    if (needed > UINT32_MAX) return false;
    if (needed > m_uCapacity) {
        uint64_t capacity = m_bGrowToPowerOfTwo ? std::bit_ceil(needed) : needed;
        // Rounding a need above 2 GiB gives 2^32, one more than the capacity field can hold, so
        // the exact need is taken instead.
        if (capacity > UINT32_MAX) capacity = needed;
        std::unique_ptr<std::byte[]> grown(new std::byte[capacity]);
        if (m_uSize) std::memcpy(grown.get(), data(), m_uSize);
        m_data = std::move(grown);
        m_uCapacity = static_cast<uint32_t>(capacity);
        m_uReadPosition = 0;
    }
    std::memcpy(m_data.get() + m_uReadPosition + m_uSize, bytes, count);
    m_uSize += count;
    return true;
}

}  // namespace quellix
