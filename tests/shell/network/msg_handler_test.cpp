#include "shell/network/msg_handler.h"

#include <string>

#include "codec_fixture.h"

namespace quellix {
namespace {

using namespace std::string_literals;

class DescribedMessages : public CodecTest {
protected:
    DescribedMessages() {
        lua_newtable(L);
        luaL_register(L, nullptr, UserMsgAdapter::LuaFunctions());
        lua_setglobal(L, UserMsgAdapter::REGISTER_TO_LUA_NAME);
        UserMsgAdapter::Init();
        run(R"(
            M = UserMsgAdapter
            Vec = { New = function() return setmetatable({}, { __index = Vec }) end,
                    Decode = function(self, handler) self.x, self.y = handler.ReadFMT('hh') end }
            -- A userdata object, as a bound class gives: its fields live behind its metatable.
            Boxed = { New = function()
                local box, fields = newproxy(true), {}
                getmetatable(box).__index = function(_, key)
                    if key == 'Decode' then return function(self, handler) fields.n = handler.ReadFMT('h') end end
                    return fields[key]
                end
                return box
            end }
            Broken = { New = function() return {} end }
            Raising = { New = function() return { Decode = function() error('cut short') end } end }
            -- A table as one line: its keys in order, lists by position.
            function show(value)
                if type(value) == 'userdata' then return 'userdata' end
                if type(value) ~= 'table' then return tostring(value) end
                local keys, words = {}, {}
                for key in pairs(value) do keys[#keys + 1] = key end
                table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
                for _, key in ipairs(keys) do words[#words + 1] = tostring(key) .. '=' .. show(value[key]) end
                return '{' .. table.concat(words, ' ') .. '}'
            end
        )");
    }

    /// The value of the Lua expression as text.
    std::string evaluate(const std::string& expression) {
        run("result = " + expression);
        lua_getglobal(L, "result");
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "<no text>";
        lua_pop(L, 1);
        return text;
    }

    void receive(const std::string& message) {
        UserMsgAdapter::SetRecvMsg(message.data(), static_cast<int>(message.size()));
    }
};

TEST_F(DescribedMessages, ReadsAMessageByItsDescription) {
    run(R"(assert(M.RegisterProtocalMsg(5, {
        'my_level__i', 'items__T__item_id@I##count@h', 'name__s6', 'vec__D|Vec|', 'box__D|Boxed|',
        'lacks_format', 'group__T', 'half__T__x@I##y', '__i', 'empty_sub__T__@I',
    })))");
    const std::string payload = "\x03\x00\x00\x00"s + "\x02\x00\x00\x00"s + "\x0a\x00\x00\x00\xff\xff"s +
                                "\x0b\x00\x00\x00\x02\x00"s + "hero\x00\x00"s + "\x04\x00\x05\x00"s + "\x06\x00"s;
    receive(le32(0x51234) + payload);
    run("read = { M.ReadProtocalMsg(5) }");
    EXPECT_EQ(evaluate("show(read) .. ' ' .. M.ReadHeader() .. ' ' .. read[1].box.n"),
              "{1={box=userdata items={1={count=-1 item_id=10} 2={count=2 item_id=11}} my_level=3 name=hero "
              "vec={x=4 y=5}} 2=true} 4660 6");

