#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quellix {

/// A block of bytes of its own. A copy has copies of the bytes.
class myBuffer {
public:
    myBuffer() = default;
    myBuffer(const myBuffer& other);
    myBuffer& operator=(const myBuffer& other);

    /// Keeps the bytes that fit; bytes added at the end are not cleared.
    void resize(uint32_t size);
    /// Grows only.
    void grow_to(uint32_t size) {
        if (size > m_size) resize(size);
    }
    void release();

    std::byte* ptr() { return m_block.get(); }
    const std::byte* ptr() const { return m_block.get(); }
    uint32_t size() const { return m_size; }

private:
    std::unique_ptr<std::byte[]> m_block;
    uint32_t m_size = 0;
};

}  // namespace quellix
