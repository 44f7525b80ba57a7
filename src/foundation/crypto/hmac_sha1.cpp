/*
 * Computes HMAC-SHA1, doing the key work once and keeping the two keyed SHA-1 states for later
 * messages. A context goes through init, any number of updates and final; reinit must come before
 * the next message, since final uses up both running states. The one-shot form runs that sequence
 * on a local context, and the string forms clamp their lengths and call it.
 */
#include "foundation/crypto/hmac_sha1.h"

#include <algorithm>
#include <cstring>

#include "foundation/text/hex.h"

namespace quellix {

void hmac_sha1_init(hmac_sha1_ctx* ctx, const unsigned char* key, unsigned key_len) {
    unsigned char keyDigest[kSha1Size];
    // An 80-byte key shrinks to its 20-byte digest, while a key of exactly 64 bytes is used as it
    // is.
    if (key_len > kSha1BlockSize) {
        sha1(key, key_len, keyDigest);
        key = keyDigest;
        key_len = kSha1Size;
    }
    // Zero padding fills the block, so a short key and the same key with zero bytes appended sign
    // alike.
    std::memset(ctx->innerKey, 0, kSha1BlockSize);
    if (key_len > 0) std::memcpy(ctx->innerKey, key, key_len);
    for (size_t i = 0; i < kSha1BlockSize; ++i) {
        // The outer pad must be taken before the next line overwrites the padded key with the
        // inner pad.
        ctx->outerKey[i] = ctx->innerKey[i] ^ 0x5C;
        ctx->innerKey[i] ^= 0x36;
    }
    Sha1Initialise(&ctx->innerKeyed);
    Sha1Update(&ctx->innerKeyed, ctx->innerKey, kSha1BlockSize);
    Sha1Initialise(&ctx->outerKeyed);
    Sha1Update(&ctx->outerKeyed, ctx->outerKey, kSha1BlockSize);
    hmac_sha1_reinit(ctx);
}

void hmac_sha1_reinit(hmac_sha1_ctx* ctx) {
    // Plain structure copies bring back the state after the key block, saving two block transforms
    // per message.
    ctx->inner = ctx->innerKeyed;
    ctx->outer = ctx->outerKeyed;
}

void hmac_sha1_update(hmac_sha1_ctx* ctx, const unsigned char* data, unsigned data_len) {
    Sha1Update(&ctx->inner, data, data_len);
}

void hmac_sha1_final(hmac_sha1_ctx* ctx, unsigned char* out, unsigned out_len) {
    unsigned char digest[kSha1Size];
    Sha1Finalise(&ctx->inner, digest);
    Sha1Update(&ctx->outer, digest, kSha1Size);
    Sha1Finalise(&ctx->outer, digest);
    // With out_len above 20, the bytes past the digest are left untouched.
    std::memcpy(out, digest, std::min<size_t>(out_len, kSha1Size));
}

void hmac_sha1(const unsigned char* key, unsigned key_len, const unsigned char* data, unsigned data_len,
               unsigned char* out, unsigned out_len) {
    hmac_sha1_ctx ctx;
    hmac_sha1_init(&ctx, key, key_len);
    hmac_sha1_update(&ctx, data, data_len);
    hmac_sha1_final(&ctx, out, out_len);
}

std::string HMacSha1(std::string_view key, long long key_len, std::string_view data, long long data_len) {
    // For a 3-character string, length -1 gives 0 characters and length 10 gives 3.
    const auto clamped = [](std::string_view text, long long length) {
        return text.substr(0, static_cast<size_t>(std::clamp<long long>(length, 0, text.size())));
    };
    key = clamped(key, key_len);
    data = clamped(data, data_len);
    std::string digest(kSha1Size, '\0');
    hmac_sha1(reinterpret_cast<const unsigned char*>(key.data()), static_cast<unsigned>(key.size()),
              reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned>(data.size()),
              reinterpret_cast<unsigned char*>(digest.data()), kSha1Size);
    return digest;
}

std::string HMacSha1Hex(std::string_view key, long long key_len, std::string_view data, long long data_len) {
    return BinToHex(asBytes(HMacSha1(key, key_len, data, data_len)));
}

}  // namespace quellix
