// The readers of bytes from files and peers, each with a small valid example written by the format writers. A new
// reader is one more row of the table.

#include "reader_rows.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "effects/model3d/mesh_format.h"
#include "effects/model3d/skeleton_format.h"
#include "effects/particles/particle_data_manager.h"
#include "effects/particles/particle_system_reader.h"
#include "extensions/controls/layout/language_manager.h"
#include "extensions/controls/richtext/mini_html_parser.h"
#include "foundation/crypto/xxtea.h"
#include "foundation/data/tlv.h"
#include "foundation/io/whole_file.h"
#include "foundation/system/socket.h"
#include "foundation/text/base64.h"
#include "quellix/label/bmfont_format.h"
#include "quellix/platform/application.h"
#include "quellix/platform/sax_parser.h"
#include "quellix/sprites/csprite/csprite_format.h"
#include "quellix/sprites/csprite/sprite_frame_loader.h"
#include "quellix/sprites/image_formats.h"
#include "quellix/sprites/image_samples.h"
#include "quellix/sprites/property_list.h"
#include "resources/http/http_reply.h"
#include "resources/http/reply_bodies.h"
#include "resources/packs/pack_database.h"
#include "resources/packs/version_list.h"
#include "resources/update/difference_list.h"
#include "resources/update/update_steps.h"
#include "shell/config/script_keys.h"
#include "shell/login/login_ticket.h"
#include "shell/lua/package_analyser.h"
#include "shell/network/codec_settings.h"
#include "shell/network/network_manager.h"
#include "shell/network/protocal_analyzer.h"
#include "shell/xml/xml_root.h"
#include "support/lua_fixture.h"
#include "support/sample_formats.h"
#include "support/sample_writer.h"
#include "support/temp_directory.h"
#include "world/map_file.h"
#include "world/tmx_map_info.h"

