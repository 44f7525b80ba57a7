#pragma once

#include <cstddef>
#include <cstdint>

namespace quellix {

constexpr size_t kSha1Size = 20;
constexpr size_t kSha1BlockSize = 64;

/// The running state of one SHA-1 digest.
struct Sha1Context {
    uint32_t state[5];
    uint32_t bitCount[2];  // low word, high word
    uint8_t block[kSha1BlockSize];
};

void Sha1Initialise(Sha1Context* ctx);
void Sha1Update(Sha1Context* ctx, const void* data, size_t len);
void Sha1Finalise(Sha1Context* ctx, unsigned char digest[kSha1Size]);
void sha1(const unsigned char* data, unsigned len, unsigned char out[kSha1Size]);

}  // namespace quellix
