// Decoding, pack reads and downloads, each against the library or the plain loop that it wraps.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <jpeglib.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/io/bytes.h"
#include "foundation/io/whole_file.h"
#include "quellix/sprites/image_formats.h"
#include "resources/http/http_requester.h"
#include "resources/packs/pack_database.h"
#include "resources/packs/res_load_info.h"
#include "support/loopback_http_server.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

// JPEG pairs

/// A JPEG of a gradient with some noise, of `components` channels.
Bytes encodeJpeg(int width, int height, int components) {
    // The default handler from jpeg_std_error ends the process on a fatal libjpeg error, so no
    // call below checks a result. It must be set before jpeg_create_compress, which already
    // reports through it.
    jpeg_compress_struct compress{};
    jpeg_error_mgr errors{};
    compress.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compress);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null pointer and zero size, libjpeg allocates the output with malloc and grows it as
    // needed. The final address and length are in out and size only after jpeg_finish_compress,
    // and the buffer is the caller's to free.
    jpeg_mem_dest(&compress, &out, &size);
    compress.image_width = static_cast<JDIMENSION>(width);
    compress.image_height = static_cast<JDIMENSION>(height);
    compress.input_components = components;
    compress.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&compress);
    jpeg_set_quality(&compress, 85, TRUE);
    jpeg_start_compress(&compress, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width * components));
    uint32_t noise = 1;
    while (compress.next_scanline < compress.image_height) {
        for (size_t i = 0; i < row.size(); ++i) {
            // Unsigned arithmetic wraps, and the fixed seed makes every run encode the same
            // picture. The top four bits add 0 to 15 to the gradient: the first step gives
            // 1103527590, whose shift by 28 is 4, so the first byte is 0 + 4. The cast below wraps
            // sums past 255.
            noise = noise * 1103515245 + 12345;
            row[i] = static_cast<unsigned char>((i + compress.next_scanline) / 8 + (noise >> 28));
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&compress, rows, 1);
    }
    jpeg_finish_compress(&compress);
    jpeg_destroy_compress(&compress);
    // The bytes are taken out before std::free releases the buffer they come from.
    Bytes bytes = toBytes(asBytes(out, size));
    std::free(out);
    return bytes;
}

/// libjpeg alone: decodes into RGB rows, as plainly as it allows.
void decodeWithLibjpeg(ByteView jpeg, std::vector<unsigned char>& pixels) {
    jpeg_decompress_struct decompress{};
    jpeg_error_mgr errors{};
    decompress.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decompress);
    jpeg_mem_src(&decompress, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
    jpeg_read_header(&decompress, TRUE);
    jpeg_start_decompress(&decompress);
    // The output size is known only once jpeg_start_decompress has run. The components follow the
    // file, so a row of the 1024-wide colour image takes 3072 bytes and a row of the grey one
    // 1024.
    const size_t stride = size_t{decompress.output_width} * static_cast<size_t>(decompress.output_components);
    // The caller passes the same vector each time, so after the first decode the resize allocates
    // nothing.
    pixels.resize(stride * decompress.output_height);
    // jpeg_read_scanlines advances output_scanline itself, which both ends the loop and picks the
    // next row's address.
    while (decompress.output_scanline < decompress.output_height) {
        JSAMPROW rows[] = {pixels.data() + stride * decompress.output_scanline};
        jpeg_read_scanlines(&decompress, rows, 1);
    }
    jpeg_finish_decompress(&decompress);
    jpeg_destroy_decompress(&decompress);
}

// The input of both JPEG benchmarks: two images of equal size, three channels of colour and one of
// alpha.
struct JpegPair {
    Bytes colour = encodeJpeg(1024, 1024, 3);
    Bytes alpha = encodeJpeg(1024, 1024, 1);
};
// Encodes the pair on the first call and keeps it. The benchmarks call this before their loops, so
// the encoding is not timed.
const JpegPair& jpegPair() {
    static const JpegPair pair;
    return pair;
}

