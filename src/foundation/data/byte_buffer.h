#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quellix {

/// A growable block of bytes that are appended, as resource bytes and decode items arrive. A copy has copies of them.
class myByteBuffer {
public:
    /// Appending beyond this size is logged as a broken precondition, and still done.
    static constexpr uint32_t kWarnSize = 100 * 1024 * 1024;

    explicit myByteBuffer(bool growToPowerOfTwo = false) : m_bGrowToPowerOfTwo(growToPowerOfTwo) {}
    myByteBuffer(const myByteBuffer& other);
    myByteBuffer& operator=(const myByteBuffer& other);
    myByteBuffer(myByteBuffer&& other) noexcept;
    myByteBuffer& operator=(myByteBuffer&& other) noexcept;

    /// False, with nothing appended, when the size would pass 32 bits.
    bool append(const void* bytes, uint32_t count);
    /// Forgets the bytes, keeping the block.
    void clear() { m_uSize = m_uReadPosition = 0; }

    /// The bytes from the read position on; `size()` of them are valid.
    const std::byte* data() const { return m_data.get() ? m_data.get() + m_uReadPosition : nullptr; }
    uint32_t size() const { return m_uSize; }
    uint32_t capacity() const { return m_uCapacity; }
    bool valid() const { return m_uSize != 0; }

private:
    uint32_t m_uReadPosition = 0;
    uint32_t m_uSize = 0;
    uint32_t m_uCapacity = 0;
    std::unique_ptr<std::byte[]> m_data;
    bool m_bGrowToPowerOfTwo;
};

}  // namespace quellix
