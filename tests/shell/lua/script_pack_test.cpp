/*
 * Writes script packs into a temporary directory and checks how they are loaded, first through the
 * Lua engine's require and then through the pack analyser on its own. The engine tests put their
 * packs under the resource root before they call FirstLoader, since a pack written later is seen
 * after ReLoader. The two calls report differently: FirstLoader gives 0 for success and -1 for
 * failure, ReLoader gives 1. The analyser tests skip the engine and hand a pack's bytes to
 * ParsePackageFile, then look up entries by path and read their bodies.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "foundation/io/whole_file.h"
#include "shell/lua/encrypt_lua_loader.h"
#include "shell/lua/package_analyser.h"
#include "support/lua_fixture.h"
#include "support/sample_writer.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

using testing::HasSubstr;

// At namespace scope, so the lambda that returns it needs no capture. The constructor overwrites
// it with the directory of the running test.
std::string g_resourceRoot;

/// Packs written by the sample's writer under "scriptspak" of a resource root of the test's own.
class ScriptPackTest : public LuaTest {
protected:
    ScriptPackTest() {
        g_resourceRoot = root.path();
        myCCLuaEngine::setResourceRootSource([] { return g_resourceRoot; });
    }
    // The source is set on the engine class rather than on an object, so without this reset it
    // would outlast the fixture and keep naming this test's directory.
    ~ScriptPackTest() override { myCCLuaEngine::setResourceRootSource(nullptr); }

    /// `files` and any breakage, as the writer's JSON: "files": [...], "magic": ...
    std::string writePack(const std::string& name, const std::string& description) {
        const std::string file = root / ("scriptspak/" + name);
        runSampleWriter("script-pack", file, description);
        return file;
    }
    // Reads the length of package.loaders by way of the script global n, which it overwrites. The
    // pop leaves the Lua stack as it was, which the tests comparing top() with 0 rely on.
    int loaders() {
        run("n = #package.loaders");
        lua_getglobal(L, "n");
        const int count = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 1);
        return count;
    }

    // Built before the constructor's body runs, which already reads its path.
    TempDirectory root;
};

TEST_F(ScriptPackTest, RequireFindsModulesInEveryPackOfTheTree) {
    // Packed paths carry the scripts/ prefix and the extension, module names do not: 'a.b.c' is
    // found as scripts/a/b/c.lua.
    writePack("game.ulua", R"({"files": [
        {"path": "scripts/main.lua", "content": "return 'main'"},
        {"path": "scripts/a/b/c.lua", "content": "return 'a.b.c'"},
        {"path": "scripts/shadowed.lua", "content": "return 'packed'"}]})");
    // This pack lies one directory deeper, and its entry begins with a slash; require('odd') must
    // still find it and return 5, the length of 'abcde'.
    writePack("more/extra.ulua", R"({"files": [{"path": "/scripts/odd.lua", "content": "return #'abcde'"}]})");
    root.write("scripts/shadowed.lua", "return 'loose'");
    // Raises if it is ever run, so a loader that took in more than packs would fail the test.
    root.write("scriptspak/ignored.lua", "error('only packs are read')");

    EXPECT_EQ(engine->FirstLoader(root / "scripts"), 0);
    run(R"(
        assert(require('main') == 'main')
        assert(require('a.b.c') == 'a.b.c')
        assert(require('odd') == 5)
        assert(require('shadowed') == 'loose', 'loose files win over the packs'))");
    EXPECT_EQ(engine->mainModule(), "main");
    EXPECT_EQ(engine->reloadModule(), "reload");
    EXPECT_EQ(engine->toolModule(), "systool/systool");
}

TEST_F(ScriptPackTest, AModuleThatIsMissingOrDoesNotCompileRaises) {
    writePack("game.ulua", R"({"files": [{"path": "scripts/broken.lua", "content": "return +"}]})");
    // The start succeeds although broken.lua has a syntax error, because a packed script is
    // compiled when it is required.
    ASSERT_EQ(engine->FirstLoader(root / "scripts"), 0);
    EXPECT_THAT(errorOf("require 'no.such'"),
                HasSubstr("error loading module 'no.such' from file 'no.such':\n\tno.such"));
    EXPECT_THAT(errorOf("require 'broken'"), HasSubstr("error loading module 'broken' from file 'broken':\n\t"));
    // A failed require leaves nothing in package.loaded, so asking again runs the loaders again
    // and raises the same error, here checked for the parser's own words.
    EXPECT_THAT(errorOf("require 'broken'"), HasSubstr("unexpected symbol"));
    EXPECT_EQ(top(), 0);
}

TEST_F(ScriptPackTest, AReplacedPackIsSeenAfterTheReload) {
    writePack("game.ulua", R"({"files": [{"path": "scripts/version.lua", "content": "return 1"}]})");
    ASSERT_EQ(engine->FirstLoader(root / "scripts"), 0);
    // Counted after FirstLoader, so the loader which that call installs is already in the number.
    const int installed = loaders();
    run("assert(require('version') == 1)");

    writePack("game.ulua", R"({"files": [{"path": "scripts/version.lua", "content": "return 2"}]})");
    EXPECT_EQ(engine->ReLoader(root / "scripts"), 1);
    // require returns the cached value 1 as long as package.loaded holds the module. The entry has
    // to be cleared before the new pack can show.
    run("package.loaded.version = nil; assert(require('version') == 2)");
    EXPECT_EQ(loaders(), installed + 1);  // each reload appends one more loader over the same packs
}

TEST_F(ScriptPackTest, AnEmptyOrMissingPackDirectoryLoadsNothing) {
    // No pack was written, and that is not a failure: the result is 0, unlike the -1 for a pack
    // that cannot be parsed. The missing module shows up at the require.
    EXPECT_EQ(engine->FirstLoader(root / "scripts"), 0);
    EXPECT_THAT(errorOf("require 'main'"), HasSubstr("error loading module 'main'"));
    // Without a package.loaders table the call has nowhere to append and returns 0. The local
    // keeps the table so that it can be put back; the second call then returns 1 and its loader
    // brings the length to six.
    run(R"(
        local loaders = package.loaders
        package.loaders = nil
        assert(PutEncryptLuaLoader() == 0)
        package.loaders = loaders
        assert(PutEncryptLuaLoader() == 1 and #loaders == 6))");
}

TEST_F(ScriptPackTest, ThePackKeyIsASetting) {
    writePack("game.ulua", R"({"key": 1234, "files": [{"path": "scripts/keyed.lua", "content": "return 'keyed'"}]})");
    EXPECT_EQ(engine->FirstLoader(root / "scripts"), -1);  // under the default key the index does not inflate
    root.write("scriptspak/engineconfig.lua", "ConfigTable = {ScriptModule = {pack_key = 1234}}");
    root.write("platform/platform.lua", "PlatformTable = {common = {}}");
    root.write("scriptspak/device.lua", "DeviceInfo = {}");
    root.write("scriptspak/cn.lua", "AlertCnLanguage = {}");
    // Has to run before ReLoader: it reads the settings file, and with it the key 1234 that the
    // pack was written with. The three globals checked next show that the other files were run
    // too.
    engine->LoadConfigFile();
    run("assert(PlatformTable and DeviceInfo and AlertCnLanguage)");
    // A reload can recover from a failed FirstLoader once the setting is right.
    EXPECT_EQ(engine->ReLoader(root / "scripts"), 1);
    run("assert(require('keyed') == 'keyed')");
}

/// A pack whose header or index cannot be trusted rejects the whole start, and no pack loader is installed.
TEST_F(ScriptPackTest, APackThatCannotBeTrustedFailsTheStart) {
    // The valid file list shared by the cases. Each adds one false header field in front of it or
    // cuts the finished file, so the rejection can be traced to that one change.
    const char* const one = R"("files": [{"path": "scripts/one.lua", "content": "return 1"}])";
    struct Case {
        const char* what;
        std::string description;
        size_t cutTo;  // 0: whole
    } cases[] = {
        {"another magic", std::string("{\"magic\": 1, ") + one + "}", 0},
        {"another version", std::string("{\"version\": 2, ") + one + "}", 0},
        {"records past the index", std::string("{\"entry_count\": 2, ") + one + "}", 0},
        {"a plain index size no stream gives", std::string("{\"index_plain_size\": 4294967295, ") + one + "}", 0},
        {"a cut header", std::string("{") + one + "}", 12},
        {"a cut index", std::string("{") + one + "}", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(root / "scriptspak");
        const std::string file = writePack("game.ulua", c.description);
        // The cut comes after the writer is done and keeps the first 12 or 30 bytes of an
        // otherwise valid pack.
        if (c.cutTo) std::filesystem::resize_file(file, c.cutTo);
        const int before = loaders();
        // Drops the lines logged so far; those of the previous case hold the same messages and
        // would satisfy the checks below.
        log.take();
        EXPECT_EQ(engine->FirstLoader(root / "scripts"), -1);
        const std::string lines = log.take();
        // The message names the pack directory, not the file that failed.
        EXPECT_THAT(lines, HasSubstr("Parse Package Failed " + (root / "scriptspak") + "!"));
        EXPECT_THAT(lines, HasSubstr("CCLuaEngine::FirstLoader Lua Init Fail"));
        EXPECT_EQ(loaders(), before);
    }
}

TEST_F(ScriptPackTest, ThePathOfOneFileInTwoPacksFailsTheStart) {
    writePack("a.ulua", R"({"files": [{"path": "scripts/main.lua", "content": "return 'a'"}]})");
    writePack("b.ulua", R"({"files": [{"path": "scripts/main.lua", "content": "return 'b'"}]})");
    // Neither pack wins. A path may occur once among the packs, although a loose file may share
    // its name with a packed one.
    EXPECT_EQ(engine->FirstLoader(root / "scripts"), -1);
}

TEST_F(ScriptPackTest, ABodyCutOffTheDataAreaIsNotFound) {
    const std::string file = writePack("game.ulua", R"({"files": [
        {"path": "scripts/first.lua", "content": "return 'first'"},
        {"path": "scripts/last.lua", "content": "return 'the last file, whose end is cut off'"}]})");
    // The five bytes belong to the body of last.lua, while header and index stay whole. So the
    // start succeeds, first.lua can be read, and the damage appears when last is required.
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 5);
    ASSERT_EQ(engine->FirstLoader(root / "scripts"), 0);
    run("assert(require('first') == 'first')");
    EXPECT_THAT(errorOf("require 'last'"), HasSubstr("error loading module 'last'"));
}

TEST_F(ScriptPackTest, AWholePackDirectoryRunsFilesFirstThenSubdirectories) {
    // Listed out of order on purpose: a and b must run before the subdirectory's c, whatever their
    // order in the pack. The text file is no valid Lua and would fail the directory if it were
    // run.
    writePack("game.ulua", R"json({"files": [
        {"path": "scripts/boot/z/c.lua", "content": "ran = ran .. 'c'"},
        {"path": "scripts/boot/b.lua", "content": "ran = ran .. 'b'"},
        {"path": "scripts/boot/a.lua", "content": "ran = ran .. 'a'"},
        {"path": "scripts/boot/notes.txt", "content": "not run"},
        {"path": "scripts/bad/a.lua", "content": "ran = ran .. 'x'; error('stop')"},
        {"path": "scripts/bad/b.lua", "content": "ran = ran .. 'never'"}]})json");
    myEncryptLuaLoader loader;
    ASSERT_EQ(loader.Init(engine, L, ""), 1);
    run("ran = ''");
    EXPECT_EQ(loader.LoadEncryptScriptDir("scripts/boot"), 1);
    // Gives 0 because a.lua raises after it has added its x; b.lua is then not run. With 'abc'
    // from the first directory, ran ends as 'abcx'.
    EXPECT_EQ(loader.LoadEncryptScriptDir("scripts/bad"), 0);
    EXPECT_EQ(loader.LoadEncryptScriptDir("scripts/none"), 0);
    run("assert(ran == 'abcx', ran)");
    EXPECT_EQ(top(), 0);
}

/// The analyser alone, over packs that the writer made.
class PackageAnalyserTest : public testing::Test {
protected:
    // Overwrites the same file at each call, but the returned bytes stand on their own, so a test
    // can hold several packs at once.
    Bytes pack(const std::string& description) {
        const std::string file = directory / "pack.ulua";
        runSampleWriter("script-pack", file, description);
        return readFile(file).value();
    }

    TempDirectory directory;
    myPackageAnalyser packs;
};

TEST_F(PackageAnalyserTest, ReadsBySizeQueryAndFindsNormalisedPaths) {
    const std::string text(1001, 'x');  // no whole number of words: the cipher leaves its tail plain
    const Bytes bytes = pack(R"({"files": [{"path": "dir/sub/file.txt", "content": ")" + text + R"("}]})");
    ASSERT_TRUE(packs.ParsePackageFile(bytes.data(), bytes.size()));

    // Four spellings of one entry: a leading slash, a leading parent step and a trailing slash
    // make no difference to the lookup.
    for (const char* path : {"dir/sub/file.txt", "/dir/sub/file.txt", "../dir/sub/file.txt", "dir/sub/file.txt/"}) {
        SCOPED_TRACE(path);
        // size goes in as the buffer's capacity and comes out as the size needed. A null buffer
        // therefore works as a query: the result is 0 and size becomes 1001.
        uint32_t size = 0;
        EXPECT_EQ(packs.GetFileBuff(path, nullptr, &size), 0);
        EXPECT_EQ(size, text.size());
        std::string small(10, '\0');
        size = 10;
        EXPECT_EQ(packs.GetFileBuff(path, small.data(), &size), 0);
        EXPECT_EQ(size, text.size());
        // size still holds 1001 from the refused ten-byte read, which is just the capacity of this
        // buffer.
        std::string read(text.size(), '\0');
        EXPECT_EQ(packs.GetFileBuff(path, read.data(), &size), 1);
        EXPECT_EQ(read, text);
    }
    DirNode sub;
    EXPECT_EQ(packs.GetDirNode("dir/sub/", sub), 1);
    EXPECT_EQ(sub.files.count("file.txt"), 1u);
    // The empty path names the root of the tree.
    DirNode rootNode;
    EXPECT_EQ(packs.GetDirNode("", rootNode), 1);
    EXPECT_EQ(rootNode.subdirectories.count("dir"), 1u);
    FileNode none;
    // A directory is not found as a file, and a missing directory on the way gives 0 as well.
    EXPECT_EQ(packs.GetFileNode("dir/sub", none), 0);
    EXPECT_EQ(packs.GetFileNode("dir/other/file.txt", none), 0);
}

TEST_F(PackageAnalyserTest, ABodyOutsideItsDataAreaOrWithAFalsePlainSizeIsNotFound) {
    const Bytes bytes = pack(R"({"files": [
        {"path": "past.lua", "content": "return 1", "offset": 4000000000},
        {"path": "long.lua", "content": "return 2", "stored_size": 100000},
        {"path": "huge.lua", "content": "return 3", "plain_size": 4294967295},
        {"path": "fine.lua", "content": "return 4"}]})");
    // Parsing accepts the three entries with a false offset, stored size or plain size; they are
    // refused when their bodies are read, so fine.lua stays readable.
    ASSERT_TRUE(packs.ParsePackageFile(bytes.data(), bytes.size()));
    std::string buffer(64, '\0');
    for (const char* path : {"past.lua", "long.lua"}) {
        uint32_t size = static_cast<uint32_t>(buffer.size());
        EXPECT_EQ(packs.GetFileBuff(path, buffer.data(), &size), 0) << path;
    }
    FileNode huge;
    ASSERT_EQ(packs.GetFileNode("huge.lua", huge), 1);
    std::string one(1, '\0');
    uint32_t asked = UINT32_MAX;  // claims a buffer of the plain size; the stored body cannot fill it
    EXPECT_EQ(packs.GetFileBuffByNode(huge, one.data(), &asked), 0);
    uint32_t size = static_cast<uint32_t>(buffer.size());
    EXPECT_EQ(packs.GetFileBuff("fine.lua", buffer.data(), &size), 1);
}

TEST_F(PackageAnalyserTest, ARejectedPackLeavesNoEntryThatReadsAnotherPacksData) {
    const Bytes first = pack(R"({"files": [{"path": "taken.lua", "content": "return 'first'"}]})");
    const Bytes rejected = pack(R"({"files": [
        {"path": "orphan.lua", "content": "return 'orphan'"},
        {"path": "taken.lua", "content": "return 'again'"}]})");
    const Bytes later = pack(R"({"files": [{"path": "later.lua", "content": "return 'a body of the later pack'"}]})");
    ASSERT_TRUE(packs.ParsePackageFile(first.data(), first.size()));
    // orphan.lua is merged first, then taken.lua collides with the first pack's entry and the
    // parse fails.
    EXPECT_FALSE(packs.ParsePackageFile(rejected.data(), rejected.size()));
    ASSERT_TRUE(packs.ParsePackageFile(later.data(), later.size()));

    FileNode orphan;
    ASSERT_EQ(packs.GetFileNode("orphan.lua", orphan), 1);  // merged before the failure, and kept
    std::string buffer(orphan.plainSize, '\0');
    uint32_t size = orphan.plainSize;
    // The orphan must not be resolved against the pack parsed after the rejected one, or it would
    // return bytes of later.lua.
    EXPECT_EQ(packs.GetFileBuffByNode(orphan, buffer.data(), &size), 0);
    buffer.assign(64, '\0');
    size = 64;
    EXPECT_EQ(packs.GetFileBuff("later.lua", buffer.data(), &size), 1);
}

}  // namespace
}  // namespace quellix