// The floor for JpegPairDecoded: both images decoded one after the other into separate buffers
// that are reused between iterations, without merging them into one picture.
void JpegPairWithLibjpeg(benchmark::State& state) {
    const JpegPair& pair = jpegPair();
    std::vector<unsigned char> colour;
    std::vector<unsigned char> alpha;
    for (auto _ : state) {
        decodeWithLibjpeg(pair.colour, colour);
        decodeWithLibjpeg(pair.alpha, alpha);
        benchmark::DoNotOptimize(colour.data());
        benchmark::DoNotOptimize(alpha.data());
    }
}
BENCHMARK(JpegPairWithLibjpeg)->Unit(benchmark::kMillisecond);

// The image is created and destroyed inside the loop, so the time covers its memory as well as the
// decoding.
void JpegPairDecoded(benchmark::State& state) {
    const JpegPair& pair = jpegPair();
    for (auto _ : state) {
        auto image = decodeJpegPair(pair.colour, pair.alpha);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(JpegPairDecoded)->Unit(benchmark::kMillisecond);

// Pack reads

constexpr int kPackFiles = 2000;
// Together the files hold 2,000 x 32 KiB, or 62.5 MiB, which each iteration of the two read
// benchmarks goes through once.
constexpr int kPackFileSize = 32 * 1024;

/// A pack database of 2,000 files of 32 KiB.
class Pack {
public:
    // Opens the database and fills it, with one version row and one data row for each file under
    // the same three hashes. One transaction spans all the inserts, which spares a commit per
    // file.
    Pack() : m_handle(mySqlite3Tool::OpenOrCreateDb(m_directory / "pack.db")) {
        const std::vector<unsigned char> content(kPackFileSize, 'q');
        mySqlite3Tool::BeginTransition(m_handle);
        for (int i = 0; i < kPackFiles; ++i) {
            const PathHashInfo hash = hashOf(i);
            mySqlite3Tool::UpdateFileVersionInfo(m_handle, {hash.hash0, hash.hash1, hash.hash2, 1, "", "", 0});
            mySqlite3Tool::UpdateFileDataInfo(m_handle, hash, content.data(), kPackFileSize);
        }
        mySqlite3Tool::CommitTransition(m_handle);
    }
    ~Pack() { mySqlite3Tool::CloseDb(m_handle); }

    // The key of file i, computed the same way for writing and reading. The last part, ~n, already
    // differs for every i, so no two files collide. File 1 gets {2654435761, 18, 4294967294}.
    static PathHashInfo hashOf(int i) {
        const auto n = static_cast<uint32_t>(i);
        return {n * 2654435761u, n + 17, ~n};
    }
    sqlite3* handle() const { return m_handle; }

private:
    // Declared before the handle because the constructor's initialiser opens the database inside
    // it. It is also destroyed after the destructor has closed the database.
    TempDirectory m_directory;
    sqlite3* m_handle;
};
// Built on first use and shared by both read benchmarks, which call it ahead of their loops to
// keep the filling out of the timing.
Pack& pack() {
    static Pack shared;
    return shared;
}

/// One prepared SELECT of the content, stepped and copied out for every file.
void PackReadWithOneStatement(benchmark::State& state) {
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(pack().handle(), "select content from file_source where hash0 = ? and hash1 = ? and hash2 = ?",
                       -1, &select, nullptr);
    std::vector<unsigned char> copy(kPackFileSize);
    for (auto _ : state) {
        for (int i = 0; i < kPackFiles; ++i) {
            const PathHashInfo hash = Pack::hashOf(i);
            // The hashes are bound as signed 32-bit values: 2654435761 becomes -1640531535.
            sqlite3_bind_int64(select, 1, static_cast<int32_t>(hash.hash0));
            sqlite3_bind_int64(select, 2, static_cast<int32_t>(hash.hash1));
            sqlite3_bind_int64(select, 3, static_cast<int32_t>(hash.hash2));
            if (sqlite3_step(select) == SQLITE_ROW) {
                // The blob belongs to the statement and is valid only until the reset below, so it
                // is copied first. The buffer holds kPackFileSize bytes, the size of every stored
                // file.
                std::memcpy(copy.data(), sqlite3_column_blob(select, 0),
                            static_cast<size_t>(sqlite3_column_bytes(select, 0)));
            }
            // A statement that has been stepped takes new bindings only after a reset.
            sqlite3_reset(select);
        }
        benchmark::DoNotOptimize(copy.data());
    }
    sqlite3_finalize(select);
}
BENCHMARK(PackReadWithOneStatement)->Unit(benchmark::kMillisecond);

// The same files through myPackQueries, made once before the loop. Each result is freed before the
// next query, so the release is timed too.
void PackRead(benchmark::State& state) {
    myPackQueries queries(pack().handle());
    int found = 0;
    for (auto _ : state) {
        for (int i = 0; i < kPackFiles; ++i) {
            ResLoadInfo info;
            if (queries.QueryFileRes(Pack::hashOf(i), info)) ++found;
            myMemTool::FreeResLoadInfo(info);
        }
    }
    // Counts over the whole run: three iterations must find 6,000 files.
    if (found != kPackFiles * static_cast<int>(state.iterations())) state.SkipWithError("a file was not found");
}
BENCHMARK(PackRead)->Unit(benchmark::kMillisecond);

// Downloads

constexpr size_t kDownloadSize = 64 << 20;

/// Serves 64 MiB to every GET.
LoopbackHttpServer& downloadServer() {
    // The body and header are built before the server, so they are destroyed after it, and its
    // handler can use them for as long as it exists. As statics they need no capture.
    static const std::string body(kDownloadSize, 'x');
    static const std::string header =
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kDownloadSize) + "\r\nConnection: close\r\n\r\n";
    static LoopbackHttpServer server([](ServerConnection& connection) {
        if (connection.readRequest() && connection.send(header)) connection.send(body);
    });
    return server;
}

// The floor for DownloadWithRequester: one easy handle kept for all iterations, with a callback
// that counts the bytes and drops them.
void DownloadWithLibcurl(benchmark::State& state) {
    const std::string url = downloadServer().url("/big");
    CURL* curl = curl_easy_init();
    size_t received = 0;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    // curl_easy_setopt is variadic, so the unary plus turns the lambda into the plain function
    // pointer that libcurl expects.
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t count, void* user) {
            *static_cast<size_t*>(user) += size * count;
            // Any other return value makes libcurl abort the transfer.
            return size * count;
        });
    for (auto _ : state) {
        received = 0;
        curl_easy_perform(curl);
        if (received != kDownloadSize) state.SkipWithError("cut short");
    }
    curl_easy_cleanup(curl);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDownloadSize));
}
// Wall time, since a download mostly waits on the socket and CPU time would leave that out.
BENCHMARK(DownloadWithLibcurl)->Unit(benchmark::kMillisecond)->UseRealTime();

