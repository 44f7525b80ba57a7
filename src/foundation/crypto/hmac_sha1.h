#pragma once

#include <string>
#include <string_view>

#include "foundation/crypto/sha1.h"

namespace quellix {

/// Signs messages with one key: the contexts as they stood right after the key was absorbed are kept for reuse.
struct hmac_sha1_ctx {
    Sha1Context inner, outer;
    Sha1Context innerKeyed, outerKeyed;
    uint8_t innerKey[kSha1BlockSize], outerKey[kSha1BlockSize];
};

/// A key longer than a block is replaced by its digest.
void hmac_sha1_init(hmac_sha1_ctx* ctx, const unsigned char* key, unsigned key_len);
/// Starts a new message with the same key.
void hmac_sha1_reinit(hmac_sha1_ctx* ctx);
void hmac_sha1_update(hmac_sha1_ctx* ctx, const unsigned char* data, unsigned data_len);
/// Copies the first out_len bytes of the digest (at most 20).
void hmac_sha1_final(hmac_sha1_ctx* ctx, unsigned char* out, unsigned out_len);
void hmac_sha1(const unsigned char* key, unsigned key_len, const unsigned char* data, unsigned data_len,
               unsigned char* out, unsigned out_len);

// What the scripts' HMacSha1 and HMacSha1Hex return. The lengths come from the script: each is clamped to 0 up to
// the length of its string.

/// All 20 bytes of the digest, zero bytes included.
std::string HMacSha1(std::string_view key, long long key_len, std::string_view data, long long data_len);
/// The 40 upper-case digits of the same digest.
std::string HMacSha1Hex(std::string_view key, long long key_len, std::string_view data, long long data_len);

}  // namespace quellix
