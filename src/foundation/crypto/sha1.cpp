/*
 * Implements SHA-1 as an incremental digest. Update collects bytes in the context's block and
 * transforms the state whenever 64 are present; Finalise sends its padding and length through the
 * same Update. The bit count serves both as the final length field and as the position in the
 * block. A context must be initialised before use and again after Finalise.
 */
#include "foundation/crypto/sha1.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace quellix {
namespace {

uint32_t readBigEndian(const uint8_t* bytes) {
    // The casts matter because a byte promotes to int, and shifting 0x80 or more by 24 would reach
    // its sign bit.
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

void transform(uint32_t state[5], const uint8_t block[kSha1BlockSize]) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i) w[i] = readBigEndian(block + 4 * i);
    // Each later word mixes four earlier ones, so the schedule has to be filled in ascending
    // order.
    for (int i = 16; i < 80; ++i) w[i] = std::rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    const auto step = [&](uint32_t f, uint32_t k, uint32_t word) {
        const uint32_t next = std::rotl(a, 5) + f + e + k + word;
        e = d;
        d = c;
        c = std::rotl(b, 30);
        b = a;
        a = next;
    };
    for (int i = 0; i < 20; ++i) step((b & c) | (~b & d), 0x5A827999, w[i]);
    for (int i = 20; i < 40; ++i) step(b ^ c ^ d, 0x6ED9EBA1, w[i]);
    for (int i = 40; i < 60; ++i) step((b & c) | (b & d) | (c & d), 0x8F1BBCDC, w[i]);
    for (int i = 60; i < 80; ++i) step(b ^ c ^ d, 0xCA62C1D6, w[i]);

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

}  // namespace

void Sha1Initialise(Sha1Context* ctx) {
    *ctx = {{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0}, {0, 0}, {}};
}

void Sha1Update(Sha1Context* ctx, const void* data, size_t len) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Taken before the count advances: after 70 bytes the count is 560 bits, so 6 bytes are
    // waiting. The low word is enough, since 2^32 bits is a whole number of blocks.
    size_t used = (ctx->bitCount[0] >> 3) % kSha1BlockSize;
    const uint64_t bits = (uint64_t(ctx->bitCount[1]) << 32 | ctx->bitCount[0]) + uint64_t(len) * 8;
    ctx->bitCount[0] = static_cast<uint32_t>(bits);
    ctx->bitCount[1] = static_cast<uint32_t>(bits >> 32);
    while (len > 0) {
        // With 6 bytes waiting and 100 new ones, 58 complete a block and the other 42 stay for the
        // next call.
        const size_t taken = std::min(len, kSha1BlockSize - used);
        std::memcpy(ctx->block + used, bytes, taken);
        bytes += taken;
        len -= taken;
        used += taken;
        if (used == kSha1BlockSize) {
            transform(ctx->state, ctx->block);
            used = 0;
        }
    }
}

void Sha1Finalise(Sha1Context* ctx, unsigned char digest[kSha1Size]) {
    uint8_t length[8];
    // The length is saved big-endian before padding starts, because the padding updates advance
    // the bit count too.
    for (int i = 0; i < 4; ++i) {
        length[i] = static_cast<uint8_t>(ctx->bitCount[1] >> (24 - 8 * i));
        length[4 + i] = static_cast<uint8_t>(ctx->bitCount[0] >> (24 - 8 * i));
    }
    // A 3-byte message gets the mark, 52 zeros and the 8 length bytes in one block. A 60-byte
    // message has no room for the length, so its padding runs into a second block.
    const uint8_t mark = 0x80, zero = 0;
    Sha1Update(ctx, &mark, 1);
    while ((ctx->bitCount[0] >> 3) % kSha1BlockSize != kSha1BlockSize - sizeof length) Sha1Update(ctx, &zero, 1);
    Sha1Update(ctx, length, sizeof length);
    for (size_t i = 0; i < kSha1Size; ++i)
        digest[i] = static_cast<unsigned char>(ctx->state[i / 4] >> (24 - 8 * (i % 4)));
}

void sha1(const unsigned char* data, unsigned len, unsigned char out[kSha1Size]) {
    Sha1Context ctx;
    Sha1Initialise(&ctx);
    Sha1Update(&ctx, data, len);
    Sha1Finalise(&ctx, out);
}

}  // namespace quellix
