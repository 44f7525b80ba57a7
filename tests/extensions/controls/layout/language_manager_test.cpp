/*
 * Checks a table of keyed texts: loading through the file service, loading at once from disk,
 * writing back to XML, and what happens when loads overlap or the manager is freed in between.
 * put() stores a compressed file under the game root, a load asks the service for it, and the
 * texts turn up only once deliverUntil() or deliverCount() has let the answer through. The manager
 * is one shared instance, so the fixture frees it after each test.
 */
#include "extensions/controls/layout/language_manager.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "foundation/io/whole_file.h"
#include "support/deflated_text.h"
#include "support/log_capture.h"
#include "support/lua_fixture.h"
#include "support/service_fixture.h"

namespace quellix {
namespace {

using testing::HasSubstr;

/// Keys a, b and a again; a text and a key with "&amp;"; a child element, whose end loses the text after it.
constexpr const char* kWords = R"(<?xml version="1.0" encoding="UTF-8"?>
<root>
    <words key="a">x</words>
    <words key="b">y</words>
    <words key="a">z</words>
    <words key='k&amp;y'>T&amp;U &lt;3</words>
    <words key="child">before<b>in</b>after</words>
    <words>no key</words>
</root>)";

class Recorder final : public LanguageManagerDelegate {
public:
    void languageFileLoaded(bool succeeded) override { results.push_back(succeeded); }
    std::vector<bool> results;
};

class Languages : public ServiceTest {
protected:
    Languages() { service->AddDevelopFilePack("/lang", "develop"); }
    ~Languages() override { CCLanguageManager::Free(); }

    void put(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(gameRoot + "/lang");
        // ASSERT_TRUE needs a function returning void, and on failure it returns from put() but
        // not from the test that called it.
        ASSERT_TRUE(replaceFile(gameRoot + "/lang/" + name, asBytes(deflated(text))));
    }
    static std::string text(const char* key) {
        const char* found = CCLanguageManager::sharedInstance()->getStringByKey(key);
        return found ? found : "(none)";
    }
};

TEST_F(Languages, AFileLoadsThroughTheServiceAndTellsItsDelegate) {
    put("zh.xml", kWords);
    Recorder recorder;
    CCLanguageManager* table = CCLanguageManager::sharedInstance();
    EXPECT_FALSE(table->isLoaded());
    ASSERT_TRUE(table->loadLanguageFile("/lang/zh.xml", &recorder));
    EXPECT_TRUE(table->isLoaded()) << "from the request on";
    EXPECT_EQ(text("a"), "(none)");
    ASSERT_TRUE(deliverUntil([&] { return !recorder.results.empty(); }));
    EXPECT_EQ(recorder.results, std::vector<bool>{true});
    // A key repeated within one file has its texts joined in order, x and then z; between
    // overlapping files the later text replaces the earlier.
    EXPECT_EQ(text("a"), "xz");
    EXPECT_EQ(text("b"), "y");
    EXPECT_EQ(text("k&amp;y"), "T&U <3") << "keys keep their entity as written";
    EXPECT_EQ(text("child"), "beforein");
    EXPECT_EQ(text(""), "no key");

    LogCapture log;
    Recorder second;
    // The table is emptied at the call itself: nothing is delivered between here and the last
    // check.
    EXPECT_FALSE(table->loadLanguageFile(nullptr, &second));
    EXPECT_THAT(log.take(), HasSubstr("CANNOT load language file twice!"));
    EXPECT_EQ(text("a"), "(none)") << "a load clears the table";
}

TEST_F(Languages, WrittenFilesReadBack) {
    CCLanguageManager* table = CCLanguageManager::sharedInstance();
    table->updateStringForKey("k1", "one & <two>");
    table->updateStringForKey("k0", "zero");
    const std::string written = table->getFileContentString();
    // Ordered by key: k1 was set first, yet k0 is written first.
    EXPECT_EQ(written,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<root >\n"
              "    <words key=\"k0\" >zero</words>\n"
              "    <words key=\"k1\" >one &amp; &lt;two&gt;</words>\n</root>");

    // Stored plain and compressed, read back at once.
    const std::string plainFile = directory / "plain.xml";
    ASSERT_TRUE(replaceFile(plainFile, asBytes(written)));
    const std::string packedFile = directory / "packed.xml";
    ASSERT_TRUE(replaceFile(packedFile, asBytes(deflated(written))));
    for (const std::string& file : {plainFile, packedFile}) {
        // Starts from an empty table, so the texts below can come from the file alone.
        CCLanguageManager::Free();
        ASSERT_TRUE(CCLanguageManager::sharedInstance()->SyncLoadLanguageFile(file.c_str())) << file;
        EXPECT_EQ(text("k1"), "one & <two>") << file;
        EXPECT_EQ(CCLanguageManager::sharedInstance()->getFileContentString(), written) << file;
    }
    EXPECT_FALSE(CCLanguageManager::sharedInstance()->SyncLoadLanguageFile((directory / "none.xml").c_str()));
}

TEST_F(Languages, ADeliveryAfterFreeIsDropped) {
    put("zh.xml", kWords);
    Recorder recorder;
    CCLanguageManager::sharedInstance()->loadLanguageFile("/lang/zh.xml", &recorder);
    request("witness", "/lang/zh.xml");  // shares the pending load, so it is told at the same time
    CCLanguageManager::Free();
    CCLanguageManager* fresh = CCLanguageManager::sharedInstance();
    // Once the witness is told, the manager's own answer has had its turn too, so an empty
    // recorder means a dropped delivery and not a late one.
    ASSERT_TRUE(deliverCount(1));
    EXPECT_TRUE(recorder.results.empty());
    EXPECT_EQ(fresh->getStringByKey("a"), nullptr);
}

class LanguagesFromLua : public Languages {
protected:
    // A LuaTest held as a member beside the service fixture. TestBody is pure virtual in gtest and
    // needs a body before an object can be made; gtest runs SetUp and TearDown for the test
    // object, not for this one.
    struct Lua : LuaTest {
        void TestBody() override {}
        using LuaTest::L;
        using LuaTest::run;
    } lua;
};

TEST_F(LanguagesFromLua, OverlappingLoadsMergeAndTheLaterTextWins) {
    put("first.xml", R"(<root><words key="shared">old</words><words key="only">first</words></root>)");
    put("second.xml", R"(<root><words key="shared">new</words></root>)");
    lua.run(R"(
        calls = {}
        assert(CCLanguageManager:loadLanguageFile("/lang/first.xml", function(ok) calls[#calls + 1] = "one" end))
        assert(CCLanguageManager:isLoaded())
        assert(CCLanguageManager:loadLanguageFile("/lang/second.xml", function(ok)
            calls[#calls + 1] = ok and "two" or "two failed" end))
    )");
    ASSERT_TRUE(deliverUntil([&] {
        lua_getglobal(lua.L, "calls");
        const size_t count = lua_objlen(lua.L, -1);
        // The condition may be asked many times, so each call has to leave the Lua stack as it
        // found it.
        lua_pop(lua.L, 1);
        return count == 2;
    }));
    // The later callback replaces the earlier one and is called for both files. Both requests
    // emptied the table before either file came, so the first file's texts survive the second
    // load.
    lua.run(R"(assert(calls[1] == "two" and calls[2] == "two", table.concat(calls, ",")))");
    EXPECT_EQ(text("shared"), "new");
    EXPECT_EQ(text("only"), "first") << "both files merge";
}

}  // namespace
}  // namespace quellix
