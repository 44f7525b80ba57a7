/*
 * Checks the message codec that scripts reach through the global Protocal, by comparing exact
 * bytes on a real loopback connection. One direction runs scripts that write and send messages,
 * which the server reads as frames; in the other the server writes frames, and the handlers'
 * results are read from the log. A frame's body opens with a type word, shifted by a bias that
 * differs by direction, and the payload follows. Messages that must be dropped leave no log line,
 * so the tests send a good message after them and wait for that one.
 */
#include <string>
#include <vector>

#include "codec_fixture.h"
#include "foundation/crypto/xxtea.h"
#include "shell/network/protocal.h"

namespace quellix {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::HasSubstr;

// Send bias 0x100, receive bias 0x10000, so that a missing bias shows in the bytes.
constexpr const char* kServerSettings =
    "ConfigTable = { ScriptModule = { scene_protocal = 900, net_key = 'k3y-Test', send_bias = 256, "
    "recv_bias = 65536 } }";
// Must equal net_key in the settings above, as kRecvBias must equal recv_bias; the server's side
// is built from these constants.
constexpr const char* kServerKey = "k3y-Test";
constexpr uint32_t kRecvBias = 65536;

// A message as the server sends it, with the bias added that the scripts' side takes off again.
// plain(5, "\x01") has the body 05 00 01 00 01, and its length word is 5.
std::string plain(uint32_t type, std::string_view payload) { return frame(le32(type + kRecvBias).append(payload)); }

std::string enciphered(std::string_view text, std::string_view key) {
    size_t length = 0;
    const auto cipher = xxtea_encrypt(reinterpret_cast<const unsigned char*>(text.data()), text.size(), key, &length);
    return std::string(reinterpret_cast<const char*>(cipher.get()), length);
}

std::string deciphered(std::string_view cipher, std::string_view key) {
    size_t length = 0;
    const auto text = xxtea_decrypt(reinterpret_cast<const unsigned char*>(cipher.data()), cipher.size(), key, &length);
    // A null result means that the bytes do not decipher under the key. The text returned for it
    // makes a failed comparison readable.
    return text ? std::string(reinterpret_cast<const char*>(text.get()), length) : "<not a cipher>";
}

// A message that carries another one. innerLength counts the inner type word and the payload, so
// "xyz" goes with 4 + 3. The inner type is written as given, without the receive bias: 42 arrives
// as 42.
std::string wrapped(uint32_t word, uint32_t argument, uint32_t innerLength, uint32_t innerType,
                    std::string_view payload) {
    return frame(le32(word) + le32(argument) + le32(innerLength) + le32(innerType) + std::string(payload));
}

using Codec = CodecTest;

// The allocator gives a state made after another closed the same address, more often than not; the table must
// be registered by what the state holds, not by its address.
TEST(CodecRegistration, EveryNewStateGetsTheTableEvenWhereAClosedOneWas) {
    // Several rounds, since whether an address is used again is up to the allocator.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        lua_State* L = luaL_newstate();
        myNetWorkScriptExporter::Register(L);
        myNetWorkScriptExporter::Register(L);  // once per state: the second call keeps the table
        lua_getglobal(L, "Protocal");
        EXPECT_TRUE(lua_istable(L, -1));
        lua_getfield(L, -1, "MsgToHexString");
        EXPECT_TRUE(lua_isfunction(L, -1));
        lua_close(L);
    }
}