// The requester gets the server's root once and the path with each request. The length it reports
// is checked against the full 64 MiB.
void DownloadWithRequester(benchmark::State& state) {
    const std::string root = downloadServer().url();
    myHttpRequester requester(root.c_str());
    IHttpRequester::RequestSetting setting;
    setting.path = "/big";
    for (auto _ : state) {
        requester.Request(setting);
        if (requester.GetContentLen() != static_cast<int64_t>(kDownloadSize)) state.SkipWithError("cut short");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDownloadSize));
}
BENCHMARK(DownloadWithRequester)->Unit(benchmark::kMillisecond)->UseRealTime();

// Files written one after another into one directory, as the first start copies a package out: each replacement
// writes a temporary file beside the file and renames it.
void FilesReplacedInOneDirectory(benchmark::State& state) {
    const Bytes contents(512, std::byte{7});
    std::vector<std::unique_ptr<TempDirectory>> directories;  // removed after the timing
    for (auto _ : state) {
        state.PauseTiming();
        // Every iteration starts in a new, empty directory, made while the timer is paused. The
        // two sizes, 1,000 and 8,000 files, show whether the cost per file grows as the directory
        // fills.
        const std::string root = directories.emplace_back(std::make_unique<TempDirectory>())->path() + "/";
        state.ResumeTiming();
        for (int64_t i = 0; i < state.range(0); ++i) {
            if (!replaceFile(root + std::to_string(i) + ".data", contents)) state.SkipWithError("cannot write");
        }
    }
}
BENCHMARK(FilesReplacedInOneDirectory)->Arg(1'000)->Arg(8'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quellix
