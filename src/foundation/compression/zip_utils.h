#pragma once

namespace quellix {

/// Inflation of zlib and gzip data into buffers that grow, gzip files and the "CCZ!" container.
///
/// Every buffer handed out is malloc'ed and belongs to the caller, who frees it with free().
class ZipUtils {
public:
    static constexpr unsigned kDefaultHint = 256 * 1024;
    /// The array of memory inflation grows to at most this many bytes: a stream may expand its input a
    /// thousandfold.
    static constexpr unsigned kMaxInflatedLength = 64 << 20;

    /// Inflates zlib or gzip data (the header is detected) into an array that starts at `hint` bytes and doubles
    /// while it is full. Returns the zlib result, 0 on success, and stores the plain length; input that ends before
    /// the stream does gives -5, and plain data of more than `kMaxInflatedLength` bytes -4, as if memory ran out.
    /// Once allocated, *out holds the array whatever the result.
    static int ccInflateMemoryWithHint(const unsigned char* in, unsigned in_len, unsigned char** out, unsigned* out_len,
                                       unsigned hint);
    /// The plain length; 0, with *out null, on any failure.
    static int ccInflateMemoryWithHint(const unsigned char* in, unsigned in_len, unsigned char** out, unsigned hint);
    static int ccInflateMemory(const unsigned char* in, unsigned in_len, unsigned char** out);

    /// Reads a whole gzip file. The length, or -1.
    static int ccInflateGZipFile(const char* path, unsigned char** out);
    /// Reads a "CCZ!" file. The length inflated, or -1.
    static int ccInflateCCZFile(const char* path, unsigned char** out);
    /// Writes the zero-terminated text as a gzip file: 0, -1 when it cannot be opened, -2 when it was cut short.
    static int CompressToGZipFile(const unsigned char* text, const char* path);
};

}  // namespace quellix
