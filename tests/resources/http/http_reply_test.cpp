/*
 * Feeds complete, broken and cut HTTP replies to a parser and checks the progress, the header
 * fields and the decoded body, then tests URL encoding and trimming. A reply goes through fixed
 * steps: FeedHeader until it is Done, BeginBody, FeedBody, and FeedEnd if the peer closes while
 * more is still expected. Each feeding call reports how many bytes it used, and the caller starts
 * the next call after them. Most replies pass through parse, which runs these steps on one parser
 * that it clears first.
 */
#include "resources/http/http_reply.h"

#include <gmock/gmock.h>
#include <zlib.h>

#include <string>

#include "resources/http/reply_bodies.h"
#include "resources/http/url_encode.h"

namespace quellix {
namespace {

using Progress = HttpReplyParser::Progress;

struct Parsed {
    Progress progress = Progress::More;
    std::string content;
    /// Bytes of the input that were not the reply's.
    size_t unread = 0;
    std::string failure;
};

/// Feeds a whole reply at once; `closed` says that the peer closed after it.
Parsed parse(HttpReplyParser& parser, std::string_view reply, bool closed) {
    // Lets one parser serve many replies; without it the header and content of the last one would
    // still be there.
    parser.Clear();
    Parsed parsed;
    size_t used = 0;
    parsed.progress = parser.FeedHeader(reply.data(), reply.size(), used);
    if (parsed.progress == Progress::Done) {
        // The header may end in the middle of the input, and what follows it is already the body.
        reply.remove_prefix(used);
        parsed.progress = parser.BeginBody() ? parser.FeedBody(reply.data(), reply.size(), used) : Progress::Failed;
        // A close matters only while the body is unfinished. It completes a body that has no
        // stated length, but fails a counted or chunked one that is still short.
        if (parsed.progress == Progress::More && closed) parsed.progress = parser.FeedEnd();
        parsed.unread = reply.size() - used;
    }
    // Copies the content out of the parser, so that the result outlives the next Clear.
    parsed.content.assign(parser.Content(), static_cast<size_t>(parser.ContentLength()));
    parsed.failure = parser.Failure();
    return parsed;
}

TEST(HttpReplyParser, ReadsAChunkedGzipReplyFedByteByByte) {
    const std::string body = sampleText(50'000);
    // Field names and values come in mixed case, since both have to be recognised whatever their
    // case.
    const std::string reply = "HTTP/1.1 200 OK\r\ntransfer-encoding: Chunked\r\nCONTENT-ENCODING: GZip\r\n\r\n" +
                              chunked(gzipped(body), {7, 100, 4096}) + "NEXT";

    HttpReplyParser parser;
    size_t at = 0, used = 0;
    Progress progress = Progress::More;
    while (progress == Progress::More) {
        // Stops the test before it reads past the reply if the parser never reports an end.
        ASSERT_LT(at, reply.size()) << "the header never ended";
        progress = parser.FeedHeader(reply.data() + at, 1, used);
        at += used;
    }
    ASSERT_EQ(progress, Progress::Done);
    EXPECT_EQ(parser.Header().chunked, 1u);
    EXPECT_EQ(parser.Header().encoding, HttpHeader::kGzip);
    ASSERT_TRUE(parser.BeginBody());
    // Still Done from the header at this point; without the reset the body loop would not run at
    // all.
    progress = Progress::More;
    while (progress == Progress::More) {
        ASSERT_LT(at, reply.size()) << "the body never ended";
        progress = parser.FeedBody(reply.data() + at, 1, used);
        // While the body lasts, each single byte must be taken, or the position would stop moving.
        EXPECT_EQ(used, 1u);
        at += used;
    }
    ASSERT_EQ(progress, Progress::Done) << parser.Failure();
    EXPECT_EQ(reply.substr(at), "NEXT") << "the body ends with the empty line after the trailers";
    EXPECT_EQ(std::string(parser.Content(), parser.ContentLength()), body);

    // The same reply in one piece, on the parser just used, must give the same body. The four
    // unread bytes are "NEXT", which belong to whatever follows on the connection.
    const Parsed whole = parse(parser, reply, false);
    EXPECT_EQ(whole.progress, Progress::Done);
    EXPECT_EQ(whole.content, body);
    EXPECT_EQ(whole.unread, 4u);
}

TEST(HttpReplyParser, ReadsFieldsCookiesAndKeepAlive) {
    HttpReplyParser parser;
    const Parsed parsed = parse(parser,
                                "HTTP/1.1 200 OK\r\n"
                                " \tX-Name \t:  v \t\r\n"
                                "no colon here\r\n"
                                "x-twice: first\r\n"
                                "X-Twice: second\r\n"
                                "connection: KEEP-ALIVE\r\n"
                                "keep-alive: max=100, timeout=5\r\n"
                                "set-cookie: sid=abc; path=/; domain=example.org; expires=never; secure\r\n"
                                "Set-Cookie: lang=zh\r\n"
                                "content-length: 2\r\n"
                                "\r\nhi",
                                false);
    ASSERT_EQ(parsed.progress, Progress::Done) << parsed.failure;
    EXPECT_EQ(parsed.content, "hi");
    const HttpHeader& header = parser.Header();
    EXPECT_STREQ(header.code, "200");
    EXPECT_STREQ(header.Field("x-name"), "v");
    // Lookup ignores case, and the later of two fields with the same name wins.
    EXPECT_STREQ(header.Field("X-TWICE"), "second");
    // The six are x-name, x-twice, connection, keep-alive, set-cookie and content-length: repeated
    // names count once, and the line without a colon is dropped.
    EXPECT_EQ(header.fields.size(), 6u);
    EXPECT_EQ(header.contentLength, 2);
    EXPECT_EQ(header.keepAlive, 1);
    // Taken from "max=100, timeout=5", so the timeout is found even when it is not the first
    // parameter.
    EXPECT_EQ(header.keepAliveTimeout, 5);
    ASSERT_EQ(header.cookies.count("sid"), 1u);
    const HttpHeader::Cookie& sid = header.cookies.at("sid");
    EXPECT_EQ(sid.value, "abc");
    EXPECT_EQ(sid.path, "/");
    EXPECT_EQ(sid.domain, "example.org");
    EXPECT_EQ(sid.expires, "never");
    // An attribute without a value: its presence alone sets the flag.
    EXPECT_TRUE(sid.secure);
    EXPECT_EQ(header.cookies.at("lang").value, "zh");
    // The kept text stops at the carriage return of the empty line, without the final line feed.
    EXPECT_THAT(parser.HeaderText(), testing::EndsWith("content-length: 2\r\n\r"));

    parse(parser, "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nContent-Length: 0\r\n\r\n", false);
    EXPECT_EQ(parser.Header().keepAliveTimeout, 10) << "the default for a kept connection";
    parse(parser, "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 0\r\n\r\n", false);
    EXPECT_EQ(parser.Header().keepAlive, 0);
}

// One reply with the progress and content it should lead to; closed tells whether the peer closes
// after the last byte.
struct ReplyCase {
    const char* name;
    std::string reply;
    bool closed;
    Progress progress;
    std::string content;
};

TEST(HttpReplyParser, FramesAndDecodesBodies) {
    const std::string text = sampleText(3000);
    const std::string gzip = gzipped(text);
    // Half of a gzip stream: it starts correctly but lacks its end, so it must fail whether the
    // count runs out or the peer closes.
    const std::string cut = gzip.substr(0, gzip.size() / 2);
    const std::string header = "HTTP/1.1 200 OK\r\n";
    // Chunk sizes are hexadecimal, so the 17 digits of 80000000000000000 stand for 2 to the power
    // 67, too large for 64 bits. The chunk case that stays at More already holds "abc": data is
    // available before the closing empty line arrives, but the reply is not yet complete.
    const ReplyCase cases[] = {
        {"counted", header + "Content-Length: 5\r\n\r\nhello", false, Progress::Done, "hello"},
        {"until the peer closes", header + "\r\nhello", true, Progress::Done, "hello"},
        {"deflate with its zlib wrapper", header + "Content-Encoding: deflate\r\n\r\n" + zlibWrapped(text), true,
         Progress::Done, text},
        {"an empty gzip body", header + "Content-Encoding: gzip\r\nContent-Length: 0\r\n\r\n", false, Progress::Done,
         ""},
        {"chunks with extensions", header + "Transfer-Encoding: chunked\r\n\r\n3;x=1\r\nabc\r\n2\r\nde\r\n0\r\n\r\n",
         false, Progress::Done, "abcde"},
        {"a chunk line that ends in a line feed alone", header + "Transfer-Encoding: chunked\r\n\r\n3\nabc\n0\n\n",
         false, Progress::Done, "abc"},
        {"the last chunk without its empty line", header + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n", false,
         Progress::More, "abc"},

        {"no status line", "\r\n\r\n", false, Progress::Failed, ""},
        {"a status line without a code", "HTTP/1.1 OK\r\n\r\n", false, Progress::Failed, ""},
        {"a header too long", header + "X-Long: " + std::string(9000, 'x') + "\r\n\r\n", false, Progress::Failed, ""},
        {"a length that is no number", header + "Content-Length: 12abc\r\n\r\n", false, Progress::Failed, ""},
        {"a negative length", header + "Content-Length: -1\r\n\r\n", false, Progress::Failed, ""},
        {"a length that overflows", header + "Content-Length: 99999999999999999999\r\n\r\n", false, Progress::Failed,
         ""},
        {"a chunk size that is no number", header + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", false, Progress::Failed,
         ""},
        {"a negative chunk size", header + "Transfer-Encoding: chunked\r\n\r\n-5\r\n", false, Progress::Failed, ""},
        {"a chunk size that overflows", header + "Transfer-Encoding: chunked\r\n\r\n80000000000000000\r\n", false,
         Progress::Failed, ""},
        {"a chunk-size line too long", header + "Transfer-Encoding: chunked\r\n\r\n1;" + std::string(200, 'x'), false,
         Progress::Failed, ""},
        {"chunk data not followed by a line end", header + "Transfer-Encoding: chunked\r\n\r\n3\r\nabcX\r\n", false,
         Progress::Failed, "abc"},
        {"a chunked body cut by the peer", header + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", true,
         Progress::Failed, "abc"},
        {"a counted body cut by the peer", header + "Content-Length: 9\r\n\r\nabc", true, Progress::Failed, "abc"},
        {"a gzip body that is no gzip", header + "Content-Encoding: gzip\r\n\r\nthis is plain text", true,
         Progress::Failed, ""},
        {"a counted gzip body that ends before its stream",
         header + "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(cut.size()) + "\r\n\r\n" + cut, false,
         Progress::Failed, ""},
        {"a gzip body cut by the peer", header + "Content-Encoding: gzip\r\n\r\n" + cut, true, Progress::Failed, ""},
    };
    // Shared by all cases, so a failed reply must not affect the one after it.
    HttpReplyParser parser;
    for (const ReplyCase& test : cases) {
        const Parsed parsed = parse(parser, test.reply, test.closed);
        EXPECT_EQ(parsed.progress, test.progress) << test.name << ": " << parsed.failure;
        // For a failure that lists no content the comparison is left out, since a cut gzip stream
        // may have yielded some text before the error.
        if (test.progress != Progress::Failed || !test.content.empty()) {
            EXPECT_EQ(parsed.content, test.content) << test.name;
        }
    }
}

TEST(UrlEncode, EscapesAllButTheSafeCharactersAndStopsWhereTheBufferEnds) {
    char buffer[64];
    // Starts at a value that no encoding gives, so a call that left it alone would be noticed.
    int length = -1;
    // A blank becomes a plus, a real plus is escaped, and each byte of the two-byte character gets
    // its own escape. The percent sign counts as safe and passes as it is, which makes 18
    // characters.
    EXPECT_STREQ(UrlEncode("a b+\xC3\xA9%&=~/?", buffer, sizeof buffer, kUrlSafeCharacters, &length),
                 "a+b%2B%C3%A9%&=~/?");
    EXPECT_EQ(length, 18);
    // Three letters, an escape of three and the NUL would need 7 bytes; with 6 the whole escape is
    // left out and not cut in the middle.
    EXPECT_STREQ(UrlEncode("abc\xC3\xA9", buffer, 6, kUrlSafeCharacters, &length), "abc")
        << "an escape is written only with room for it and the NUL";
    EXPECT_EQ(length, 3);
    EXPECT_STREQ(UrlEncode("abcdef", buffer, 4, kUrlSafeCharacters, &length), "abc");
    // A null text gives an empty string and a length of 0; a null buffer below also gives an empty
    // string and not a null pointer.
    EXPECT_STREQ(UrlEncode(nullptr, buffer, 4, kUrlSafeCharacters, &length), "");
    EXPECT_EQ(length, 0);
    EXPECT_STREQ(UrlEncode("abc", nullptr, 4, kUrlSafeCharacters), "");

    std::string out;
    appendUrlEncoded(out, "x y\t");
    EXPECT_EQ(out, "x+y%09");
}

TEST(UrlEncode, TrimsBlanksTabsAndCarriageReturnsButNotLineFeeds) {
    char text[] = " \t\r value \r\n\t ";
    // From the end, the blank and the tab go, and the line feed stops the trimming. The carriage
    // return and the blank before it are therefore kept, although either would be removed at the
    // very end.
    EXPECT_STREQ(Private::trim(text), "value \r\n");
    char single[] = "  x  ";
    EXPECT_STREQ(Private::trim(single), "x");
}

}  // namespace
}  // namespace quellix