TEST_F(Codec, WritesFieldsInLiteralBytesAfterTheBiasedTypeWord) {
    connect(kServerSettings);
    run("Protocal.WriteBegin(10) Protocal.WriteInt(-1) Protocal.WriteUshort(65535) Protocal.Send(connection)");
    // Type 10 plus the send bias 256 is 0x10a, hence 0a 01 00 00. The six ff bytes are the int -1
    // and the ushort 65535.
    EXPECT_EQ(server.readFrame(), "\x0a\x01\x00\x00\xff\xff\xff\xff\xff\xff"s);

    // Numbers are held to 32 bits (64 for the 8-byte kinds) before they are narrowed, and the unsigned kinds take
    // a negative number as 0.
    const struct {
        // One call, which is appended to a shared message, and the bytes it must add.
        // WriteChar(300) keeps the low byte of 0x12c. WriteShort(1e12) is first held to 0x7fffffff
        // and then keeps ffff. WriteShort(-3.9) drops the fraction and gives -3, which is fffd.
        const char* write;
        // Empty where the call writes nothing. In a format, an unknown letter such as z adds
        // nothing, and neither does an s without a length. A missing argument, or a number where
        // s2 wants a string, ends the format, so the 6 after 's2i' is not written. Surplus
        // arguments are ignored.
        std::string bytes;
    } fields[] = {
        {"WriteUchar(-5)", "\x00"s},
        {"WriteChar(-5)", "\xfb"s},
        {"WriteFmt('c', -5)", "\x00"s},
        {"WriteChar(300)", "\x2c"s},
        {"WriteShort(1e12)", "\xff\xff"s},
        {"WriteShort(-3.9)", "\xfd\xff"s},
        {"WriteUshort(-3.9)", "\x00\x00"s},
        {"WriteInt(1e12)", "\xff\xff\xff\x7f"s},
        {"WriteInt(-1e12)", "\x00\x00\x00\x80"s},
        {"WriteInt(0/0)", "\x00\x00\x00\x00"s},
        {"WriteInt('x')", "\x00\x00\x00\x00"s},
        {"WriteUint(-1)", "\x00\x00\x00\x00"s},
        {"WriteUint(4294967295)", "\xff\xff\xff\xff"s},
        {"WriteLL(-2)", "\xfe\xff\xff\xff\xff\xff\xff\xff"s},
        {"WriteULL(1e30)", "\xff\xff\xff\xff\xff\xff\xff\xff"s},
        {"WriteULL(-1)", "\x00\x00\x00\x00\x00\x00\x00\x00"s},
        {"WriteFloat(1.5)", "\x00\x00\xc0\x3f"s},
        {"WriteDouble(-2)", "\x00\x00\x00\x00\x00\x00\x00\xc0"s},
        {"WriteString('abcdef', 4)", "abcd"},
        {"WriteString('ab', 4)", "ab\x00\x00"s},
        {"WriteString('ab', 0)", ""},
        {"WriteFmt('hHiIs3Cz', -2, 65535, 7, 8, 'xy', 9, 10)",
         "\xfe\xff\xff\xff\x07\x00\x00\x00\x08\x00\x00\x00xy\x00\x09"s},
        {"WriteFmt('is', 5, 'x')", "\x05\x00\x00\x00"s},
        {"WriteFmt('ii', 6)", "\x06\x00\x00\x00"s},
        {"WriteFmt('s2i', 5, 6)", ""},
        {"WriteFmt('dl', 1, 2, 3)", "\x00\x00\x00\x00\x00\x00\xf0\x3f\x02\x00\x00\x00\x00\x00\x00\x00"s},
    };
    std::string script = "Protocal.WriteBegin(-1) ";
    std::string expected = "\xff\x00\x00\x00"s;  // -1 + 0x100, wrapped to 32 bits
    for (const auto& field : fields) {
        script += "Protocal."s + field.write + " ";
        expected += field.bytes;
    }
    // Send does not clear the message, so the third frame holds the former bytes and the new one.
    run(script +
        "Protocal.Send(connection) Protocal.Send(connection) Protocal.WriteUchar(1) Protocal.Send(connection)");
    EXPECT_EQ(server.readFrame(), expected);
    EXPECT_EQ(server.readFrame(), expected) << "a second Send sends the message again";
    EXPECT_EQ(server.readFrame(), expected + "\x01") << "and a later write appends to it";
}

