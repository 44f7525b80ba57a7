/*
 * Checks the digest, keyed-hash and cipher helpers against known answers, and against each other
 * where two routes must agree. Results arrive as raw bytes and are turned into uppercase hex text
 * before comparison, so a mismatch prints readably. One-shot calls are set beside forms that take
 * a file, a stream or a message in pieces, and the ciphers are run forwards and back. Other tests
 * pin down the edges: empty input, lengths beyond the data, short buffers, odd keys and ciphertext
 * that has to be refused.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <unistd.h>

#include <cstring>
#include <sstream>

#include "foundation/crypto/data_encrypt.h"
#include "foundation/crypto/hmac_sha1.h"
#include "foundation/crypto/md5_digest.h"
#include "foundation/crypto/sha1.h"
#include "foundation/crypto/xxtea.h"
#include "foundation/text/hex.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

// BinToHex writes its letters in upper case, which is why the expected strings compared with this
// result are in upper case too.
std::string hexOf(const unsigned char* bytes, size_t size) { return BinToHex(asBytes(bytes, size)); }
// Formats through MD52String, so comparisons made with this helper also check that function: 16
// bytes must give 32 digits.
std::string md5Text(const MD5Digest& digest) {
    std::string text;
    MD52String(&text, digest);
    return text;
}
// The pointer carries no length and owns nothing, so callers pass the size separately. A temporary
// string as argument lasts until the end of the full expression, which is long enough for a single
// call.
const unsigned char* u8(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

TEST(MD5, MatchesThePublishedVectors) {
    // The 80-digit message is longer than one 64-byte block, so it covers the carry into a second
    // block; the other four fit into one block even with padding.
    const std::pair<std::string, std::string> vectors[] = {
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {std::string(80, '\0').replace(
             0, 80, "12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& [message, expected] : vectors) {
        MD5Digest digest;
        // The return value is the number of bytes digested, here the whole message.
        EXPECT_EQ(MD5_buffer(&digest, message.data(), message.size()), message.size());
        EXPECT_EQ(md5Text(digest), expected) << message;
    }
}

TEST(MD5, EmptyInputGivesZeroDigest) {
    MD5Digest digest;
    // Filled with a non-zero pattern first, so the zeros found afterwards must have been written
    // by the call. Zero length gives an all-zero digest here, not the value standard MD5 defines
    // for an empty message.
    std::memset(digest, 0x55, sizeof digest);
    EXPECT_EQ(MD5_buffer(&digest, "abc", 0), 0u);
    EXPECT_EQ(md5Text(digest), std::string(32, '0'));
}

TEST(MD5, ReadsHexInEitherCaseAndWritesItBack) {
    MD5Digest digest, upper, lower;
    MD5_buffer(&digest, "abc", 3);
    String2MD5(&upper, "900150983CD24FB0D6963F7D28E17F72");
    String2MD5(&lower, "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(std::memcmp(upper, digest, 16), 0);
    EXPECT_EQ(std::memcmp(lower, digest, 16), 0);

    String2MD5(&lower, std::string(33, '1'));  // too long: unchanged
    // The earlier parse left the digest of "abc" in place. Had the first 32 of the 33 digits been
    // taken, the bytes would now all be 0x11.
    EXPECT_EQ(std::memcmp(lower, digest, 16), 0);

    std::ostringstream out;
    // The number after the digest shows that the stream is still in decimal; a hex flag left
    // behind would print it as ff or FF.
    out << digest << ' ' << 255;
    EXPECT_EQ(out.str(), "900150983CD24FB0D6963F7D28E17F72 255");

    MD5Digest read;
    // Leading blanks are skipped and reading stops at the next blank, so " rest" is not taken for
    // digits.
    std::istringstream in("  0cc175b9c0f1b6a831c399e269772661 rest");
    in >> read;
    EXPECT_EQ(md5Text(read), "0CC175B9C0F1B6A831C399E269772661");
    std::istringstream shortWord("ab");
    shortWord >> read;
    // Two digits fill one byte. The other fifteen become zero although the variable still held the
    // previous digest, so a short word leaves no old bytes behind.
    EXPECT_EQ(md5Text(read), "AB" + std::string(30, '0'));
}

TEST(MD5, PiecewiseDigestsOfFilesAndStreams) {
    std::string contents(3000, '\0');
    // The term i * 7 alone repeats every 256 bytes, so ranges 256 apart would have equal digests.
    // Adding i / 256 shifts each stretch: byte 0 is 0, byte 256 is 1.
    for (size_t i = 0; i < contents.size(); ++i) contents[i] = char(i * 7 + i / 256);
    TempDirectory directory;
    const std::string path = directory.write("data.bin", contents);

    // The reference value comes from the bytes in memory, so the file and stream readers are
    // measured against MD5_buffer, which has its own vectors above.
    const auto expected = [&](size_t from, size_t count) {
        MD5Digest digest;
        MD5_buffer(&digest, contents.data() + from, count);
        return md5Text(digest);
    };
    // The last number is what remains after clipping to the 3000 bytes: from 1024, a request for
    // 2048 yields 3000 - 1024 = 1976, and from 2999 a request for 5000 yields 1.
    struct Case {
        unsigned long long offset, length, digested;
    };
    for (const Case& c :
         {Case{1024, 2048, 1976}, Case{0, 2048, 2048}, Case{0, 1024, 1024}, Case{100, 10, 10}, Case{2999, 5000, 1}}) {
        MD5Digest digest;
        EXPECT_EQ(MD5_file64(&digest, path.c_str(), c.offset, c.length), c.digested);
        EXPECT_EQ(md5Text(digest), expected(c.offset, c.digested)) << c.offset << "+" << c.length;

        std::istringstream stream(contents);
        EXPECT_EQ(MD5_stream(&digest, stream, c.offset, c.length), c.digested);
        EXPECT_EQ(md5Text(digest), expected(c.offset, c.digested));
        // Holds even for the cases that run into the end of the data, so the caller gets back a
        // stream without end or failure flags.
        EXPECT_TRUE(stream.good());
    }

    MD5Digest digest;
    // A path that can't be opened and a descriptor of -1 both report 0 bytes, and the digest reads
    // as zeros afterwards.
    EXPECT_EQ(MD5_file64(&digest, (directory / "missing").c_str(), 0, 10), 0u);
    EXPECT_EQ(MD5_file64(&digest, -1, 0, 10), 0u);
    EXPECT_EQ(md5Text(digest), std::string(32, '0'));
    EXPECT_EQ(MD5_file64(&digest, path.c_str(), 5000, 10), 0u);  // nothing past the end
}

TEST(Sha1, MatchesThePublishedVectors) {
    // The empty message has a proper SHA-1 value here, unlike the zero digest of the MD5 calls.
    // The last message has 56 bytes, and with at least 9 bytes of padding it no longer fits into
    // one 64-byte block.
    const std::pair<std::string, std::string> vectors[] = {
        {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
    };
    for (const auto& [message, expected] : vectors) {
        unsigned char digest[kSha1Size];
        sha1(u8(message), unsigned(message.size()), digest);
        EXPECT_EQ(hexOf(digest, kSha1Size), expected);
    }

    // A million 'a' fed in uneven pieces, across block and length-word boundaries.
    Sha1Context ctx;
    Sha1Initialise(&ctx);
    // 997 is no multiple of 64, so the fill level of the block shifts with each piece.
    const std::string piece(997, 'a');
    size_t fed = 0;
    // Stops once a whole piece would overshoot: 1003 pieces make 999991 bytes, and the call after
    // the loop adds the last 9.
    for (; fed + piece.size() <= 1000000; fed += piece.size()) Sha1Update(&ctx, piece.data(), piece.size());
    Sha1Update(&ctx, piece.data(), 1000000 - fed);
    unsigned char digest[kSha1Size];
    Sha1Finalise(&ctx, digest);
    EXPECT_EQ(hexOf(digest, kSha1Size), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F");
}

TEST(HmacSha1, MatchesThePublishedVectors) {
    std::string key4;
    // Gives the 25 key bytes 1 to 25 in rising order.
    for (char c = 1; c <= 25; ++c) key4 += c;
    // The 80-byte keys exceed the 64-byte block and so take the path that hashes the key first;
    // the shorter ones are used as they are.
    const struct {
        std::string key, data, expected;
    } vectors[] = {
        {std::string(20, '\x0b'), "Hi There", "B617318655057264E28BC0B6FB378C8EF146BE00"},
        {"Jefe", "what do ya want for nothing?", "EFFCDF6AE5EB2FA2D27416D5F184DF9C259A7C79"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'), "125D7342B9AC11CD91A39AF48AA17B4F63F175D3"},
        {key4, std::string(50, '\xcd'), "4C9007F4026250C6BC8414F9BF50C86C2D7235DA"},
        {std::string(20, '\x0c'), "Test With Truncation", "4C1A03424B55E07FE7F27BE1D58BB9324A9A5A04"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "AA4AE5E15272D00E95705637CE8A3B55ED402112"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "E8E99D0F45237D786D6BBAA7965C7808BBFF1A91"},
    };
    for (const auto& v : vectors) {
        unsigned char digest[kSha1Size];
        // The raw, hex and binary-string forms must agree on each vector.
        hmac_sha1(u8(v.key), unsigned(v.key.size()), u8(v.data), unsigned(v.data.size()), digest, kSha1Size);
        EXPECT_EQ(hexOf(digest, kSha1Size), v.expected);
        EXPECT_EQ(HMacSha1Hex(v.key, v.key.size(), v.data, v.data.size()), v.expected);
        // The first digest ends in a zero byte, which the script form keeps.
        EXPECT_EQ(BinToHex(asBytes(HMacSha1(v.key, v.key.size(), v.data, v.data.size()))), v.expected);
    }

    unsigned char cut[12];
    // A shorter output size yields the leading bytes of the full digest: these 24 digits open the
    // "Test With Truncation" entry in the table above.
    hmac_sha1(u8(std::string(20, '\x0c')), 20, u8("Test With Truncation"), 20, cut, sizeof cut);
    EXPECT_EQ(hexOf(cut, sizeof cut), "4C1A03424B55E07FE7F27BE1");
}

TEST(HmacSha1, LongKeyAndReuse) {
    const std::string key(100, 'k'), message = "sign me";
    unsigned char keyDigest[kSha1Size], withLong[kSha1Size], withDigest[kSha1Size], again[kSha1Size];
    // HMAC replaces a key longer than 64 bytes by its SHA-1 digest, so signing with the 100-byte
    // key and with that digest as a 20-byte key must give the same result.
    sha1(u8(key), 100, keyDigest);
    hmac_sha1(u8(key), 100, u8(message), unsigned(message.size()), withLong, kSha1Size);
    hmac_sha1(keyDigest, kSha1Size, u8(message), unsigned(message.size()), withDigest, kSha1Size);
    EXPECT_EQ(hexOf(withLong, kSha1Size), hexOf(withDigest, kSha1Size));

    hmac_sha1_ctx ctx;
    hmac_sha1_init(&ctx, u8(key), 100);
    // An unrelated message is signed first so that the context has been used up; reinit must then
    // return to the keyed state without being given the key again. The first result in again is
    // simply overwritten.
    hmac_sha1_update(&ctx, u8("other"), 5);
    hmac_sha1_final(&ctx, again, kSha1Size);
    hmac_sha1_reinit(&ctx);
    hmac_sha1_update(&ctx, u8(message), unsigned(message.size()));
    hmac_sha1_final(&ctx, again, kSha1Size);
    EXPECT_EQ(hexOf(again, kSha1Size), hexOf(withLong, kSha1Size));
}

TEST(HmacSha1, ScriptLengthsAreClamped) {
    const std::string jefe = "EFFCDF6AE5EB2FA2D27416D5F184DF9C259A7C79";
    // Lengths past the end of a string are cut to its real size. The low 32 bits of 1LL << 40 are
    // zero, so narrowing the length before clamping it would sign an empty message instead.
    EXPECT_EQ(HMacSha1Hex("Jefe", 1000, "what do ya want for nothing?", 1LL << 40), jefe);
    // Lengths inside the string are obeyed: 4 drops the "!" and 28 drops " and more".
    EXPECT_EQ(HMacSha1Hex("Jefe!", 4, "what do ya want for nothing? and more", 28), jefe);
    // Negative lengths count as empty: the signature of nothing under no key.
    EXPECT_EQ(HMacSha1Hex("Jefe", -1, "data", -100), "FBDB1D1B18AA6C08324B7D64B71FB76370690E1D");
    EXPECT_EQ(HMacSha1("", 5, "", 5).size(), kSha1Size);
}

TEST(DataEncrypt, PublishedTableAndHashes) {
    // Called first because the next line reads the table itself instead of going through a hash
    // function.
    DataEncrypt::InitCryptTable();
    EXPECT_EQ(DataEncrypt::mCryptTable[0], 0x55C636E2u);
    EXPECT_TRUE(DataEncrypt::m_is_init);
    // Two published hash values: the names hashed with row 3, as they stand.
    EXPECT_EQ(DataEncrypt::HashString(3, "(HASH TABLE)"), 0xC3AF3770u);
    EXPECT_EQ(DataEncrypt::HashRawStr(3, "(BLOCK TABLE)"), 0xEC83B3A3u);
    EXPECT_NE(DataEncrypt::HashRawStr(3, "(block table)"), 0xEC83B3A3u);  // no case folding

    // With no characters to mix in, each of the five rows returns the starting value unchanged.
    for (unsigned long type = 0; type < 5; ++type) EXPECT_EQ(DataEncrypt::HashRawStr(type, ""), 0x7FED7FEDu);
    // Both forms go by the length, so the zero byte in the middle is hashed and doesn't end the
    // text.
    EXPECT_EQ(DataEncrypt::HashData(2, "ab\0c", 4), DataEncrypt::HashString(2, std::string("ab\0c", 4)));
    const uint16_t wide[] = {'A', 'B', 0};
    const uint32_t wider[] = {'A', 'B', 0};
    // The last argument is the width of a character in bytes. Text of 2-byte or 4-byte units up to
    // a zero unit hashes like the same letters in single bytes, and a width of 3 gives 0.
    EXPECT_EQ(DataEncrypt::HashDataForString(1, wide, 2), DataEncrypt::HashRawStr(1, "AB"));
    EXPECT_EQ(DataEncrypt::HashDataForString(1, wider, 4), DataEncrypt::HashRawStr(1, "AB"));
    EXPECT_EQ(DataEncrypt::HashDataForString(1, "AB", 3), 0u);
    EXPECT_EQ(DataEncrypt::HashRawStr(5, "AB"), 0u);  // no such row
    // A character of 0x10000, one more than 16 bits can hold, makes the result 0, although row 4
    // exists.
    const uint32_t outside[] = {0x10000, 0};
    EXPECT_EQ(DataEncrypt::HashDataForString(4, outside, 4), 0u);
}

TEST(DataEncrypt, CipherLeavesTheTailPlainAndNeedsTheKey) {
    // Seven bytes are one whole 4-byte word and a tail of three, and only the whole word is
    // enciphered.
    const std::string plain = "1234567";
    // Runs both cipher pairs through the same checks; the two differ in their functions, not in
    // their rules for tails and keys.
    for (auto [encrypt, decrypt] :
         {std::pair{&DataEncrypt::EncryptDataAsWow, &DataEncrypt::DecryptDataAsWow},
          std::pair{&DataEncrypt::EncryptHashTableData, &DataEncrypt::DecryptHashTableData}}) {
        std::string data = plain;
        encrypt(data.data(), data.size(), 0xC0FFEE);
        EXPECT_NE(data.substr(0, 4), plain.substr(0, 4));
        EXPECT_EQ(data.substr(4), "567");
        // The wrong key, one bit off, is tried on a copy because decryption works in place and the
        // ciphertext is needed again below.
        std::string wrong = data;
        decrypt(wrong.data(), wrong.size(), 0xC0FFEF);
        EXPECT_NE(wrong, plain);
        decrypt(data.data(), data.size(), 0xC0FFEE);
        EXPECT_EQ(data, plain);

        // Less than one word, so there is nothing to encipher.
        std::string tiny = "abc";
        encrypt(tiny.data(), tiny.size(), 1);
        EXPECT_EQ(tiny, "abc");
    }
    std::string data = plain, hashTable = plain;
    DataEncrypt::EncryptDataAsWow(data.data(), 4, 7);
    DataEncrypt::EncryptHashTableData(hashTable.data(), 4, 7);
    EXPECT_NE(data, hashTable);  // different rows
}

TEST(Xxtea, PublishedBlockVectors) {
    // Raw two-word blocks, given as bytes: key, plain, cipher.
    const struct {
        std::string key, plain, cipher;
    } vectors[] = {
        {"00000000000000000000000000000000", "0000000000000000", "AB043705808C5D57"},
        {"0102040810204080FFFEFCF8F0E0C080", "0000000000000000", "D1E78BE2C746728A"},
        {"9E3779B99B9773E9B979379E6B695156", "FFFFFFFFFFFFFFFF", "67ED0EA8E8973FC5"},
    };
    for (const auto& v : vectors) {
        const Bytes key = HexToBin(v.key), plain = HexToBin(v.plain), cipher = HexToBin(v.cipher);
        std::array<uint32_t, 4> keyWords;
        // Words are loaded and compared in memory order, so the hex strings are the bytes as they
        // lie in the block.
        std::memcpy(keyWords.data(), key.data(), 16);
        std::array<uint32_t, 2> block;
        std::memcpy(block.data(), plain.data(), 8);
        // Works in place on two words, the shortest block XXTEA takes; deciphering the same array
        // must bring the plain bytes back.
        xxteaEncipher(block, keyWords);
        EXPECT_EQ(BinToHex(asBytes(block.data(), 8)), v.cipher);
        xxteaDecipher(block, keyWords);
        EXPECT_EQ(BinToHex(asBytes(block.data(), 8)), v.plain);
    }
}

TEST(Xxtea, BufferRoundTripAndKeys) {
    // The lengths lie on and around word boundaries, where the padding changes.
    for (size_t length : {1, 3, 4, 5, 8, 9, 100}) {
        std::string plain(length, '\0');
        for (size_t i = 0; i < length; ++i) plain[i] = char('a' + i % 26);
        size_t cipherLength = 0, plainLength = 0;
        const auto cipher = xxtea_encrypt(u8(plain), length, "secret", &cipherLength);
        ASSERT_TRUE(cipher);
        // The text is padded to whole words and one more word holds its length: 4 bytes give 4 + 4
        // = 8, and 5 bytes give 8 + 4 = 12.
        EXPECT_EQ(cipherLength, (length + 3) / 4 * 4 + 4);
        const auto back = xxtea_decrypt(cipher.get(), cipherLength, "secret", &plainLength);
        ASSERT_TRUE(back);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.get()), plainLength), plain);
        // A zero follows the text without being counted in plainLength, so the buffer is one byte
        // longer than the length says.
        EXPECT_EQ(back[plainLength], 0);
    }

    size_t a = 0, b = 0;
    // A key ends at its first zero byte and is filled with zeros to 16 bytes, so this one equals
    // the padded "key" on the next line.
    const auto cut = xxtea_encrypt(u8("message"), 7, std::string_view("key\0ignored", 11), &a);
    const auto padded = xxtea_encrypt(u8("message"), 7, std::string("key") + std::string(13, '\0'), &b);
    // Only the first 16 characters of a key count, so "XYZ" changes nothing.
    const auto longer = xxtea_encrypt(u8("message"), 7, "0123456789abcdefXYZ", &b);
    const auto sixteen = xxtea_encrypt(u8("message"), 7, "0123456789abcdef", &b);
    const auto other = xxtea_encrypt(u8("message"), 7, "kez", &b);
    // One length serves all comparisons, since each ciphertext of the 7-byte message has 8 + 4 =
    // 12 bytes.
    EXPECT_EQ(std::memcmp(cut.get(), padded.get(), a), 0);
    EXPECT_EQ(std::memcmp(longer.get(), sixteen.get(), a), 0);
    EXPECT_NE(std::memcmp(cut.get(), other.get(), a), 0);
}

TEST(Xxtea, RefusesWhatIsNoCiphertext) {
    size_t length = 99;
    EXPECT_FALSE(xxtea_encrypt(u8(""), 0, "key", &length));
    EXPECT_FALSE(xxtea_decrypt(u8(""), 0, "key", &length));
    // Four bytes are a single word, too short for a block of two.
    EXPECT_FALSE(xxtea_decrypt(u8("abcd"), 4, "key", &length));

    // Three words hold 5 to 8 plain bytes; a length word outside that is refused.
    const std::string_view keyText = "0123456789abcdef";
    std::array<uint32_t, 4> key;
    // The key text has exactly 16 characters, so the raw words match the key that xxtea_decrypt
    // derives from it.
    std::memcpy(key.data(), keyText.data(), 16);
    for (const auto& [claimed, expected] : std::initializer_list<std::pair<uint32_t, const char*>>{
             {4, nullptr}, {5, "abcde"}, {8, "abcdefgh"}, {9, nullptr}, {0xFFFFFFFF, nullptr}}) {
        // Enciphering the words directly allows any claimed length. On a little-endian machine the
        // first two read "abcdefgh", so a claim of 5 returns "abcde" and a claim of 9 is one more
        // than they hold.
        std::array<uint32_t, 3> words = {0x64636261, 0x68676665, claimed};
        xxteaEncipher(words, key);
        const auto plain = xxtea_decrypt(reinterpret_cast<const unsigned char*>(words.data()), 12, keyText, &length);
        if (!expected) {
            EXPECT_FALSE(plain) << claimed;
        } else {
            ASSERT_TRUE(plain);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(plain.get()), length), expected);
        }
    }

    size_t cipherLength = 0;
    const auto cipher = xxtea_encrypt(u8("a message of some length"), 24, "key", &cipherLength);
    // 24 bytes make 28 bytes of ciphertext, whose last word must decipher to a length from 21 to
    // 24. Losing a word or using another key garbles that value, and the call returns nothing.
    EXPECT_FALSE(xxtea_decrypt(cipher.get(), cipherLength - 4, "key", &length));
    EXPECT_FALSE(xxtea_decrypt(cipher.get(), cipherLength, "kez", &length));
}

}  // namespace
}  // namespace quellix
