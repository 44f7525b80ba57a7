#include "resources/packs/path_tool.h"

#include <gmock/gmock.h>

#include "resources/packs/crypto_tool.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

TEST(PathTool, NormalisingSlashesBlanksAndCaseAlone) {
    const std::pair<const char*, const char*> cases[] = {
        {"  assets\\a.png", "/assets/a.png"}, {"/a//b/", "/a/b/"}, {"assets\\ui//a.png", "/assets/ui/a.png"},
        {"\\\\A/./../b", "/A/./../b"},        {"", "/"},
    };
    for (const auto& [path, normalised] : cases) EXPECT_EQ(myPathTool::NormalizePath(path), normalised) << path;
}

TEST(PathTool, CombiningResolvesDotsButNeverClimbsAboveTheBase) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/data/files/", "/res/../assets/a.png", "/data/files/assets/a.png"},
        {"data", "./a/b", "data/a/b"},
        {"/data", "../../../etc/passwd", "/etc/passwd"},
        {"/data", "..", "/"},
        {"/", "a\\b", "/a/b"},
        {"rel", "../../x", "x"},
    };
    for (const auto& [base, path, combined] : cases) {
        EXPECT_EQ(myPathTool::CombinePath(base, path), combined) << base << " + " << path;
    }
}

TEST(PathTool, PathPartsAndDirectories) {
    EXPECT_THAT(myPathTool::BreakPaths("//a\\b//c/"), testing::ElementsAre("a", "b", "c"));
    EXPECT_EQ(myPathTool::GetParentPath("/ui\\sub/a.png"), "/ui/sub");
    EXPECT_EQ(myPathTool::GetDirectory("/ui/a.png"), "/ui/");
    EXPECT_EQ(myPathTool::NormalieWorkPath("C:\\game\\"), "C:/game");
    EXPECT_EQ(myPathTool::TrimSlash("/a/b"), "a/b");
    EXPECT_EQ(myPathTool::GetFileExtName("/a.b/c.layout"), "layout");
    EXPECT_EQ(myPathTool::GetFileExtName("/a/b"), "");
}

TEST(PathTool, HashesAreCaseSensitiveAndTheParentIsTheDirectorysPath) {
    EXPECT_EQ(myPathTool::GetPathHashInfo(""), (PathHashInfo{0x7FED7FED, 0x7FED7FED, 0x7FED7FED}));
    const PathHashInfo lower = myPathTool::GetPathHashInfo("/a"), upper = myPathTool::GetPathHashInfo("/A");
    EXPECT_NE(lower.hash0, upper.hash0);
    EXPECT_NE(lower.hash1, upper.hash1);
    EXPECT_NE(lower.hash2, upper.hash2);

    const RealPathInfo info = GetRealPathInfo("ui\\a.png");
    EXPECT_EQ(info.pathText(), "/ui/a.png");
    EXPECT_EQ(info.parentHash, myPathTool::GetPathHashInfo("/ui"));
    EXPECT_EQ(info.version, 0);
    EXPECT_EQ(info.md5Flag, 0);
}

TEST(PathTool, APathTooLongForTheRecordIsLeftOutNotCut) {
    const std::string fits = "/" + std::string(RealPathInfo::kMaxPathLength - 1, 'a');
    EXPECT_EQ(GetRealPathInfo(fits).pathText(), fits);

    const std::string tooLong = fits + "b";
    const RealPathInfo info = GetRealPathInfo(tooLong);
    EXPECT_EQ(info.pathText(), "");
    EXPECT_EQ(info.pathHash, myPathTool::GetPathHashInfo(tooLong));
}

TEST(PathTool, SavingReplacesTheWholeFileAndMakesItsDirectories) {
    TempDirectory directory;
    const std::string file = directory / "a/b/c.ulua";
    const std::string text = "new contents";
    ASSERT_TRUE(myPathTool::SaveDataToFile(file, reinterpret_cast<const unsigned char*>(text.data()), text.size()));
    EXPECT_EQ(directory.read("a/b/c.ulua"), text);
    ASSERT_TRUE(myPathTool::SaveDataToFile(file, nullptr, 0));
    EXPECT_EQ(directory.read("a/b/c.ulua"), "");

    unsigned size = 1;
    EXPECT_TRUE(myPathTool::GetFileSize(file, size));
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(myPathTool::DeleteFile(file));
    EXPECT_FALSE(myPathTool::GetFileSize(file, size));
    EXPECT_FALSE(myPathTool::IsFileExsit(file));
}

TEST(CryptoTool, HashIgnoresCaseAndTheCipherKeepsATrailingPartPlain) {
    EXPECT_EQ(myCryptoTool::HashString(1, "Ui/A.png"), myCryptoTool::HashString(1, "UI/A.PNG"));
    EXPECT_EQ(myCryptoTool::HashString(1, "UI/A.PNG"), myPathTool::HashString(1, "UI/A.PNG"));
    EXPECT_EQ(myCryptoTool::HashString(0, ""), 0x7FED7FEDu);

    std::string block = "twelve bytes+ab";
    myCryptoTool::EncryptDataAsWow(block.data(), block.size(), 0x1234);
    EXPECT_NE(block.substr(0, 12), "twelve bytes");
    EXPECT_EQ(block.substr(12), "+ab");
    myCryptoTool::DecryptDataAsWow(block.data(), block.size(), 0x1234);
    EXPECT_EQ(block, "twelve bytes+ab");
}

}  // namespace
}  // namespace quellix