    // A registration replaces the id's fields; a read that passes the end gives 0 and false.
    receive(le32(1) + payload);
    EXPECT_EQ(evaluate("show({ M.ReadFMT('iIIhIhs4') }) .. ' ' .. show({ M.ReadFMT('ss2') })"),
              "{1=3 2=2 3=10 4=-1 5=11 6=2 7=hero} {}");
    run("assert(M.RegisterProtocalMsg(5, { 'rest__s99' }))");
    EXPECT_EQ(evaluate("show({ M.ReadProtocalMsg(5) }) .. ' ' .. M.ReadGGHeader()"), "{1={rest=} 2=false} 262144");
}

TEST_F(DescribedMessages, ReportsWhatCannotBeRead) {
    run("assert(M.RegisterProtocalMsg(6, { 'a__i', 'b__D|Broken|', 'c__i' }))"
        "assert(M.RegisterProtocalMsg(7, { 'a__D|Missing|' }))"
        "assert(M.RegisterProtocalMsg(8, { 'n__T__v@i', 'after__i' }))"
        "assert(M.RegisterProtocalMsg(9, { 'o__D|Raising|', 'p__i' }))");
    const struct {
        std::string message;
        const char* id;
        const char* read;
    } cases[] = {
        {le32(0) + le32(1) + le32(2), "99", "{1={} 2=false}"},                    // no description
        {le32(0) + le32(1) + le32(2), "6", "{1={a=1} 2=false}"},                  // an object without Decode
        {le32(0) + le32(1), "7", "{1={} 2=false}"},                               // no such class
        {le32(0) + le32(1), "9", "{1={} 2=false}"},                               // a Decode that raises
        {le32(0) + le32(3) + le32(1), "8", "{1={n={1={v=1} 2={v=0}}} 2=false}"},  // fewer items than counted
        {le32(0) + le32(0x10001) + le32(4) + le32(5), "8", "{1={after=5 n={1={v=4}}} 2=true}"},  // a 16-bit count
        {"\x01\x02\x03"s, "8", "{1={} 2=false}"},                       // shorter than a header word
        {le32(0) + std::string(131'069, '\0'), "8", "{1={} 2=false}"},  // longer than a message
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        receive(c.message);
        EXPECT_EQ(evaluate("show({ M.ReadProtocalMsg("s + c.id + ") })"), c.read);
    }
    EXPECT_THAT(log.take(), testing::HasSubstr("MsgHandler: Raising.Decode failed:"));
    receive("\x07\x00\x00\x00"s);
    EXPECT_EQ(evaluate("M.ReadHeader() .. ' ' .. M.ReadGGHeader() .. ' ' .. show({ M.ReadProtocalMsg(8) })"),
              "7 0 {1={} 2=false}");
}

TEST_F(DescribedMessages, WritesAMessageThatGoesOutThroughTheFacade) {
    connect("");
    receive(le32(0) + "\x01\x00\x00\x00rest"s);
    run(R"(
        local written = {
            M.WriteHeader(0x12345), M.WriteChar(-5), M.WriteUChar(200), M.WriteShort(-2), M.WriteUShort(-2),
            M.WriteInt(-1), M.WriteUInt(1e12), M.WriteFloat(1.5), M.WriteLong(-1), M.WriteULong(2 ^ 40),
            M.WriteStr('abcdef', 4), M.WriteStr('ab', 3),
            M.WriteFMT('cChHiIlLfs2', -1, 2, -3, 4, -5, 6, -7, 8, 0.5, 'xyz'),
            M.WriteFMT('ii', 9),
        }
        M.ReadGGHeader()
        assert(M.CopyRestMsgToSend())
        assert(not M.WriteChar('x') and not M.WriteStr(5, 2) and not M.WriteHeader('x'))
        assert(show(written) == '{1=true 10=true 11=true 12=true 13=true 14=false 2=true 3=true 4=true 5=true ' ..
                                '6=true 7=true 8=true 9=true}', show(written))
    )");
    const uint32_t connection = static_cast<uint32_t>(std::stoul(evaluate("connection")));
    ASSERT_TRUE(UserMsgAdapter::Send(connection + 0x10000)) << "the id is cut to 16 bits";
    EXPECT_EQ(server.readFrame(),
              "\x45\x23\x00\x00"s                                                  // the header as a u32
              "\x00\xc8\xfe\xff\x00\x00\xff\xff\xff\xff\xff\xff\xff\xff"s          // c C h H i I
              "\x00\x00\xc0\x3f\x00\x00\x00\x00\x00\x00\x00\x00"s                  // f, l held at 0
              "\x00\x00\x00\x00\x00\x01\x00\x00"s                                  // L
              "abcdab\x00"s                                                        // the texts
              "\x00\x02\xfd\xff\x04\x00\xfb\xff\xff\xff\x06\x00\x00\x00"s          // c C h H i I
              "\x00\x00\x00\x00\x00\x00\x00\x00\x08\x00\x00\x00\x00\x00\x00\x00"s  // l L
              "\x00\x00\x00\x3fxy"s                                                // f s2
              "\x09\x00\x00\x00"s                                                  // the first i
              "rest"s);

    // The payload holds 131,068 bytes, so that the whole message fits a received one.
    run(R"(M.WriteBegin()
           for i = 1, 32767 do assert(M.WriteInt(i)) end
           assert(not M.WriteChar(1) and not M.WriteFMT('c', 1) and not M.CopyRestMsgToSend()))");
    ASSERT_TRUE(UserMsgAdapter::Send(connection));
    const std::string body = server.readFrame();
    ASSERT_EQ(body.size(), 131'072u);
    EXPECT_EQ(body.substr(body.size() - 4), "\xff\x7f\x00\x00"s);
}

}  // namespace
}  // namespace quellix
