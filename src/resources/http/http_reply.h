#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>

namespace quellix {

/// Orders header field names ignoring the case of ASCII letters, as HTTP compares them.
struct FieldNameLess {
    bool operator()(std::string_view first, std::string_view second) const;
    using is_transparent = void;
};

/// The header of one HTTP reply, as the requester reads it.
struct HttpHeader {
    struct Cookie {
        std::string name, value, path, domain, expires;
        bool secure = false;
    };
    enum Encoding : uint32_t { kIdentity = 0, kGzip = 1, kDeflate = 2 };

    /// Three digits and a NUL; all zero until a status line gave them. It comes first: callers read it as text.
    char code[4] = {};
    /// -1 when the reply gave none.
    int64_t contentLength = -1;
    uint32_t chunked = 0;
    uint32_t encoding = kIdentity;
    uint8_t keepAlive = 0;
    /// Seconds the server keeps the connection open; 0 when unknown.
    int32_t keepAliveTimeout = 0;
    /// Names as first received; a repeated name keeps the last value.
    std::map<std::string, std::string, FieldNameLess> fields;
    std::map<std::string, Cookie> cookies;

    void Clear() { *this = HttpHeader(); }
    /// The value of a field, null when absent.
    const char* Field(std::string_view name) const;
};

/// Reads one HTTP/1.1 reply from its bytes, in pieces of any size down to one byte: the header first, then the
/// body, which it unframes (chunks) and inflates (gzip, deflate) into the content. It knows nothing of sockets.
///
///     parser.Clear();
///     FeedHeader(bytes) until Done; then BeginBody(); FeedBody(rest) until Done, or FeedEnd() when the peer closed
class HttpReplyParser {
public:
    enum class Progress { More, Done, Failed };

    /// Header bytes up to and including the line feed that ends the header.
    static constexpr size_t kMaxHeaderLength = 8192;
    /// Characters of one chunk-size line, extensions included.
    static constexpr size_t kMaxChunkLineLength = 127;
    /// Characters of one trailer line.
    static constexpr size_t kMaxTrailerLineLength = 8191;
    /// An inflated body is held whole, and holds at most this many bytes: a megabyte on the wire may inflate to a
    /// gigabyte. Past it the reply is broken.
    static constexpr int64_t kMaxInflatedLength = 64 << 20;
    /// The failures that the requester reports in words of their own, told apart by their text.
    static constexpr std::string_view kHeaderTooLong = "header too long";
    static constexpr std::string_view kNoInflater = "zlib cannot start";

    HttpReplyParser();
    ~HttpReplyParser();
    HttpReplyParser(const HttpReplyParser&) = delete;
    HttpReplyParser& operator=(const HttpReplyParser&) = delete;

    /// Forgets the last reply: header, content and state. The buffers keep their size.
    void Clear();

    /// Takes header bytes. `used` says how many belong to the header; the rest are body bytes. Done once the empty
    /// line is in and the header is read; Failed when it is too long or its first line has no reply code.
    Progress FeedHeader(const char* data, size_t length, size_t& used);

    /// Prepares the body as the header frames it. False when a length is no number or the inflater cannot start.
    bool BeginBody();
    /// Takes body bytes; `used` as above. Done once the body is complete: the bytes after it are not the reply's.
    Progress FeedBody(const char* data, size_t length, size_t& used);
    /// The peer closed the connection: Done when the body may end there.
    Progress FeedEnd();
    /// Whether the body is read until the peer closes, having neither a length nor chunks.
    bool ReadsUntilClose() const { return m_body == Body::UntilClose; }

    /// Room for plain body bytes at the end of the content, so they can be received in place; null when the body
    /// is chunked or encoded. `room` is at most what the body still lacks. `CommitDirect` then takes what arrived.
    char* DirectSpace(size_t& room);
    Progress CommitDirect(size_t length);

    const HttpHeader& Header() const { return m_header; }
    /// The raw header, without the line feed that ends it.
    const char* HeaderText() const { return m_headerText.c_str(); }
    /// The decoded body, followed by a NUL.
    const char* Content() const { return m_content ? m_content : ""; }
    int64_t ContentLength() const { return m_contentLength; }
    /// What went wrong, for the log; empty while nothing did.
    const char* Failure() const { return m_failure; }

private:
    enum class Body { None, Counted, UntilClose, Chunked };
    enum class Chunk { SizeLine, Data, DataEnd, Trailer };

    void ReadStatusLine(std::string_view line);
    void ReadHeaderLine(std::string_view line);
    void ReadHeaderInfo();
    Progress FeedChunked(const char* data, size_t length, size_t& used);
    /// Hands unframed body bytes to the content, inflating them when the header asks.
    bool PushBody(const char* data, size_t length);
    bool Inflate(const char* data, size_t length);
    /// Room for `extra` more bytes of content, which never grows past `limit`.
    void Reserve(int64_t extra, int64_t limit = std::numeric_limits<int64_t>::max());
    Progress Fail(const char* failure);

    HttpHeader m_header;
    std::string m_headerText;
    size_t m_lineStart = 0;
    bool m_firstLine = true;
    bool m_lengthBroken = false;

    Body m_body = Body::None;
    int64_t m_remaining = 0;
    Chunk m_chunk = Chunk::SizeLine;
    std::string m_line;

    z_stream m_stream{};
    bool m_inflating = false;
    bool m_streamEnded = false;
    bool m_compressedSeen = false;

    char* m_content = nullptr;
    int64_t m_contentLength = 0;
    int64_t m_contentCapacity = 0;
    const char* m_failure = "";
};

}  // namespace quellix
