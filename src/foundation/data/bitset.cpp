/*
 * Keeps flags in 32-bit words and searches them a word at a time. Single-bit access is checked
 * against the bit count, while whole-word operations also touch the spare bits of the last word,
 * so the run search compares with the size itself.
 */
#include "foundation/data/bitset.h"

#include <algorithm>
#include <bit>

namespace quellix {

void Bitset::Reserve(uint32_t bits) {
    m_words.resize(std::max<size_t>(1, (size_t{bits} + 31) / 32));
    m_bits = bits;
}

void Bitset::Reset() { std::ranges::fill(m_words, 0); }

void Bitset::Inverse() {
    for (uint32_t& word : m_words) word = ~word;
}

bool Bitset::Test(uint32_t bit) const { return bit < m_bits && (m_words[bit / 32] >> bit % 32 & 1); }

void Bitset::Set(uint32_t bit, bool value) {
    if (bit >= m_bits) return;
    const uint32_t mask = uint32_t{1} << bit % 32;
    m_words[bit / 32] = value ? m_words[bit / 32] | mask : m_words[bit / 32] & ~mask;
}

void Bitset::SetFrom(uint32_t start, uint32_t count, bool value) {
    const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{start} + count, m_bits));
    for (uint32_t bit = start; bit < end; ++bit) Set(bit, value);
}

bool Bitset::firstWith(bool value, uint32_t& bit, uint32_t from) const {
    for (size_t word = from / 32; word < m_words.size(); ++word) {
        uint32_t candidates = value ? m_words[word] : ~m_words[word];
        // Drops the bits below the start, in the first word only: from 35 begins in word 1 and
        // ignores its bits 0 to 2.
        if (word == from / 32) candidates &= ~uint32_t{0} << from % 32;
        if (candidates != 0) {
            bit = static_cast<uint32_t>(word * 32 + std::countr_zero(candidates));
            return true;
        }
    }
    return false;
}

bool Bitset::FindMultiZero(uint32_t count, uint32_t& start) const {
    uint32_t from = 0, clear;
    while (GetFirstZero(clear, from)) {
        if (uint64_t{clear} + count > m_bits) return false;
        uint32_t set;
        if (count <= 1 || !GetFirstTrue(set, clear + 1) || set >= clear + count) {
            start = clear;
            return true;
        }
        // A set bit inside the window rules out each start up to it: with count 4, clear 8 and set
        // 10, the search resumes at 11.
        from = set + 1;
    }
    return false;
}

}  // namespace quellix
