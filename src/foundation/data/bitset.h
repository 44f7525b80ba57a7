#pragma once

#include <cstdint>
#include <vector>

namespace quellix {

/// Bits in 32-bit words: bit i is bit i % 32 of word i / 32.
class Bitset {
public:
    /// 1,024 bits.
    Bitset() : Bitset(1024) {}
    explicit Bitset(uint32_t bits) { Reserve(bits); }

    /// Takes whole words for `bits`, at least one. New bits are clear.
    void Reserve(uint32_t bits);
    void Reset();
    void Inverse();

    uint32_t GetDataLen() const { return static_cast<uint32_t>(m_words.size()); }
    const uint32_t* GetDataPtr() const { return m_words.data(); }
    uint32_t* GetDataPtr() { return m_words.data(); }
    uint32_t GetSize() const { return m_bits; }
    static void CalcIndexSavePosAndOffset(uint32_t bit, uint32_t& word, uint32_t& offset) {
        word = bit / 32;
        offset = bit % 32;
    }

    /// False beyond the size.
    bool Test(uint32_t bit) const;
    /// Ignored beyond the size.
    void Set(uint32_t bit, bool value);
    /// Clipped to the size.
    void SetFrom(uint32_t start, uint32_t count, bool value);

    /// The first clear or set bit at or after `from`. These look at whole words, so they may report a bit of the
    /// last word that lies beyond the size.
    bool GetFirstZero(uint32_t& bit, uint32_t from = 0) const { return firstWith(false, bit, from); }
    bool GetFirstTrue(uint32_t& bit, uint32_t from = 0) const { return firstWith(true, bit, from); }
    /// The start of the first run of `count` clear bits within the size.
    bool FindMultiZero(uint32_t count, uint32_t& start) const;

private:
    bool firstWith(bool value, uint32_t& bit, uint32_t from) const;

    std::vector<uint32_t> m_words;
    uint32_t m_bits = 0;
};

}  // namespace quellix
