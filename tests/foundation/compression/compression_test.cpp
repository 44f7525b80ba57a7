/*
 * Exercises two layers over zlib: a one-shot pair working on buffers that the caller sizes, and
 * functions that allocate and grow the output themselves from memory, gzip files or a small
 * container format. Streams made here and streams made by other programs are inflated and compared
 * with the known text, then damaged versions are tried. Ownership is the thread through the tests:
 * a successful call hands over a buffer to release with std::free, and the failure checks pin down
 * whether the caller still has one to free.
 */
#include <gmock/gmock.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/compression/data_deflate.h"
#include "foundation/compression/zip_utils.h"
#include "foundation/io/whole_file.h"
#include "support/heap_peak.h"
#include "support/log_capture.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

using testing::HasSubstr;

// The two fixtures hold the same two lines, made by other programs:
//   fox.txt.gz     gzip -9 -n -c fox.txt > fox.txt.gz
//   fox.txt.zlib   python3 -c "import zlib,sys; sys.stdout.buffer.write(zlib.compress(open('fox.txt','rb').read(), 9))"
constexpr std::string_view kFox =
    "The quick brown fox jumps over the lazy dog.\nThe quick brown fox jumps over the lazy dog.\n";

// A missing fixture is recorded as a failure but does not stop the caller, which goes on with an
// empty string.
std::string fixture(std::string_view name) {
    const auto bytes = readFile(std::string(QX_FIXTURES) + "/" + std::string(name));
    EXPECT_TRUE(bytes) << name;
    return bytes ? std::string(asText(*bytes)) : std::string();
}

