/*
 * Owns a byte block that is replaced whenever its size changes, and copies by value.
 */
#include "foundation/data/buffer.h"

#include <algorithm>

namespace quellix {

myBuffer::myBuffer(const myBuffer& other) { *this = other; }

myBuffer& myBuffer::operator=(const myBuffer& other) {
    if (this == &other) return *this;
    // Dropping the old block first spares resize from copying bytes that are about to be
    // overwritten.
    release();
    resize(other.m_size);
    std::copy_n(other.ptr(), m_size, ptr());
    return *this;
}

void myBuffer::resize(uint32_t size) {
    if (size == m_size) return;
    auto block = std::make_unique_for_overwrite<std::byte[]>(size);
    std::copy_n(ptr(), std::min(size, m_size), block.get());
    m_block = std::move(block);
    m_size = size;
}

void myBuffer::release() {
    m_block.reset();
    m_size = 0;
}

}  // namespace quellix