TEST_F(Codec, FillsThePayloadToItsLastByteAndSkipsWhatDoesNotFit) {
    connect(kServerSettings);
    run(R"(
        Protocal.WriteBegin(1)
        for i = 1, 131071 do Protocal.WriteUchar(1) end
        Protocal.WriteShort(2)
        Protocal.WriteChar(-5)
        Protocal.WriteChar(9)
        Protocal.WriteFmt('Cc', 1, 2)
        Protocal.Send(connection)
    )");
    const std::string body = server.readFrame();
    // The payload holds 131,072 bytes, and the type word is not counted in that. After 131,071
    // bytes the short does not fit and is skipped whole, but the char -5 still does and takes the
    // last place; the writes after it are dropped.
    ASSERT_EQ(body.size(), 4u + 131'072u);
    EXPECT_EQ(body.substr(0, 4), "\x01\x01\x00\x00"s);
    EXPECT_EQ(body.find_first_not_of('\x01', 4), body.size() - 1);
    EXPECT_EQ(body.back(), '\xfb');
}

TEST_F(Codec, ScriptsReadTheFieldsOfPlainMessages) {
    connect(kServerSettings);
    run(R"(
        OnMessage = function(type)
            if type == 5 then
                local i, H, s, c = Protocal.ReadFmt('iHs4c')
                return table.concat({ i, H, s, c, Protocal.ReadInt(), Protocal.ReadShort(), Protocal.ReadUshort(),
                    select('#', Protocal.ReadFmt('s')), select('#', Protocal.ReadFmt('Iz')),
                    Protocal.MsgToHexString() }, ' ')
            end
            return table.concat({ Protocal.ReadString(5), Protocal.ReadFloat(), Protocal.ReadDouble(),
                Protocal.ReadLL(), Protocal.ReadULL(), Protocal.ReadChar(), Protocal.ReadString(99),
                Protocal.ReadUchar(), '[' .. Protocal.MsgToHexString():sub(1, 6) .. ']' }, ' ')
        end
    )");
    // After i, H, s4 and c, the two bytes 01 AB are left. ReadInt needs four, so it returns 0 and
    // consumes nothing, which lets ReadShort read them as 0xAB01, or -21759. ReadUshort then finds
    // none and gives 0. The hex text covers the whole payload, wherever reading has got to.
    server.write(plain(5, "\xfe\xff\xff\xff\xef\xbehi\x00\x00\xfb\x01\xab"s) +
                 plain(6,
                       "ab\x00\x63\x64\x00\x00\xc0\x3f\x00\x00\x00\x00\x00\x00\x00\xc0"
                       "\xfe\xff\xff\xff\xff\xff\xff\xff\x00\x00\x00\x00\x00\x01\x00\x00\x80\x80"s) +
                 plain(7, ""));
    ASSERT_TRUE(updateUntil(3));
    // In message 6, ReadString(5) returns the text up to its zero byte but moves past all five, so
    // the float lines up. ReadString(99) exceeds the one byte left, returns an empty string and
    // leaves that byte for ReadUchar. Message 7 has no payload and reads as zeros and empty
    // strings.
    EXPECT_THAT(takeLog(), ElementsAre("recv 5 true -2 48879 hi -5 0 -21759 0 0 1 "
                                       "FE FF FF FF EF BE 68 69 00 00 FB 01 AB ",
                                       "recv 6 true ab 1.5 -2 -2 1099511627776 -128  128 [61 62 ]",
                                       "recv 7 true  0 0 0 0 0  0 []"));
}

TEST_F(Codec, EnciphersBothWaysOnceTheScriptsSwitchEncodingOn) {
    connect(kServerSettings);
    run(R"(
        Protocal.EngineEncodeMsgBegin(1000)
        Protocal.WriteBegin(12) Protocal.Send(connection)
        Protocal.WriteBegin(13) for i = 1, 131072 do Protocal.WriteUchar(i) end Protocal.Send(connection)
        Protocal.WriteBegin(10) Protocal.WriteFmt('CCCCC', 1, 2, 3, 4, 5) Protocal.Send(connection)
    )");
    // Neither the empty message nor the one whose cipher outgrows a message went out.
    const std::string body = server.readFrame();
    // The type word stays plain and the payload is enciphered: five bytes are padded to eight, and
    // a length word makes twelve.
    ASSERT_EQ(body.size(), 4u + 12u);
    EXPECT_EQ(body.substr(0, 4), "\x0a\x01\x00\x00"s);
    EXPECT_EQ(deciphered(body.substr(4), kServerKey), "\x01\x02\x03\x04\x05");

    run(R"(OnMessage = function(type) if type == 7 then return Protocal.ReadInt() end
                                      return Protocal.MsgToHexString() end)");
    // Type 2000 marks an enciphered message from the server. Its plain text starts with the real
    // type word, biased as well, and the fields follow.
    const std::string outer = le32(2000 + kRecvBias);
    server.write(frame(outer + std::string(8, '\0')) +          // no cipher
                 frame(outer + enciphered("ab", kServerKey)) +  // no inner type word
                 frame(outer + enciphered(le32(7 + kRecvBias) + le32(42), "another")) +
                 frame(outer + enciphered(le32(7 + kRecvBias) + le32(42), kServerKey)) + plain(5, "\x01"));
    // Two entries are enough, because the first three frames are dropped without a trace. The
    // plain message at the end shows that unenciphered types are still accepted while encoding is
    // on.
    ASSERT_TRUE(updateUntil(2));
    EXPECT_THAT(takeLog(), ElementsAre("recv 7 true 42", "recv 5 true 01 "));
}

TEST_F(Codec, EncodingStaysOnAcrossAReloadOfTheScriptsAndANewFacade) {
    connect(kServerSettings);
    run("Protocal.EngineEncodeMsgBegin(1000)");
    // A reload empties the loaded modules; the scripts then make their network again and reconnect.
    engine->HotUpdateAllScripts(false);
    // The old facade has to go, so that connect() makes and starts a new one. EngineEncodeMsgBegin
    // is not called again, which is the point of the test.
    run("net:DeleteMe()");
    connect("");
    run("Protocal.WriteBegin(10) Protocal.WriteChar(7) Protocal.Send(connection)");
    const std::string body = server.readFrame();
    // One byte is padded to four and gets a length word, so eight bytes show that it was
    // enciphered.
    ASSERT_EQ(body.size(), 4u + 8u) << "the message went out plain";
    EXPECT_EQ(deciphered(body.substr(4), kServerKey), "\x07");
}

TEST_F(Codec, CallsTheSceneHandlerAroundAWrappedMessage) {
    connect(kServerSettings);
    run(R"(function OnHandleSceneChange(x)
               note('scene', x)
               if x == 8 then error('no scene') end
               return x + 100
           end)");
    // 900 is scene_protocal in the settings, the type that marks a wrapper.
    const uint32_t scene = 900 + kRecvBias;
    // The handler gets the wrapper's argument before the inner message and its own result
    // afterwards: 7, then 107. With 8 it raises an error; the inner message is delivered all the
    // same and the second call gets 0.
    server.write(wrapped(scene, 7, 4 + 3, 42, "xyz") + wrapped(scene, 8, 4, 43, "") +
                 frame(le32(scene) + std::string(11, '\0')) +  // shorter than the wrapper's header
                 wrapped(scene, 9, 3, 44, "") +                // inner length below 4
                 wrapped(scene, 9, 4 + 4, 45, "xyz") +         // beyond the body
                 frame("\x05\x00\x01"s) + plain(5, std::string(131'069, 'x')) + plain(6, ""));
    // Of the frames after the first two, the last alone is delivered. The others have a wrapper
    // header, an inner length or a type word that does not fit, or, at 4 + 131,069 bytes, a body
    // one byte over 131,072. None of them ends the connection.
    ASSERT_TRUE(updateUntil(7));
    EXPECT_THAT(takeLog(), ElementsAre("scene 7", "recv 42 true 78 79 7A ", "scene 107", "scene 8", "recv 43 true ",
                                       "scene 0", "recv 6 true "));
}

TEST_F(Codec, WithoutSettingsTypeZeroIsTheWrapperAndTheKeyIsTheDefault) {
    connect("ConfigTable = nil");
    run(R"(function OnHandleSceneChange(x) note('scene', x) return x + 100 end
           Protocal.EngineEncodeMsgBegin(1000)
           Protocal.WriteBegin(10) Protocal.WriteChar(1) Protocal.Send(connection))");
    const std::string body = server.readFrame();
    EXPECT_EQ(body.substr(0, 4), "\x0a\x00\x00\x00"s);
    EXPECT_EQ(deciphered(body.substr(4), "0x4d9b7e"), "\x01");

    // Built without plain(), which would add a receive bias; with no settings both biases are
    // zero, as the bare 0a in the sent type word also shows.
    server.write(wrapped(0, 1, 4, 9, "") + frame(le32(5) + "\x02"));
    ASSERT_TRUE(updateUntil(4));
    EXPECT_THAT(takeLog(), ElementsAre("scene 1", "recv 9 true ", "scene 101", "recv 5 true 02 "));
}

TEST_F(Codec, CarriesFilesBothWays) {
    files.write("voice.amr", "VOICE");
    files.write("empty.amr", "");
    files.write("huge.amr", std::string(131'072, 'h'));
    connect(kServerSettings);
    // A refused WriteFile returns no value at all, which select('#') counts as 0. The missing and
    // the huge file add no bytes, while the empty one still adds a zero length.
    run(R"(
        Protocal.WriteBegin(3)
        assert(Protocal.WriteFile('voice.amr') == 'voice.amr')
        assert(select('#', Protocal.WriteFile('missing.amr')) == 0)
        assert(select('#', Protocal.WriteFile('empty.amr')) == 0)
        assert(select('#', Protocal.WriteFile('huge.amr')) == 0)
        Protocal.WriteFmt('FiFi', 'voice.amr', 77, 'empty.amr', 78)
        Protocal.Send(connection)
    )");
    // After the bytes of the single WriteFile calls, the format adds VOICE with its length, then
    // 77 (4d) and the zero length of the empty file. That field ends the format, so 78 is missing.
    EXPECT_EQ(server.readFrame(),
              "\x03\x01\x00\x00\x05\x00\x00\x00VOICE\x00\x00\x00\x00\x05\x00\x00\x00VOICE"
              "\x4d\x00\x00\x00\x00\x00\x00\x00"s);
    EXPECT_THAT(log.take(), HasSubstr("assertion failed:(iLen < sizeof(szBuf)) Write File To Msg Error, File Len "
                                      "Too Big"));

    // The second name is too long and returns nil, and the earlier 'clip' stays in force: message
    // 1 is saved as clip.amr.
    run(R"(
        assert(Protocal.SetNextFileName('clip') == 'clip')
        assert(Protocal.SetNextFileName(string.rep('a', 124)) == nil)
        OnMessage = function(type)
            if type == 1 then return Protocal.ReadFile() end
            if type == 2 then return tostring(Protocal.ReadFmt('F')) .. ' ' .. select('#', Protocal.ReadFmt('F')) end
            Protocal.SetNextFileName('nowhere/clip')
            return select('#', Protocal.ReadFile())
        end
    )");
    // The second message declares 131,072 bytes and carries fewer, so its field is refused. The
    // third is well formed, but its file would go into a directory that does not exist.
    server.write(plain(1, le32(3) + "abc") + plain(2, le32(131'072) + std::string(131'060, 'z')) +
                 plain(3, le32(2) + "de"));
    ASSERT_TRUE(updateUntil(3));
    // A refused F in ReadFmt yields one nil, whereas ReadFile returns no value; that is why the
    // counts are 1 and 0.
    EXPECT_THAT(takeLog(), ElementsAre("recv 1 true clip.amr", "recv 2 true nil 1", "recv 3 true 0"));
    EXPECT_EQ(files.read("clip.amr"), "abc") << "a refused field leaves the file as it was";
    EXPECT_THAT(log.take(), HasSubstr("Read FileLen From Msg Error, File Len Too Big"));
}

TEST_F(Codec, ALongFormatIsALuaErrorAndNotAStackOverflow) {
    connect(kServerSettings);
    // Each c returns a value even when the payload of one byte is used up, so the format's length
    // decides how much Lua stack is needed. 5,000 results fit; 100,000 must raise an error that
    // pcall can catch.
    run(R"(OnMessage = function()
               local ok, error = pcall(Protocal.ReadFmt, string.rep('c', 100000))
               return tostring(ok) .. ' ' .. select('#', Protocal.ReadFmt(string.rep('c', 5000)))
           end)");
    server.write(plain(1, "x"));
    ASSERT_TRUE(updateUntil(1));
    EXPECT_THAT(takeLog(), ElementsAre("recv 1 true false 5000"));
}

TEST_F(Codec, TheFacadeSendsRawFramesOnlyWithinTheString) {
    connect(kServerSettings);
    // net:Send adds the length word but no type word. The count has to lie within the string: -1
    // and 4 are refused for 'abc', and 3 sends 'a\0b' whole, past its zero byte. Listen fails
    // because the server already holds that port.
    run(R"(
        assert(net:Send(connection, 'abc', 2) == true)
        assert(net:Send(connection, 'abc', -1) == false)
        assert(net:Send(connection, 'abc', 4) == false)
        assert(net:Send(connection, 'a\0b', 3) == true)
        assert(net:GetPeerName(connection) == '127.0.0.1' and net:GetPeerName(connection + 100) == nil)
        assert(net:Listen()" +
        std::to_string(server.port()) + R"(, 4, '127.0.0.1') == -1)
        assert(not pcall(net.Send, net, connection, {}, 1))
    )");
    EXPECT_EQ(server.readFrame(), "ab");
    // The literal is split because a hex escape takes in every hex digit after it: "\x00b" would
    // be the single byte 0x0b.
    EXPECT_EQ(server.readFrame(),
              "a\x00"
              "b"s);

    // A close on the server's side reaches the scripts as a disconnect event during an update.
    server.closeConnection();
    ASSERT_TRUE(updateUntil(1));
    EXPECT_THAT(takeLog(), ElementsAre("disconnect true"));
    EXPECT_THAT(log.take(), HasSubstr("Recv ret  [0] Errno[")) << "the connection's error is reported";
}

TEST_F(Codec, DeleteMeFromACallbackEndsTheDeliveryAndALaterFacadeSendsAgain) {
    connect(kServerSettings);
    // Deleted inside a wrapped message, so that the analyzer still has the second scene call to make.
    run(R"(OnMessage = function(type) if type == 1 then net:DeleteMe() end return '' end
           function OnHandleSceneChange(x) note('scene', x) return x + 100 end)");
    // Both messages go out in one write, so the second may already be waiting when the handler of
    // the first deletes the facade.
    server.write(wrapped(900 + kRecvBias, 7, 4, 1, "") + plain(2, ""));
    ASSERT_TRUE(updateUntil(3));
    // The second message is not delivered: the deleted facade no longer updates, and its network is gone.
    EXPECT_NE(luaL_dostring(L, "net:Update()"), 0);
    // This chunk was not run through run(), so its error message has to be popped here.
    lua_pop(L, 1);
    EXPECT_THAT(takeLog(), ElementsAre("scene 7", "recv 1 true ", "scene 107"));

    run("Protocal.WriteBegin(5) Protocal.Send(connection)");  // through a network that is not started: nothing
    connect("");
    run("Protocal.WriteBegin(6) Protocal.WriteChar(1) Protocal.Send(connection)");
    // The first frame on the new connection is message 6, which shows that message 5 was dropped
    // and not kept for later.
    EXPECT_EQ(server.readFrame(), "\x06\x01\x00\x00\x01"s);
}

}  // namespace
}  // namespace quellix
