/*
 * Parses an HTTP reply as a state machine that can stop after any byte and resume with the next
 * piece. Header bytes gather in one text buffer and are read line by line; the finished header
 * then decides how the body is framed and whether it is inflated. Body bytes from the framing code
 * go through PushBody into one growing, NUL-terminated buffer, while DirectSpace and CommitDirect
 * let plain bodies skip that copy. A failure is recorded as text and returned as Failed, or as
 * false by the bool steps.
 */
#include "resources/http/http_reply.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "foundation/text/conversion.h"
#include "foundation/text/strings.h"
#include "resources/http/url_encode.h"

namespace quellix {
namespace {

constexpr int64_t kFirstCapacity = 32 * 1024;
constexpr int64_t kGrowthSlack = 32 * 1024;
constexpr int kDetectHeader = 15 + 32;  // the largest window, with a zlib or gzip header
constexpr int32_t kConnectionKeepAliveSeconds = 10;
constexpr size_t kKeepAliveValueLength = 127;
constexpr size_t kInflateStep = 16 * 1024;

// Touches ASCII letters only and ignores the locale, so field names order the same way everywhere.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && Private::is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && Private::is_space(text.back())) text.remove_suffix(1);
    return text;
}

/// A whole decimal number that fits; nothing else counts.
bool readLength(std::string_view text, int64_t& value) {
    text = trimmed(text);
    if (text.empty()) return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        // Tests before multiplying, so the value cannot overflow. The largest int64_t ends in
        // ...807: after ...80 a 7 still passes, while an 8 is refused.
        if (value > (std::numeric_limits<int64_t>::max() - (c - '0')) / 10) return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = lower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

/// The hexadecimal size that begins a chunk-size line; what follows the digits (extensions) is ignored.
bool readChunkSize(std::string_view line, int64_t& size) {
    while (!line.empty() && Private::is_space(line.front())) line.remove_prefix(1);
    size = 0;
    size_t digits = 0;
    for (; digits < line.size() && hexValue(line[digits]) >= 0; ++digits) {
        // With size at most max >> 4, size x 16 + 15 still fits. The line "1A;x" gives 1, then 1 x
        // 16 + 10 = 26, and stops at the semicolon.
        if (size > (std::numeric_limits<int64_t>::max() >> 4)) return false;
        size = size * 16 + hexValue(line[digits]);
    }
    return digits > 0;
}

void readCookie(std::string_view text, std::map<std::string, HttpHeader::Cookie>& cookies) {
    HttpHeader::Cookie cookie;
    for (const std::string& piece : myStrUtil::split(text, ";")) {
        const std::string_view item = trimmed(piece);
        // Splits at the first equals sign, so a value may itself contain more of them.
        const size_t equals = item.find('=');
        if (equals == item.npos) {
            if (item == "secure") cookie.secure = true;
            continue;
        }
        const std::string_view name = trimmed(item.substr(0, equals));
        const std::string value(trimmed(item.substr(equals + 1)));
        if (name == "expires") {
            cookie.expires = value;
        } else if (name == "domain") {
            cookie.domain = value;
        } else if (name == "path") {
            cookie.path = value;
        } else {
            cookie.name = name;
            cookie.value = value;
        }
    }
    cookies.insert_or_assign(cookie.name, cookie);
}

/// Takes bytes of a line up to its line feed into `line`. False when the line, a carriage return aside, would
/// grow past `limit`; `complete` tells whether the line feed came.
bool takeLine(const char* data, size_t length, size_t& used, size_t limit, std::string& line, bool& complete) {
    const char* start = data + used;
    const auto* end = static_cast<const char*>(std::memchr(start, '\n', length - used));
    complete = end != nullptr;
    const size_t piece = (complete ? end : data + length) - start;
    // The one extra character leaves room for a carriage return whose line feed has not come yet.
    // The last line of the function applies the true limit once the return has been dropped. With
    // limit 0 this accepts a bare line end and nothing else.
    if (line.size() + piece > limit + 1) return false;
    line.append(start, piece);
    used += piece + (complete ? 1 : 0);
    if (complete && !line.empty() && line.back() == '\r') line.pop_back();
    return !complete || line.size() <= limit;
}

}  // namespace

// Compares string views, which together with is_transparent lets Field look a name up without
// building a std::string.
bool FieldNameLess::operator()(std::string_view first, std::string_view second) const {
    return std::ranges::lexicographical_compare(first, second, {}, lower, lower);
}

const char* HttpHeader::Field(std::string_view name) const {
    const auto found = fields.find(name);
    return found == fields.end() ? nullptr : found->second.c_str();
}

HttpReplyParser::HttpReplyParser() {
    m_headerText.reserve(kMaxHeaderLength);
    // Gives m_content a buffer from the start, which Clear relies on when it writes the NUL at
    // index 0.
    Reserve(kFirstCapacity);
}

HttpReplyParser::~HttpReplyParser() {
    if (m_inflating) inflateEnd(&m_stream);
    std::free(m_content);
}

void HttpReplyParser::Clear() {
    m_header.Clear();
    m_headerText.clear();
    m_lineStart = 0;
    m_firstLine = true;
    m_lengthBroken = false;
    m_body = Body::None;
    m_remaining = 0;
    m_chunk = Chunk::SizeLine;
    m_line.clear();
    // zlib's state must be released before the flag is dropped; otherwise BeginBody would
    // overwrite m_stream and leak it.
    if (m_inflating) inflateEnd(&m_stream);
    m_inflating = m_streamEnded = m_compressedSeen = false;
    m_contentLength = 0;
    m_content[0] = '\0';
    m_failure = "";
}

// Keeps the pointer, not a copy, so the text must outlive the parser; the callers pass literals or
// constants.
HttpReplyParser::Progress HttpReplyParser::Fail(const char* failure) {
    m_failure = failure;
    return Progress::Failed;
}

HttpReplyParser::Progress HttpReplyParser::FeedHeader(const char* data, size_t length, size_t& used) {
    used = 0;
    while (used < length) {
        const size_t room = kMaxHeaderLength - m_headerText.size();
        if (room == 0) return Fail(kHeaderTooLong.data());
        const size_t take = std::min(room, length - used);
        // Only the new bytes are searched: those already held for this line had no line feed, or
        // the line would have been handled.
        const auto* lineEnd = static_cast<const char*>(std::memchr(data + used, '\n', take));
        const size_t piece = lineEnd ? lineEnd - (data + used) + 1 : take;
        m_headerText.append(data + used, piece);
        used += piece;
        if (!lineEnd) continue;

        // The line may have come in several pieces, so it is viewed in m_headerText from
        // m_lineStart on. The line feed is left out, but a carriage return may remain, which is
        // why a line starting with one counts as empty below.
        const std::string_view line(m_headerText.data() + m_lineStart, m_headerText.size() - m_lineStart - 1);
        m_lineStart = m_headerText.size();
        if (m_firstLine) {
            m_firstLine = false;
            ReadStatusLine(line);
            if (!line.empty() && line.front() != '\r') continue;
        } else if (!line.empty() && line.front() != '\r') {
            ReadHeaderLine(line);
            continue;
        }

        m_headerText.pop_back();
        // ReadStatusLine reports nothing itself; a code that is still zero at the end of the
        // header shows that it found none.
        if (!m_header.code[0]) return Fail("no status line");
        ReadHeaderInfo();
        return Progress::Done;
    }
    // A full buffer without the closing empty line can never become valid, so it fails now instead
    // of on the next call.
    return m_headerText.size() < kMaxHeaderLength ? Progress::More : Fail(kHeaderTooLong.data());
}

void HttpReplyParser::ReadStatusLine(std::string_view line) {
    // The reply code is the three digits after the first blank.
    const size_t blank = line.find(' ');
    // For "HTTP/1.1 200 OK" the blank is at 8 and the code is taken from 9 to 11. At least three
    // characters must follow the blank.
    if (blank == line.npos || line.size() - blank <= 3) return;
    const std::string_view code = line.substr(blank + 1, 3);
    if (std::ranges::all_of(code, [](char c) { return c >= '0' && c <= '9'; })) {
        std::memcpy(m_header.code, code.data(), 3);
    }
}

void HttpReplyParser::ReadHeaderLine(std::string_view line) {
    const size_t colon = line.find(':');
    if (colon == line.npos) return;
    const std::string_view name = trimmed(line.substr(0, colon));
    const std::string_view value = trimmed(line.substr(colon + 1));
    m_header.fields.insert_or_assign(std::string(name), std::string(value));
    // The fields map keeps just the last of several Set-Cookie lines, so each is read into the
    // cookies as it arrives.
    if (myStrUtil::equalsIgnoringCase(name, "Set-Cookie")) readCookie(value, m_header.cookies);
}

// Runs once the whole header is in, so each field is seen with its final value.
void HttpReplyParser::ReadHeaderInfo() {
    if (const char* length = m_header.Field("Content-Length")) {
        // The bad length is only remembered here; BeginBody is what reports it, after the header
        // has been delivered.
        m_lengthBroken = !readLength(length, m_header.contentLength);
        if (m_lengthBroken) m_header.contentLength = -1;
    }
    if (const char* transfer = m_header.Field("Transfer-Encoding")) {
        m_header.chunked = myStrUtil::equalsIgnoringCase(transfer, "chunked") ? 1 : 0;
    }
    if (const char* encoding = m_header.Field("Content-Encoding")) {
        if (myStrUtil::equalsIgnoringCase(encoding, "gzip")) m_header.encoding = HttpHeader::kGzip;
        if (myStrUtil::equalsIgnoringCase(encoding, "deflate")) m_header.encoding = HttpHeader::kDeflate;
    }
    if (const char* connection = m_header.Field("Connection")) {
        m_header.keepAlive = myStrUtil::equalsIgnoringCase(connection, "keep-alive") ? 1 : 0;
        if (m_header.keepAlive) m_header.keepAliveTimeout = kConnectionKeepAliveSeconds;
    }
    if (const char* keepAlive = m_header.Field("Keep-Alive")) {
        // Must follow the Connection block, because a Keep-Alive field replaces the default set
        // there. "timeout=5, max=100" gives 5; a field without a timeout gives 0, which means
        // unknown.
        m_header.keepAliveTimeout = 0;
        const std::string_view value = std::string_view(keepAlive).substr(0, kKeepAliveValueLength);
        for (const std::string& piece : myStrUtil::split(value, ",")) {
            const std::string_view item = trimmed(piece);
            const size_t equals = item.find('=');
            if (equals == item.npos) continue;
            if (trimmed(item.substr(0, equals)) == "timeout") {
                m_header.keepAliveTimeout = myStrConv::parseInt(trimmed(item.substr(equals + 1)));
            }
        }
    }
}

// Chooses the framing: chunks take precedence over a length, and with neither the body lasts until
// the peer closes. Call it after FeedHeader is Done and before body bytes are fed.
bool HttpReplyParser::BeginBody() {
    if (m_lengthBroken) {
        Fail("Content-Length is no number");
        return false;
    }
    if (m_header.chunked) {
        m_body = Body::Chunked;
    } else if (m_header.contentLength >= 0) {
        m_body = Body::Counted;
        m_remaining = m_header.contentLength;
    } else {
        m_body = Body::UntilClose;
    }
    if (m_header.encoding == HttpHeader::kIdentity) return true;

    m_stream = z_stream{};
    const int result =
        m_header.encoding == HttpHeader::kDeflate ? inflateInit(&m_stream) : inflateInit2(&m_stream, kDetectHeader);
    if (result != Z_OK) {
        Fail(kNoInflater.data());
        return false;
    }
    // Set only after zlib has started, so inflateEnd is never called on a stream that was not
    // initialised.
    m_inflating = true;
    return true;
}

HttpReplyParser::Progress HttpReplyParser::FeedBody(const char* data, size_t length, size_t& used) {
    used = 0;
    switch (m_body) {
    case Body::Chunked: return FeedChunked(data, length, used);
    case Body::UntilClose: used = length; return PushBody(data, length) ? Progress::More : Progress::Failed;
    case Body::Counted: {
        // Takes no more than the body lacks: with 100 bytes remaining and 150 offered, used is 100
        // and the other 50 stay with the caller. A length of zero completes at the first call,
        // even with no data.
        used = static_cast<size_t>(std::min<int64_t>(m_remaining, static_cast<int64_t>(length)));
        if (!PushBody(data, used)) return Progress::Failed;
        m_remaining -= static_cast<int64_t>(used);
        if (m_remaining > 0) return Progress::More;
        return FeedEnd();
    }
    case Body::None: break;
    }
    return Fail("no body was begun");
}

// Steps through size line, data and line end, chunk after chunk, until a size of 0 leads to the
// trailer. The state lives in m_chunk, m_remaining and m_line, so a piece may end anywhere. Each
// break leaves the switch, not the loop; an incomplete line has used up the input, which ends the
// loop.
HttpReplyParser::Progress HttpReplyParser::FeedChunked(const char* data, size_t length, size_t& used) {
    while (used < length) {
        bool complete = false;
        switch (m_chunk) {
        case Chunk::SizeLine: {
            if (!takeLine(data, length, used, kMaxChunkLineLength, m_line, complete)) {
                return Fail("chunk-size line too long");
            }
            if (!complete) break;
            int64_t size = 0;
            if (!readChunkSize(m_line, size)) return Fail("chunk size is no number");
            // m_line is shared by the line states and has to be empty when the next one begins.
            m_line.clear();
            m_remaining = size;
            m_chunk = size == 0 ? Chunk::Trailer : Chunk::Data;
            break;
        }
        case Chunk::Data: {
            // The remaining count is above zero here, since a zero size goes to the trailer. A
            // chunk is passed on as it arrives, not gathered first.
            const auto take = static_cast<size_t>(std::min<int64_t>(m_remaining, static_cast<int64_t>(length - used)));
            if (!PushBody(data + used, take)) return Progress::Failed;
            used += take;
            m_remaining -= static_cast<int64_t>(take);
            if (m_remaining == 0) m_chunk = Chunk::DataEnd;
            break;
        }
        case Chunk::DataEnd:
            if (!takeLine(data, length, used, 0, m_line, complete)) return Fail("chunk not followed by a line end");
            if (complete) m_chunk = Chunk::SizeLine;
            break;
        case Chunk::Trailer:
            if (!takeLine(data, length, used, kMaxTrailerLineLength, m_line, complete)) {
                return Fail("trailer line too long");
            }
            if (!complete) break;
            // An empty line ends the trailer and the reply; other trailer lines are dropped.
            // Completion is decided here because FeedEnd treats a chunked body as cut off.
            if (m_line.empty()) {
                m_body = Body::None;
                return m_inflating && m_compressedSeen && !m_streamEnded ? Fail("compressed body cut short")
                                                                         : Progress::Done;
            }
            m_line.clear();
            break;
        }
    }
    return Progress::More;
}

HttpReplyParser::Progress HttpReplyParser::FeedEnd() {
    if (m_body == Body::Chunked) return Fail("connection closed in the body");
    if (m_body == Body::Counted && m_remaining > 0) return Fail("connection closed in the body");
    // Without compressed bytes there is nothing to be cut short, so an empty body passes even when
    // the header names an encoding.
    if (m_inflating && m_compressedSeen && !m_streamEnded) return Fail("compressed body cut short");
    m_body = Body::None;
    return Progress::Done;
}

// On entry `room` is the space wanted, on return the space usable, which may be larger. The
// pointer holds only until the content grows again, as Reserve may move the buffer.
char* HttpReplyParser::DirectSpace(size_t& room) {
    if (m_inflating || (m_body != Body::Counted && m_body != Body::UntilClose)) return nullptr;
    if (m_contentCapacity - m_contentLength < static_cast<int64_t>(room)) Reserve(static_cast<int64_t>(room));
    room = static_cast<size_t>(m_contentCapacity - m_contentLength);
    if (m_body == Body::Counted) room = static_cast<size_t>(std::min<int64_t>(m_remaining, static_cast<int64_t>(room)));
    return m_content + m_contentLength;
}

// `length` must not exceed the room that DirectSpace returned. The NUL still fits then, because
// Reserve allocates one byte beyond the capacity.
HttpReplyParser::Progress HttpReplyParser::CommitDirect(size_t length) {
    m_contentLength += static_cast<int64_t>(length);
    m_content[m_contentLength] = '\0';
    if (m_body != Body::Counted) return Progress::More;
    m_remaining -= static_cast<int64_t>(length);
    return m_remaining > 0 ? Progress::More : FeedEnd();
}

bool HttpReplyParser::PushBody(const char* data, size_t length) {
    // Returning early keeps m_compressedSeen false when no byte has come, which FeedEnd depends
    // on.
    if (length == 0) return true;
    if (m_inflating) return Inflate(data, length);
    Reserve(static_cast<int64_t>(length));
    std::memcpy(m_content + m_contentLength, data, length);
    m_contentLength += static_cast<int64_t>(length);
    m_content[m_contentLength] = '\0';
    return true;
}

bool HttpReplyParser::Inflate(const char* data, size_t length) {
    m_compressedSeen = true;
    // Bytes after the end of the stream are not the content's.
    if (m_streamEnded) return true;
    m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    m_stream.avail_in = static_cast<uInt>(length);
    // One byte past the limit tells a body that ends at it from one that goes on.
    constexpr int64_t kHeld = kMaxInflatedLength + 1;
    while (true) {
        if (m_contentLength >= kHeld) {
            Fail("inflated body larger than its limit");
            return false;
        }
        // Asks for at least 16 KiB, or the input's length if greater, but never for more than is
        // left up to kHeld.
        Reserve(std::min(static_cast<int64_t>(std::max(kInflateStep, length)), kHeld - m_contentLength), kHeld);
        const auto room = static_cast<uInt>(
            std::min<int64_t>(std::min(m_contentCapacity, kHeld) - m_contentLength, std::numeric_limits<uInt>::max()));
        m_stream.next_out = reinterpret_cast<Bytef*>(m_content + m_contentLength);
        m_stream.avail_out = room;
        const int result = inflate(&m_stream, Z_NO_FLUSH);
        m_contentLength += room - m_stream.avail_out;
        m_content[m_contentLength] = '\0';
        if (result == Z_STREAM_END) {
            m_streamEnded = true;
            // A body of exactly 64 MiB passes; one more byte reaches kHeld and fails.
            if (m_contentLength < kHeld) return true;
            Fail("inflated body larger than its limit");
            return false;
        }
        // Z_BUF_ERROR means that no progress was possible. With the input used up that is no
        // error: the stream waits for the next piece.
        if (result == Z_BUF_ERROR && m_stream.avail_in == 0) return true;
        if (result != Z_OK && result != Z_BUF_ERROR) {
            Fail("inflate error");
            return false;
        }
        // Space left over proves that zlib has handed out all it had. A full buffer may hide
        // pending output, so the loop goes round again.
        if (m_stream.avail_in == 0 && m_stream.avail_out != 0) return true;
    }
}

void HttpReplyParser::Reserve(int64_t extra, int64_t limit) {
    const int64_t needed = m_contentLength + extra;
    if (needed <= m_contentCapacity) return;
    // Doubles, or adds the slack if that gives more, so that many small appends cause few
    // reallocations. A full 65536 asked for 1000 more compares 131072 with 66536 + 32768 = 99304
    // and takes 131072. The limit caps the growth, yet `needed` always wins.
    const int64_t capacity = std::max(std::min(std::max(m_contentCapacity * 2, needed + kGrowthSlack), limit), needed);
    void* grown = std::realloc(m_content, static_cast<size_t>(capacity) + 1);
    // A failed realloc leaves the old block valid and still owned by m_content, so the destructor
    // can free it after the throw.
    if (!grown) throw std::bad_alloc();
    m_content = static_cast<char*>(grown);
    m_contentCapacity = capacity;
    m_content[m_contentLength] = '\0';
}

}  // namespace quellix