const unsigned char* u8(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

std::string deflated(std::string_view plain) {
    // compressBound gives the worst-case size, so Deflate has room for whatever the input is. The
    // string is then cut to the returned length; a result of -1 would turn into a huge size_t and
    // make resize throw.
    std::string out(compressBound(uLong(plain.size())), '\0');
    out.resize(size_t(DataDeflate::Deflate(out.data(), unsigned(out.size()), plain.data(), unsigned(plain.size()))));
    return out;
}

/// Bytes that compress but are not all alike.
std::string sample(size_t size) {
    std::string text(size, '\0');
    // At i = 10 this is 100 / 7 + 0 = 14, the letter 'O'. Only the letters A to Z occur, so the
    // text holds no zero byte, which matters where it is passed on without a length.
    for (size_t i = 0; i < size; ++i) text[i] = char('A' + (i * i / 7 + i / 1000) % 26);
    return text;
}

// The library's buffers are released with std::free, so the default deleter of unique_ptr, which
// uses delete, would be undefined behavior.
struct Freed {
    void operator()(unsigned char* buffer) const { std::free(buffer); }
};
using Buffer = std::unique_ptr<unsigned char, Freed>;

TEST(DataDeflate, RoundTripAndForeignStreams) {
    const std::string plain = sample(10000);
    const std::string stream = deflated(plain);
    ASSERT_GT(stream.size(), 2u);
    std::string out(plain.size(), '\0');
    EXPECT_EQ(DataDeflate::Inflate(stream.data(), unsigned(stream.size()), out.data(), unsigned(out.size())),
              int(plain.size()));
    EXPECT_EQ(out, plain);

    const std::string zlib = fixture("fox.txt.zlib");
    std::string fox(kFox.size(), '\0');
    EXPECT_EQ(DataDeflate::Inflate(zlib.data(), unsigned(zlib.size()), fox.data(), unsigned(fox.size())),
              int(kFox.size()));
    EXPECT_EQ(fox, kFox);

    char small[8];
    // Eight bytes cannot hold the stream, and the result is -1 rather than the length of a
    // truncated one.
    EXPECT_EQ(DataDeflate::Deflate(small, sizeof small, plain.data(), unsigned(plain.size())), -1);
}

TEST(DataDeflate, InflateFailsOnBadInputAndZeroesAShortStream) {
    const std::string stream = deflated(kFox), gzip = fixture("fox.txt.gz");
    // `expected` is the size of the output buffer. The cut takes the 4-byte checksum at the end
    // and one byte before it; the second row offers a buffer one byte too small; the gzip row
    // shows that only the zlib format is accepted.
    const struct {
        const char* what;
        std::string input;
        size_t expected;
    } failures[] = {
        {"cut", stream.substr(0, stream.size() - 5), kFox.size()},
        {"longer than expected", stream, kFox.size() - 1},
        {"garbage", std::string(40, 'x'), kFox.size()},
        {"gzip header", gzip, kFox.size()},
        {"empty", "", kFox.size()},
    };
    for (const auto& f : failures) {
        std::string out(f.expected, '\0');
        EXPECT_EQ(DataDeflate::Inflate(f.input.data(), unsigned(f.input.size()), out.data(), unsigned(out.size())), -1)
            << f.what;
    }

    // Filled with 0xAA so that the zeroing is visible; a buffer of zeros would pass without it.
    // The text has 90 bytes and the buffer 100, so the call returns 100 and clears the last 10.
    std::string out(kFox.size() + 10, '\xAA');
    EXPECT_EQ(DataDeflate::Inflate(stream.data(), unsigned(stream.size()), out.data(), unsigned(out.size())),
              int(out.size()));
    EXPECT_EQ(out, std::string(kFox) + std::string(10, '\0'));
}

TEST(ZipUtils, InflatesZlibAndGzipFromMemory) {
    for (const char* name : {"fox.txt.gz", "fox.txt.zlib"}) {
        const std::string input = fixture(name);
        unsigned char* out = nullptr;
        const int length = ZipUtils::ccInflateMemory(u8(input), unsigned(input.size()), &out);
        // Takes ownership before the assertion, which leaves the function on failure and would
        // otherwise leak the buffer.
        Buffer held(out);
        ASSERT_EQ(length, int(kFox.size())) << name;
        EXPECT_EQ(std::string_view(reinterpret_cast<char*>(out), length), kFox);
    }
}

TEST(ZipUtils, GrowsItsArrayByDoubling) {
    // 600 KiB, written as gzip by the library itself, inflated from a hint of 256 KiB through 512 KiB to 1 MiB.
    TempDirectory directory;
    const std::string plain = sample(614400), path = directory / "big.gz";
    // No length is passed, so the end of the input can only be found by its terminating zero. The
    // text must therefore contain none earlier, which sample() ensures.
    ASSERT_EQ(ZipUtils::CompressToGZipFile(u8(plain), path.c_str()), 0);
    const std::string gzip(asText(*readFile(path)));

    unsigned char* out = nullptr;
    unsigned length = 0;
    // This overload returns a zlib code and reports the length through a pointer. The one without
    // that pointer, used below, returns the length itself, and 0 on failure.
    EXPECT_EQ(ZipUtils::ccInflateMemoryWithHint(u8(gzip), unsigned(gzip.size()), &out, &length, 256 * 1024), Z_OK);
    Buffer held(out);
    ASSERT_EQ(length, plain.size());
    EXPECT_EQ(std::memcmp(out, plain.data(), length), 0);

    unsigned char* tiny = nullptr;
    // Doubling zero stays at zero, so a hint of 0 needs a starting size of its own before the
    // array can grow.
    EXPECT_EQ(ZipUtils::ccInflateMemoryWithHint(u8(gzip), unsigned(gzip.size()), &tiny, 0u), int(plain.size()));
    Buffer heldTiny(tiny);
}

TEST(ZipUtils, MemoryInflationStopsAtItsLimit) {
    // 128 KiB that inflate to 128 MiB fail as if memory ran out, with the array at the limit; a stream of just the
    // limit inflates, whatever the hint.
    const std::string bomb = deflated(std::string(size_t{128} << 20, '\0'));
    const std::string largest = deflated(std::string(ZipUtils::kMaxInflatedLength, 'x'));
    unsigned char* out = nullptr;
    unsigned length = 0;
    {
        HeapPeak peak;
        EXPECT_EQ(ZipUtils::ccInflateMemoryWithHint(u8(bomb), unsigned(bomb.size()), &out, &length, 1024), Z_MEM_ERROR);
        // On failure this overload leaves the partly filled array with the caller, who has to free
        // it.
        std::free(out);
        // Growing by doubling can hold the old array and the new one together: half the limit plus
        // the limit is 3/2 of it. The extra 1 MiB leaves room for other allocations.
        EXPECT_LT(peak.bytes(), size_t{ZipUtils::kMaxInflatedLength} * 3 / 2 + (size_t{1} << 20));
    }
    {
        HeapPeak peak;
        // A hint far above the limit must not be allocated as given; the peak checked below would
        // show it. This overload frees its array on failure and leaves null.
        EXPECT_EQ(ZipUtils::ccInflateMemoryWithHint(u8(bomb), unsigned(bomb.size()), &out, 4'000'000'000u), 0);
        EXPECT_EQ(out, nullptr);
        EXPECT_LT(peak.bytes(), size_t{ZipUtils::kMaxInflatedLength} * 3 / 2 + (size_t{1} << 20));
    }
    // Growth from 16 bytes has to stop at the limit exactly, and a stream that ends right there is
    // a success, not an overflow.
    EXPECT_EQ(ZipUtils::ccInflateMemoryWithHint(u8(largest), unsigned(largest.size()), &out, 16u),
              int(ZipUtils::kMaxInflatedLength));
    std::free(out);
}

TEST(ZipUtils, MemoryInflationFailsPromptly) {
    const std::string gzip = fixture("fox.txt.gz"), zlib = fixture("fox.txt.zlib");
    // The gzip row loses 6 of the 8 trailer bytes, so the compressed data is complete and still
    // the stream has no end. Running out of input gives Z_BUF_ERROR, while bytes that are no
    // stream give Z_DATA_ERROR.
    const struct {
        const char* what;
        std::string input;
        int code;
    } failures[] = {
        {"cut gzip", gzip.substr(0, gzip.size() - 6), Z_BUF_ERROR},
        {"cut zlib", zlib.substr(0, 20), Z_BUF_ERROR},
        {"empty", "", Z_BUF_ERROR},
        {"garbage", std::string(64, 'x'), Z_DATA_ERROR},
    };
    for (const auto& f : failures) {
        unsigned char* out = nullptr;
        unsigned length = 0;
        EXPECT_EQ(ZipUtils::ccInflateMemoryWithHint(u8(f.input), unsigned(f.input.size()), &out, &length, 16), f.code)
            << f.what;
        EXPECT_NE(out, nullptr);
        std::free(out);

        // An address that was never allocated, so the null check afterwards proves that the call
        // itself reset the pointer.
        out = reinterpret_cast<unsigned char*>(1);
        EXPECT_EQ(ZipUtils::ccInflateMemory(u8(f.input), unsigned(f.input.size()), &out), 0) << f.what;
        EXPECT_EQ(out, nullptr);
    }
}

TEST(ZipUtils, ReadsGzipFiles) {
    TempDirectory directory;
    const std::string gzip = fixture("fox.txt.gz");
    unsigned char* out = nullptr;
    const int length = ZipUtils::ccInflateGZipFile((std::string(QX_FIXTURES) + "/fox.txt.gz").c_str(), &out);
    Buffer held(out);
    ASSERT_EQ(length, int(kFox.size()));
    EXPECT_EQ(std::string_view(reinterpret_cast<char*>(out), length), kFox);

    // Larger than the first chunk, so that the buffer grows.
    const std::string plain = sample(1500000), written = directory / "written.gz";
    ASSERT_EQ(ZipUtils::CompressToGZipFile(u8(plain), written.c_str()), 0);
    // `out` can be overwritten because `held` already owns the first buffer.
    EXPECT_EQ(ZipUtils::ccInflateGZipFile(written.c_str(), &out), int(plain.size()));
    Buffer heldWritten(out);
    EXPECT_EQ(std::memcmp(out, plain.data(), plain.size()), 0);

    // The plain text matters here: zlib's own gzip reader passes a file without a gzip header
    // through unchanged, whereas this function must refuse it.
    for (const auto& [name, contents] :
         {std::pair{"cut.gz", gzip.substr(0, gzip.size() - 6)}, std::pair{"plain.txt", std::string(kFox)},
          std::pair{"empty.gz", std::string()}}) {
        out = reinterpret_cast<unsigned char*>(1);
        EXPECT_EQ(ZipUtils::ccInflateGZipFile(directory.write(name, contents).c_str(), &out), -1) << name;
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(ZipUtils::ccInflateGZipFile((directory / "missing.gz").c_str(), &out), -1);
    EXPECT_EQ(ZipUtils::CompressToGZipFile(u8("x"), (directory / "no/such/dir.gz").c_str()), -1);
}

/// A container header and `body`: signature, type, version, reserved, length, all big-endian.
std::string ccz(uint16_t type, uint16_t version, uint32_t length, std::string_view body,
                std::string_view signature = "CCZ!") {
    std::string file(signature);
    for (int shift : {8, 0}) file += char(type >> shift);
    for (int shift : {8, 0}) file += char(version >> shift);
    // The reserved bytes are not zero, so a reader that took them for part of the length or
    // demanded zeros would fail.
    file += std::string(4, '\x7F');
    // The high byte goes first: a length of 90 becomes 00 00 00 5A. With 4 + 2 + 2 + 4 + 4 bytes
    // the header is 16 long, which is why the 15-byte case below is too short.
    for (int shift : {24, 16, 8, 0}) file += char(length >> shift);
    return file += body;
}

TEST(ZipUtils, ReadsTheCompressedContainer) {
    TempDirectory directory;
    const std::string zlib = fixture("fox.txt.zlib");
    const unsigned foxLength = unsigned(kFox.size());
    // The length in the header is an upper bound, not the result: a claim of 1 GiB still returns
    // the 90 bytes inflated, while a claim of 89 fails.
    const struct {
        const char* what;
        std::string file;
        int result;
    } cases[] = {
        {"version 0", ccz(0, 0, foxLength, zlib), int(kFox.size())},
        {"version 2", ccz(0, 2, foxLength, zlib), int(kFox.size())},
        {"header longer than the data", ccz(0, 1, 1u << 30, zlib), int(kFox.size())},
        {"version 3", ccz(0, 3, foxLength, zlib), -1},
        {"compression type 1", ccz(1, 0, foxLength, zlib), -1},
        {"signature", ccz(0, 0, foxLength, zlib, "CCZ?"), -1},
        {"data longer than the header", ccz(0, 0, foxLength - 1, zlib), -1},
        {"cut stream", ccz(0, 0, foxLength, zlib.substr(0, 20)), -1},
        {"garbage stream", ccz(0, 0, foxLength, std::string(30, 'x')), -1},
        {"header only", ccz(0, 0, foxLength, ""), -1},
        {"under a header", ccz(0, 0, foxLength, "").substr(0, 15), -1},
        {"empty", "", -1},
    };
    for (const auto& c : cases) {
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        EXPECT_EQ(ZipUtils::ccInflateCCZFile(directory.write("file.ccz", c.file).c_str(), &out), c.result) << c.what;
        // On failure `out` may still hold the invalid start value if the call did not reset it,
        // and freeing that would crash before the check below could report it.
        Buffer held(c.result < 0 ? nullptr : out);
        if (c.result < 0) {
            EXPECT_EQ(out, nullptr) << c.what;
        } else {
            EXPECT_EQ(std::string_view(reinterpret_cast<char*>(out), c.result), kFox);
        }
    }
    EXPECT_EQ(ZipUtils::ccInflateCCZFile((directory / "missing.ccz").c_str(), nullptr), -1);
}

TEST(ZipUtils, NullOutIsAFailedAssertion) {
    LogCapture log;
    const std::string path = std::string(QX_FIXTURES) + "/fox.txt.gz";
    EXPECT_EQ(ZipUtils::ccInflateGZipFile(path.c_str(), nullptr), -1);
    // Taken once into a string, because both messages are looked for in the same lines.
    const std::string lines = log.take();
    EXPECT_THAT(lines, HasSubstr("assertion failed:(out)"));
    EXPECT_THAT(lines, HasSubstr("assertion failed:(&*out)"));
    // The file exists but is gzip, so -1 alone would not show that the null pointer was noticed;
    // the logged assertion does.
    EXPECT_EQ(ZipUtils::ccInflateCCZFile(path.c_str(), nullptr), -1);
    EXPECT_THAT(log.take(), HasSubstr("assertion failed:(&*out)"));
}

}  // namespace
}  // namespace quellix