namespace quellix {
namespace {

// Makes an owning copy of the text. A literal converts to a view that ends at its first NUL, so
// input with NULs inside must come with an explicit length, as the 22-byte Tga case below does.
Bytes bytesOf(std::string_view text) { return toBytes(asBytes(text)); }

}  // namespace

/// The client's game network listening on loopback, its messages decoded as the client decodes them and read
/// field by field by a script. Each stream comes on a connection of its own.
class GameLink {
public:
    // Wires the pieces in the order they depend on each other: application and cache path,
    // analyzer with the script engine, callback, network start, listener, and last the script
    // functions. Failed steps are recorded with EXPECT, so construction carries on after one.
    explicit GameLink(Readers& test) : m_test(test) {
        // Files that messages carry go to the application's cache directory.
        m_application.reset(CCApplication::createFromFactory());
        m_application->setCachePath(test.directory.path());
        m_manager = myNetworkManager::GetSingleton();
        m_analyzer.Init(test.engine, m_manager);
        // The manager is given the address of a member, so this object must outlive the manager's
        // use of it. The destructor sees to that.
        m_manager->RegisterCallback(&m_analyzer);
        EXPECT_TRUE(m_manager->Start());
        m_port = freePort();
        uint32_t listener = 0;
        EXPECT_TRUE(m_manager->Listen(m_port, 16, &listener, "127.0.0.1"));
        // Enciphered from type 100 on; every field the scripts read may be refused with a Lua error.
        test.run(R"(
            Protocal.EngineEncodeMsgBegin(100)
            received = {}
            function OnNetRecv(kind, connection)
                received[#received + 1] = kind .. ':' .. tostring(Protocal.ReadUint())
                pcall(function()
                    Protocal.ReadString(Protocal.ReadUshort())
                    Protocal.ReadFmt('iHd')
                    Protocal.ReadFile()
                    Protocal.ReadDouble()
                end)
            end
            function OnNetDisconnect() end
            function OnHandleSceneChange(argument) return argument end)");
    }
    // The destructor's body runs before the members are destroyed, so the manager goes while the
    // registered analyzer and the application still exist. Leaving this to a member's destructor
    // would let the manager hold a dangling callback.
    ~GameLink() { myNetworkManager::DestroySingleton(); }

    /// Sends the stream and closes; what the scripts were given, once the client has seen the connection close.
    std::string feed(ByteView stream) {
        // Empties the list, since the Lua state is shared by all feeds and messages of an earlier
        // stream would otherwise appear in this result.
        m_test.run("received = {}");
        const int socket = PISocket::Socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The listening socket's backlog completes the handshake, so connecting does not need a
        // call to Update first.
        EXPECT_EQ(PISocket::Connect(socket, &address), 0);
        // The client may drop the connection in mid-stream; the rest is then not sent.
        for (size_t sent = 0; sent < stream.size();) {
            // A send may take fewer bytes than offered, hence the loop. MSG_NOSIGNAL turns a send
            // to a closed peer into an error return; without it SIGPIPE would end the whole test
            // process.
            const ssize_t part = PISocket::Send(socket, stream.data() + sent, stream.size() - sent, MSG_NOSIGNAL);
            if (part <= 0) break;
            sent += static_cast<size_t>(part);
        }
        // Closing is what gives the client an end of stream to notice, and the wait below depends
        // on it.
        PISocket::Close(socket);
        // The counter runs on over all streams, so the target is relative: after three streams it
        // stands at 3 and this one waits for 4. No Update runs between connecting and this line.
        const size_t closed = m_analyzer.closed + 1;
        // A steady clock keeps the limit at 30 seconds even if the system time is changed. The
        // loop drives the client from this thread by calling Update again and again, without
        // sleeping.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (m_analyzer.closed < closed && std::chrono::steady_clock::now() < deadline) m_manager->Update();
        EXPECT_EQ(m_analyzer.closed, closed) << "the client never saw the connection close";
        // Joining an empty list gives an empty string, so a stream from which no message was
        // received yields "" and not nil.
        m_test.run("text = table.concat(received, ' ')");
        lua_getglobal(m_test.L, "text");
        // The pointer belongs to Lua, so the text is copied before the value is popped.
        std::string text = lua_tostring(m_test.L, -1);
        lua_pop(m_test.L, 1);
        return text;
    }

private:
    /// Counts the closes it passes on.
    class Analyzer : public myProtocalAnalyzer {
    public:
        // Counts first and then lets the base class do its own handling, which the override would
        // otherwise cut off.
        void OnDisconnect(uint32_t connection) override {
            ++closed;
            myProtocalAnalyzer::OnDisconnect(connection);
        }
        // Never reset; feed compares it with its value from before the wait.
        size_t closed = 0;
    };

    // Binds with port 0, which makes the system choose a free port, and reads the choice back with
    // SockName. The socket is closed again before returning so that the manager can listen on that
    // number. The port arrives in network byte order and is returned in host order.
    static uint16_t freePort() {
        const int socket = PISocket::Socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(PISocket::Bind(socket, &address), 0);
        EXPECT_EQ(PISocket::SockName(socket, &address), 0);
        PISocket::Close(socket);
        return ntohs(address.sin_port);
    }

    // Borrowed: the Readers object owns this link through m_gameLink and so outlives it.
    Readers& m_test;
    std::unique_ptr<CCApplication> m_application;
    // A plain pointer to the singleton, released through DestroySingleton and not through this
    // member.
    myNetworkManager* m_manager = nullptr;
    Analyzer m_analyzer;
    uint16_t m_port = 0;
};

// Built on first use and then kept, so a run that never feeds game frames starts no network, and
// later cases share one listener and one set of script functions.
GameLink& Readers::gameLink() {
    if (!m_gameLink) m_gameLink = std::make_unique<GameLink>(*this);
    return *m_gameLink;
}

// Both are defined here, below GameLink, because destroying what m_gameLink holds needs the
// complete class.
Readers::Readers() = default;
Readers::~Readers() = default;

namespace {

/// Little-endian words and texts, appended.
struct WireText {
    // Copies the value's bytes as they lie in memory, so the result is little-endian on a
    // little-endian host. Like the other appenders it returns the object itself, which allows
    // chains.
    WireText& word(uint32_t value) {
        text.append(reinterpret_cast<const char*>(&value), sizeof value);
        return *this;
    }
    WireText& half(uint16_t value) {
        text.append(reinterpret_cast<const char*>(&value), sizeof value);
        return *this;
    }
    WireText& bytes(std::string_view value) {
        text += value;
        return *this;
    }
    // The length counts the body alone and not its own four bytes: a body of 12 bytes is written
    // as 0C 00 00 00 and then the 12 bytes.
    WireText& frame(const WireText& body) { return word(static_cast<uint32_t>(body.text.size())).bytes(body.text); }
    std::string text;
};

/// A plain message, a scene change around a message, and an enciphered message, as frames.
Bytes gameStream() {
    // Each body starts with its message type and then the unsigned number that OnNetRecv reads
    // first. Those two make up the expected text: type 5 with number 11 becomes "5:11".
    WireText plain;
    plain.word(5).word(11).half(5).bytes("hello").word(7).half(8).bytes("\0\0\0\0\0\0\xf8\x3f");
    WireText inner;
    inner.word(6).word(12).half(1).bytes("x");
    // The message inside carries its own length within the scene body: 4 + 4 + 2 + 1 = 11 bytes
    // here. The scripts are expected to see it as an ordinary message, "6:12".
    WireText scene;
    scene.word(0).word(9).word(static_cast<uint32_t>(inner.text.size())).bytes(inner.text);
    // The whole message is enciphered, its type included. The outer type 200 lies above the
    // threshold of 100 set in GameLink, and the script is expected to see the inner type, "7:13".
    WireText secret;
    secret.word(7).word(13).half(2).bytes("ok");
    size_t cipherLength = 0;
    // The cipher text may differ in length from the plain text, so the length reported by the call
    // is used. The buffer is owned here and its bytes are copied into the frame before it is
    // released.
    const auto cipher = xxtea_encrypt(reinterpret_cast<const unsigned char*>(secret.text.data()), secret.text.size(),
                                      CodecSettings::kDefaultKey, &cipherLength);
    WireText hidden;
    hidden.word(200).bytes(std::string_view(reinterpret_cast<const char*>(cipher.get()), cipherLength));
    // The order of the frames is the order of the entries in the text that the GameFrames row
    // expects. The temporary lives until bytesOf has made its copy.
    return bytesOf(WireText().frame(plain).frame(scene).frame(hidden).text);
}

/// A text reader's input: the bytes and a NUL after them.
std::string textOf(ByteView bytes) { return std::string(asText(bytes)); }

// The temporary stream is closed at the end of the statement, so the bytes are flushed and a
// reader may open the file right after the call. An earlier, longer file of the same name leaves
// nothing behind.
void writeFile(const std::string& path, ByteView bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// Reads every file of the tree as the script loader does: its size, then a buffer of that size. True when all read.
bool readEveryFile(const myPackageAnalyser& packs, const DirNode& directory) {
    for (const auto& [name, file] : directory.files) {
        // A null buffer asks for the size alone. Where that call leaves the size untouched, it
        // stays 0.
        uint32_t size = 0;
        packs.GetFileBuffByNode(file, nullptr, &size);
        // calloc reports a size it cannot serve by returning null, where new would throw, and null
        // counts as a failed read below. An empty file asks for one byte, because calloc of zero
        // may itself return null and would look like a failure.
        const std::unique_ptr<char, decltype(&std::free)> buffer(static_cast<char*>(std::calloc(size ? size : 1, 1)),
                                                                 &std::free);
        if (!buffer || !packs.GetFileBuffByNode(file, buffer.get(), &size)) return false;
    }
    // Recurses depth first and stops at the first failure. A directory with no files and no
    // subdirectories counts as read.
    for (const auto& [name, subdirectory] : directory.subdirectories) {
        if (!readEveryFile(packs, subdirectory)) return false;
    }
    return true;
}

/// An image-set file's elements, as its loader reads them before it asks for the image.
bool readImageSet(ByteView bytes) {
    const Ref<myCCSpriteFrameLoader> loader = makeRef<myCCSpriteFrameLoader>(false);
    CCSAXParser parser;
    parser.init("UTF-8");
    parser.setDelegator(loader.get());
    // The two are the Image and the ImageFrame of the sample, so a well-formed document without
    // them does not pass.
    return parser.parse(reinterpret_cast<const char*>(bytes.data()), bytes.size()) && loader->getImages().size() == 2;
}

/// A whole reply, through the header and then the body as the header frames it, and the peer closing after it.
bool readReply(ByteView bytes) {
    HttpReplyParser parser;
    std::string_view reply = asText(bytes);
    size_t used = 0;
    // The whole reply is offered at once, so an answer of More means the header is cut short and
    // counts as a failure. After Done, `used` is the header's length and the rest of the view is
    // the body.
    if (parser.FeedHeader(reply.data(), reply.size(), used) != HttpReplyParser::Progress::Done) return false;
    reply.remove_prefix(used);
    if (!parser.BeginBody()) return false;
    // In two pieces, so that a frame cut between reads is met too.
    const size_t half = reply.size() / 2;
    HttpReplyParser::Progress progress = parser.FeedBody(reply.data(), half, used);
    // The second piece is given only to a parser that asks for more, so one that finished or
    // failed on the first piece is not fed again. For the counted sample the pieces are "hello"
    // and " world", 5 and 6 bytes.
    if (progress == HttpReplyParser::Progress::More)
        progress = parser.FeedBody(reply.data() + half, reply.size() - half, used);
    // A body without a length or chunks ends only when the peer closes, so More turns into Done
    // here for such a reply.
    if (progress == HttpReplyParser::Progress::More) progress = parser.FeedEnd();
    // The content must have more than 10 characters before its first NUL: "hello world" has 11 and
    // passes.
    return progress == HttpReplyParser::Progress::Done && std::strlen(parser.Content()) > 10;
}

// One layer is plain base64 and the other is compressed as well, so both decoding paths are met.
// The TmxMap row finds the compressed layer's 24 characters by their text, so a change here must
// be made there too.
std::string tmxMap() {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.0" orientation="orthogonal" width="2" height="2" tilewidth="4" tileheight="4">
 <properties><property name="weather" value="rain"/></properties>
 <tileset firstgid="1" name="t" tilewidth="4" tileheight="4">
  <image source="tiles.png" width="8" height="4"/>
  <tile id="1"><properties><property name="kind" value="grass"/></properties></tile>
 </tileset>
 <layer name="ground" width="2" height="2"><data encoding="base64">AQAAAAIAAAAAAAAAAQAAgA==</data></layer>
 <layer name="deep" width="2" height="2"><data encoding="base64" compression="zlib">eJxjZGBgYGKAAEYgBgAAPAAF</data></layer>
 <objectgroup name="spawns" x="1" y="0">
  <object name="hero" x="2" y="3" width="1" height="1"><properties><property name="hp" value="3"/></properties></object>
 </objectgroup>
</map>)";
}

/// Zeros that inflate to more than any limit allows, from a short stream: 300 KiB that held a gigabyte once read.
std::string zeros() { return std::string(size_t{300} << 20, '\0'); }

/// Elements that never close, nested past the depth the parser keeps, and a close at the end.
std::string unclosedMarkup() {
    // Each round adds 17 characters, so the loop ends after 3856 rounds with 65552 characters, and
    // as many anchors are open. The one closing tag then meets that whole stack.
    std::string markup;
    while (markup.size() < 64 * 1024) markup += "<a href='x'>t<br>";
    return markup + "</a>";
}

/// An 8-bit run-length TGA of 2 x 2 pixels, type 10, bottom-up.
Bytes tgaImage() {
    // Byte 0 announces five bytes of identification, the "ident" that a reader must skip before
    // the pixels. Width and height are the little-endian pairs at offsets 12 and 14, and the pixel
    // depth of 24 bits is at 16.
    const uint8_t header[18] = {5, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
    Bytes bytes = toBytes(asBytes(header, sizeof header));
    // A packet byte with the high bit set repeats one pixel, and its low seven bits hold the count
    // less one. So 0x81 gives two pixels of 1, 2, 3, and each 0x00 gives one literal pixel: 2 + 1
    // + 1 = 4, as 2 x 2 needs.
    for (const uint8_t byte :
         std::initializer_list<uint8_t>{'i', 'd', 'e', 'n', 't', 0x81, 1, 2, 3, 0x00, 4, 5, 6, 0x00, 7, 8, 9}) {
        bytes.push_back(std::byte{byte});
    }
    return bytes;
}

// A row holds a name, a function that builds the valid example, a function that reads bytes and
// tells whether the example's content came out, and then optional further inputs. Those come
// either as ready bytes, built when the table is initialised, or from a function, so that large
// ones cost nothing until it is called.
const ReaderRow kRows[] = {
    {"ScriptPack",
     [](Readers& t) {
         return t.written("script-pack", R"({"files": [{"path": "scripts/main.lua", "content": "return 'main'"},
             {"path": "scripts/a/b.lua", "content": "return 'a.b', 'a longer body that the deflater shortens'"}]})");
     },
     [](Readers&, ByteView bytes) {
         myPackageAnalyser packs;
         DirNode root;
         // The tree is walked only for a package that parsed, and the bodies are read as well, so
         // damage to a body counts and not just damage to the listing.
         return packs.ParsePackageFile(bytes.data(), bytes.size()) && packs.GetDirNode("", root) &&
                readEveryFile(packs, root);
     }},
    {"CookieFile",
     [](Readers& t) {
         // Mixes string and number keys, a nested table, a fraction and a boolean, so that several
         // kinds of Lua value are written.
         t.run("Cookies.Common = {login = {name = 'ann', times = {1, 2.5, 3}, ok = true}, [7] = 'seven'}");
         EXPECT_TRUE(t.engine->WriteCookie("Common", "Common", t.directory.path().c_str()));
         return readFile(t.directory / "Common.cfg").value_or(Bytes{});
     },
     [](Readers& t, ByteView bytes) {
         writeFile(t.directory / "Common.cfg", bytes);
         // Clears the table first; otherwise a load that defines nothing would pass on the values
         // of the example or of an earlier case.
         t.run("Cookies.Common = nil");
         t.engine->CreateCookie("Common", t.directory.path().c_str());
         // A missing table on the way to the value raises an error just as a wrong value does, and
         // errorOf then returns text. 2.5 has an exact binary form, so comparing for equality is
         // sound.
         return t.errorOf("assert(Cookies.Common.login.times[2] == 2.5)").empty();
     }},
    {"VersionList",
     [](Readers& t) {
         writeVersionList(t.directory / "list", R"({"names": true, "entries": [{"path": "/ui/a.png", "version": 3},
             {"path": "/map/b.map", "version": 70000}, {"hashes": [1, 2, 3], "version": 9}]})");
         return readFile(t.directory / "list").value_or(Bytes{});
     },
     [](Readers&, ByteView bytes) { return parseVersionList(bytes).has_value(); }},
    {"DifferenceList",
     [](Readers& t) {
         // The size 4000000000 lies above the signed 32-bit limit of 2147483647 and still fits an
         // unsigned word.
         return t.written("difference-list", R"({"layout": 2, "entries": [
             {"path": "/ui/a.png", "size": 1234, "priority": 5, "source": "0123456789ABCDEF0123456789ABCDEF"},
             {"path": "/map/b.map", "size": 4000000000, "priority": -1, "source": ""}]})");
     },
     [](Readers&, ByteView bytes) {
         // The example has layout 2, so the result for layout 1 is dropped; the call is there to
         // run that path over the same bytes.
         parseDifferenceList(bytes, 1, kDefaultPackKey);
         return parseDifferenceList(bytes, 2, kDefaultPackKey).status == DifferenceList::Status::Listed;
     }},
    {"PackDatabase",
     [](Readers& t) {
         writePackDatabase(t.directory / "pack.db", R"({"kind": "sqlite", "files": [{"path": "/a.txt", "version": 2,
             "content": "first"}, {"path": "/ui/b.png", "version": 5, "content": "second file"}]})");
         return readFile(t.directory / "pack.db").value_or(Bytes{});
     },
     [](Readers& t, ByteView bytes) {
         const std::string path = t.directory / "read.db";
         // Removing a file that does not exist is no error, so this also holds for the first case.
         std::filesystem::remove(path + ".old");
         writeFile(path, bytes);
         sqlite3* handle = mySqlite3Tool::OpenOrCreateDb(path);
         size_t contents = 0;
         for (const DbFileInfo& row : mySqlite3Tool::CacheFileList(handle)) {
             ResLoadInfo info;
             // Adds 1 for a row whose content is found and not empty, and 0 otherwise. The example
             // has two files, hence the 2 below.
             contents += mySqlite3Tool::QueryFileResFromDb(handle, row.pathHash(), info) && info.length > 0;
             // Runs whether or not the query succeeded, so a half-filled result is released too.
             myMemTool::FreeResLoadInfo(info);
         }
         // Closed before returning, because the next case writes its bytes over the same path.
         mySqlite3Tool::CloseDb(handle);
         return contents == 2;
     }},
    {"Csprite",
     [](Readers& t) {
         return t.written("csprite", R"({"images": [{"width": 8, "height": 8, "colour": [255, 0, 0], "alpha": 128},
             {"width": 4, "height": 4, "colour": [0, 0, 255]}],
             "animations": [{"name": "run", "twin": "run_m", "frames": [{"left": 0, "top": 0, "size": [8, 8], "image": 0},
             {"left": 1, "top": 1, "size": [4, 4], "image": 1}]}],
             "aliases": [{"name": "walk", "target": "run"}], "groups": [{"animation": "run", "rects": [[0, 0, 4, 4]]}]})");
     },
     [](Readers&, ByteView bytes) { return parseCsprite(bytes).has_value(); }},
    {"Jpeg",
     [](Readers&) { return samples::jpeg(samples::gradient(8, 6, 3)); },
     [](Readers&, ByteView bytes) { return decodeJpeg(bytes).has_value(); },
     {},
     [] {
         // The first announces 900 million pixels and the second about 67 million, far beyond the
         // 8 x 6 example.
         return std::vector<Bytes>{samples::progressiveJpeg(30000, 30000), samples::progressiveJpeg(8192, 8192)};
     }},
    {"JpegPair",
     [](Readers&) {
         // The colour stream's u32 length, the colour stream and then its alpha.
         const Bytes colour = samples::jpeg(samples::gradient(8, 6, 3));
         const Bytes alpha = samples::jpeg(samples::gradient(8, 6, 1), "gray");
         const auto length = static_cast<uint32_t>(colour.size());
         Bytes pair = toBytes(asBytes(&length, sizeof length));
         pair.insert(pair.end(), colour.begin(), colour.end());
         pair.insert(pair.end(), alpha.begin(), alpha.end());
         return pair;
     },
     [](Readers&, ByteView bytes) {
         uint32_t length = 0;
         // With fewer than four bytes the length stays 0, and the clamp on the next line keeps
         // subspan within range.
         if (bytes.size() >= sizeof length) std::memcpy(&length, bytes.data(), sizeof length);
         const ByteView rest = bytes.subspan(std::min(bytes.size(), sizeof length));
         // A damaged length may exceed what follows: 0xFFFFFFFF before 100 bytes gives a split of
         // 100, so the colour stream takes everything and the alpha is empty.
         const size_t split = std::min<size_t>(length, rest.size());
         return decodeJpegPair(rest.first(split), rest.subspan(split)).has_value();
     }},
    {"Png", [](Readers&) { return samples::png(samples::gradient(5, 4, 4)); },
     [](Readers&, ByteView bytes) { return decodePng(bytes).has_value(); }},
    {"PalettePng", [](Readers&) { return samples::palettePng(5, 3); },
     [](Readers&, ByteView bytes) { return decodePng(bytes).has_value(); }},
    {"Tiff", [](Readers&) { return samples::tiff(samples::gradient(4, 3, 4)); },
     [](Readers&, ByteView bytes) { return decodeTiff(bytes).has_value(); }},
    {"Webp", [](Readers&) { return samples::webp(samples::gradient(4, 3, 4)); },
     [](Readers&, ByteView bytes) { return decodeWebp(bytes).has_value(); }},
    {"Tga",
     [](Readers&) { return tgaImage(); },
     [](Readers&, ByteView bytes) { return decodeTga(bytes).has_value(); },
     // Run-length pixels announced for 65535 x 65535, with the file ending after one packet.
     {bytesOf(std::string_view("\0\0\x0a\0\0\0\0\0\0\0\0\0\xff\xff\xff\xff\x18\0\xff\1\2\3", 22))}},
    {"PropertyList",
     [](Readers&) {
         return bytesOf(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>name</key><string>hero</string>
  <key>sizes</key><array><integer>3</integer><real>1.5</real><true/></array>
  <key>inner</key><dict><key>flag</key><false/><key>text</key><string>a &amp; b</string></dict>
</dict></plist>)");
     },
     [](Readers&, ByteView bytes) { return readPropertyList(bytes) != nullptr; }},
    {"ImageSet",
     [](Readers&) {
         return bytesOf(R"(<?xml version="1.0" encoding="UTF-8"?>
<Imageset Name="ui" Imagefile="/res/ui_hd.csprite">
  <Image Name="dot" XPos="1" YPos="2" Width="3" Height="4"/>
  <ImageFrame Name="frame" XPos="0" YPos="0" Width="8" Height="8" InnerRect="{{1,1},{6,6}}"/>
</Imageset>)");
     },
     [](Readers&, ByteView bytes) { return readImageSet(bytes); }},
    {"LanguageFile",
     [](Readers&) {
         return bytesOf(R"(<?xml version="1.0" encoding="UTF-8"?>
<root>
  <words key="title">The &lt;first&gt; text</words>
  <words key="a&amp;b">joined</words><words key="a&amp;b"> twice</words>
</root>)");
     },
     [](Readers&, ByteView bytes) {
         CCLanguageManager* table = CCLanguageManager::sharedInstance();
         table->_finishedLoading(true, reinterpret_cast<const unsigned char*>(bytes.data()),
                                 static_cast<int>(bytes.size()));
         const char* joined = table->getStringByKey("a&amp;b");
         // The null check comes first, since a view must not be made from a null pointer. The two
         // entries with this key are expected to be joined, and the key is looked up in its
         // escaped form.
         return joined && std::string_view(joined) == "joined twice";
     }},
    {"RichTextMarkup",
     [](Readers&) {
         return bytesOf(R"(plain <font color='#ff0000' size="12">red <b>bold\</b still</b></font><br/>)"
                        R"(<a href="x">link</a><br>end <img src='i.png'/>)");
     },
     [](Readers&, ByteView bytes) {
         myCCMiniHtmlParser parser;
         // Parse gets a pointer without a length, so the NUL that textOf supplies is what ends the
         // text. The temporary string lives until the call has returned.
         return parser.Parse(textOf(bytes).c_str()).size() == 8;
     },
     {},
     [] { return std::vector<Bytes>{bytesOf(unclosedMarkup())}; }},
    {"MobileConfig",
     [](Readers&) { return bytesOf("MobileTable = {res_root = 'http://a/', in_maintain = 0, list = {1, 'x'}}"); },
     [](Readers& t, ByteView bytes) {
         std::string error;
         return runMobileConfig(t.L, asText(bytes), error) == MobileConfigRun::Defined;
     },
     {},
     [] {
         // The first script doubles one character 30 times, to 2^30 bytes. The second builds a
         // string of 1 MiB and stores it 2000 times: Lua keeps one shared copy, but a reader that
         // copied every entry out would need about 2 GB.
         return std::vector<Bytes>{
             bytesOf("local s = 'x' for i = 1, 30 do s = s .. s end MobileTable = {a = s}"),
             bytesOf("local s = 'x' for i = 1, 20 do s = s .. s end local t = {} for i = 1, 2000 do t[i] = s end "
                     "MobileTable = {t = t}")};
     }},
    {"MapFile",
     [](Readers& t) {
         // At a tile size of 32, the width of 64 and height of 96 make 2 x 3 tiles, which matches
         // the six zones. Both map readers must accept the same bytes.
         return t.written("map", R"({"tile_size": 32, "terrain": "meadow", "width": 64, "height": 96,
             "textures": ["grass", "sand"], "mini_map": {"height": 30, "width": 20, "resource": "mini.jpg"},
             "background": {"resource": "sky.png", "values": [1, 2, 0.5, 3, 4, 5, 6]},
             "grids": [{"column": 1, "row": 1, "layers": [1, 2], "flags": 4}, {"column": 2, "row": 3, "flags": 1}],
             "sprites": [{"kind": 3, "resource": "house.csprite", "layer": 5, "left": 10, "top": 20, "right": 30,
                          "bottom": 41, "rotation": 90, "scale_x": 2.0, "scale_y": 0.5, "show_level": 2}],
             "particles": [{"kind": 5, "resource": "smoke", "centre_x": 4, "centre_y": 6}],
             "waters": [{"name": "lake", "alpha": 0.25, "cells": "0,0;3,4", "speed": 2.0}],
             "zones": [0, 1, 4, 16, 32, 64]})");
     },
     [](Readers&, ByteView bytes) { return parseMapZoneGrid(bytes) && parseMapFile(bytes); }},
    {"WaterCells", [](Readers&) { return bytesOf("1,2;;3,-4;7,8,9;,5;6,;10,11"); },
     [](Readers&, ByteView bytes) { return !parseWaterCells(asText(bytes)).empty(); }},
    {"TmxMap",
     [](Readers&) { return bytesOf(tmxMap()); },
     [](Readers& t, ByteView bytes) {
         return myCCTMXMapInfo::formatWithXML(textOf(bytes), t.directory.path()) != nullptr;
     },
     {},
     [] {
         const std::string packed = zlibWrapped(zeros());
         std::string map = tmxMap();
         // The rest of the map stays valid, so the reader gets as far as this layer. If the text
         // were not found, replace would throw, so the case cannot silently turn into the plain
         // example.
         map.replace(map.find("eJxjZGBgYGKAAEYgBgAAPAAF"), 24, base64_encode(asBytes(packed.data(), packed.size())));
         return std::vector<Bytes>{bytesOf(map)};
     }},
    {"ParticleScript",
     [](Readers&) { return readFile(QUELLIX_SAMPLE_EFFECTS "/spark_fountain.xml").value_or(Bytes{}); },
     [](Readers&, ByteView bytes) {
         myCCParticleDataManager* manager = myCCParticleDataManager::SharedParticleDataMgr();
         CCParticleSystemReader reader;
         const bool parsed = reader.ParseBuffer(reinterpret_cast<const char*>(bytes.data()), "mutated", bytes.size());
         // The manager is shared between cases, so the template is dropped after each parse,
         // failed ones included, and the next case can use the same name.
         manager->DestoryTemplate("mutated");
         return parsed;
     },
     // Text that ends inside a UTF-8 sequence, which the XML parser once read past.
     {bytesOf("<ParticleSystem is_cycle=\"true\">\n    <bound>-160 -40 1\xe0"
              "6")},
     // Numbers past their types and not finite, at every level of a script.
     [] {
         // 4294967346 is 2^32 + 50 and would become 50 if cut to 32 bits; -2147483649 is one below
         // the smallest int, and 1e39 is past float's range. The two texture counts each fit an
         // int but their product does not.
         return std::vector<Bytes>{bytesOf(
             "<ParticleSystem><cycle_total_time>nan</cycle_total_time><ps_scale>1e39 -inf</ps_scale>"
             "<bound>-3e38 -3e38 3e38 3e38</bound><Technique><particle_quota>4294967346</particle_quota>"
             "<emitter_quota>-2147483649</emitter_quota><tech_axis>nan 0 1</tech_axis><tech_angle>1e39</tech_angle>"
             "<diff_group_id>99999999999999999999</diff_group_id><render type=\"Billboard\"><material_type>"
             "-2147483648</material_type></render><Emitter type=\"Point\"><emission_rate>inf</emission_rate>"
             "<start_color>nan 1e39 -0 0x10</start_color><dyn type=\"live_time\" dyn_type=\"curve_linear\">"
             "<point_list>nan 1|1e39 inf|</point_list></dyn></Emitter><Affector type=\"TextureAnimator\">"
             "<row_num>2147483647</row_num><col_num>2147483647</col_num><anim_num>-1</anim_num>"
             "<start_frame>4294967295</start_frame></Affector></Technique></ParticleSystem>")};
     }},
    {"Mesh",
     [](Readers& t) {
         // A vertex has five floats. The second element starts at offset 12, just after the first
         // three of four bytes each.
         return t.written("mesh", R"({"skeleton": "hero.skeleton", "sub_meshes": [{"material": "skin",
             "indices": [0, 1, 2], "elements": [{"type": 2, "semantic": 1}, {"type": 1, "semantic": 7, "offset": 12}],
             "buffers": [{"format": "3f2f", "vertices": [[0, 0, 0, 0, 0], [1, 0, 0, 1, 0], [0, 1, 0, 0, 1]]}],
             "assignments": [[0, 0, 1.0], [1, 0, 0.5]]}]})");
     },
     [](Readers&, ByteView bytes) { return importMesh(bytes).has_value(); }},
    {"Skeleton",
     [](Readers& t) {
         return t.written("skeleton", R"({"bones": [{"handle": 0, "position": [0, 1, 0]}, {"handle": 1, "parent": 0}],
             "animations": [{"name": "wave", "length": 1, "tracks": [{"bone": 0, "key_frames": [{"time": 0},
             {"time": 1, "translation": [1, 0, 0]}]}]}]})");
     },
     [](Readers&, ByteView bytes) { return !importSkeleton(bytes).bones.empty(); }},
    {"BMFont",
     [](Readers&) {
         return bytesOf(
             "info face=\"test\" size=8\ncommon lineHeight=10 base=8 scaleW=16 scaleH=16 pages=1\n"
             "page id=0 file=\"page.png\"\nchars count=2\n"
             "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=2 xadvance=8 page=0\n"
             "char id=66 x=8 y=0 width=8 height=8 xoffset=0 yoffset=2 xadvance=8 page=0\n"
             "kerning first=65 second=66 amount=-2\n");
     },
     [](Readers&, ByteView bytes) { return parseBMFont(asText(bytes)).has_value(); },
     {},
     // Numbers past int's range, negative and not numbers at all.
     [] {
         // 4294967296 is 2^32 and would be 0 if cut to 32 bits. 2147483648 is one more than an int
         // holds, while -2147483648 is the smallest that fits.
         return std::vector<Bytes>{
             bytesOf("common lineHeight=99999999999 base=-2147483649 pages=1\npage id=0 file=\"p.png\"\n"
                     "char id=-1 x=nan y=1e39 width=4294967296 height=-0 xoffset=0x10 yoffset=+2 xadvance=-2147483648\n"
                     "kerning first=2147483648 second=-1 amount=99999999999999999999\n")};
     }},
    {"LoginTicketAnswer",
     [](Readers&) {
         return bytesOf(R"({"status":1,"plat_user_name":"ann","ticket":"t\u00e9","time":"99","cm":"c","ext1":"1",)"
                        R"("ext2":"2","ext3":"3","default_server":"s4"})");
     },
     [](Readers&, ByteView bytes) { return parseLoginTicketAnswer(asText(bytes)).status == 1; }},
    {"HttpReplyCounted",
     [](Readers&) {
         return bytesOf("HTTP/1.1 200 OK\r\nContent-Length: 11\r\nSet-Cookie: a=b; path=/\r\n\r\nhello world");
     },
     [](Readers&, ByteView bytes) { return readReply(bytes); }},
    {"HttpReplyChunkedGzip",
     [](Readers&) {
         // The text is compressed first and then split into chunks, so the parser has to undo the
         // chunks before it inflates.
         return bytesOf("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Encoding: gzip\r\n\r\n" +
                        chunked(gzipped(sampleText(300)), {7, 40}));
     },
     [](Readers&, ByteView bytes) { return readReply(bytes); },
     {},
     [] {
         return std::vector<Bytes>{
             bytesOf("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Encoding: gzip\r\n\r\n" +
                     chunked(gzipped(zeros()), {4096}))};
     }},
    {"HttpReplyDeflateUntilClose",
     [](Readers&) {
         // There is neither a length nor chunks, so only the close ends the body; this is the row
         // that needs FeedEnd in readReply.
         return bytesOf("HTTP/1.0 200 OK\r\nContent-Encoding: deflate\r\nConnection: close\r\n\r\n" +
                        zlibWrapped(sampleText(200)));
     },
     [](Readers&, ByteView bytes) { return readReply(bytes); }},
    {"TaggedValues",
     [](Readers&) {
         uint8_t block[128];
         myTLVSerializer out(block, sizeof block);
         // The values need their widths: 300 does not fit a signed byte, 70000 does not fit 16
         // bits and 2^40 does not fit 32. The brackets nest a number and a text inside the outer
         // sequence.
         EXPECT_TRUE(out.Pushf("bhik[is]fsd", 1, 300, 70000, int64_t{1} << 40, 7, "inner", 1.5, "outer", 2.25));
         return toBytes(asBytes(out.GetData(), static_cast<size_t>(out.GetSize())));
     },
     [](Readers&, ByteView bytes) {
         TLVUnserializer in(bytes.data(), static_cast<int>(bytes.size()));
         int8_t b = 0;
         int16_t h = 0;
         int32_t i = 0, inner = 0;
         int64_t k = 0;
         float f = 0;
         double d = 0;
         const char* innerText = nullptr;
         const char* text = nullptr;
         // The format must be the one used for writing, and AtEnd refuses bytes left over. The
         // texts are compared last, after Popf has succeeded, because until then their pointers
         // may be null.
         return in.Popf("bhik[is]fsd", &b, &h, &i, &k, &inner, &innerText, &f, &text, &d) && in.AtEnd() &&
                std::string_view(innerText) == "inner" && std::string_view(text) == "outer";
     }},
    {"XmlDocument",
     [](Readers&) {
         return bytesOf(R"(<?xml version="1.0" encoding="UTF-8"?>
<config version="2"><server name="a" port="80">first</server><server name="b"/><!-- note --><list><i>1</i></list></config>)");
     },
     [](Readers&, ByteView bytes) {
         const Ref<XmlRoot> root = makeRef<XmlRoot>();
         if (!root->ParseXmlStr(textOf(bytes).c_str())) return false;
         XmlNode* top = root->GetRootNode();
         if (!top) return false;
         std::vector<XmlNode*> servers;
         top->GetNodes("server", servers);
         std::vector<std::string> tags;
         top->GetChildTagList(tags);
         // The value is dropped; the call is there so that attribute lookup also runs on damaged
         // documents.
         for (XmlNode* server : servers) server->GetAttribute("name");
         XmlNode* list = top->GetSingleNode("list");
         // The three tags are the two servers and the list, so the XML comment between them must
         // not count as a child.
         return servers.size() == 2 && tags.size() == 3 && list && list->GetSingleNode("i");
     }},
    {"GameFrames", [](Readers&) { return gameStream(); },
     [](Readers& t, ByteView bytes) { return t.gameLink().feed(bytes) == "5:11 6:12 7:13"; }},
};

}  // namespace

// The table has static storage, so the span stays valid for the rest of the program. It is filled
// during dynamic initialisation and should not be read from another file's static initialiser.
std::span<const ReaderRow> readerRows() { return kRows; }

}  // namespace quellix
