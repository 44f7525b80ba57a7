/*
 * Exercises the key-value store behind myCCUserDefault through its getters and through the XML
 * file it leaves on disk. Each test begins with the file removed and ends by purging the shared
 * store, so the next store is built from whatever the disk then holds. A purge followed by a new
 * store plays the part of a restart and shows what was really saved. The store, its file path and
 * the writable path belong to the process.
 */
#include "quellix/platform/user_default.h"

#include <gmock/gmock.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <utility>

#include "quellix/platform/file_utils.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr const char* kEmptyFile = "<?xml version=\"1.0\"?>\n<userDefaultRoot/>\n";

/// The store's file path is fixed for the process once computed, so the tests share one directory and each starts
/// without a file.
class UserDefault : public testing::Test {
protected:
    static void SetUpTestSuite() { s_directory = new TempDirectory; }
    static void TearDownTestSuite() { delete std::exchange(s_directory, nullptr); }
    UserDefault() {
        // The store's path ignores this once computed, but one test leaves the writable path on a
        // directory that is gone.
        CCFileUtils::sharedFileUtils()->setWritablePath(m_directory.path());
        std::filesystem::remove(m_directory / "UserDefault.xml");
    }
    // A store left alive would carry its values into the next test. The purge can also write the
    // file, so the removal in the next constructor has to come after it.
    ~UserDefault() override { myCCUserDefault::purgeSharedUserDefault(); }

    static myCCUserDefault& store() { return *myCCUserDefault::sharedUserDefault(); }
    /// What a later run of the game finds.
    static myCCUserDefault& restarted() {
        myCCUserDefault::purgeSharedUserDefault();
        return store();
    }
    std::string file() const { return m_directory.read("UserDefault.xml").value_or("(missing)"); }

    static inline TempDirectory* s_directory = nullptr;
    const TempDirectory& m_directory = *s_directory;
};

TEST_F(UserDefault, AFirstStartCreatesTheFileWithAnEmptyRoot) {
    EXPECT_EQ(store().getIntegerForKey("level", 3), 3);
    EXPECT_EQ(myCCUserDefault::getXMLFilePath(), m_directory / "UserDefault.xml");
    EXPECT_EQ(file(), kEmptyFile);
}

TEST_F(UserDefault, TheGetterDecidesHowTheTextIsRead) {
    myCCUserDefault& settings = store();
    settings.setBoolForKey("sound", true);
    settings.setIntegerForKey("level", 7);
    settings.setFloatForKey("volume", 0.5f);
    settings.setDoubleForKey("ratio", -2.25);
    settings.setStringForKey("name", "  42 knights");

    // The default stands in for a missing key, not for unsuitable text: sound exists, so the
    // answer is 0 instead of 9, and level holds 7, which does not read as true.
    EXPECT_EQ(settings.getIntegerForKey("sound", 9), 0);
    EXPECT_FALSE(settings.getBoolForKey("level", true));
    EXPECT_EQ(settings.getStringForKey("volume"), "0.500000");
    EXPECT_EQ(settings.getFloatForKey("volume"), 0.5f);
    EXPECT_EQ(settings.getDoubleForKey("ratio"), -2.25);
    EXPECT_EQ(settings.getIntegerForKey("name"), 42);
    EXPECT_EQ(settings.getDoubleForKey("sound", 4), 0);
    EXPECT_TRUE(settings.getBoolForKey("sound"));
    EXPECT_EQ(settings.getStringForKey(nullptr, "none"), "none");
    settings.setStringForKey(nullptr, "ignored");
}

TEST_F(UserDefault, ANumberPastItsTypeOrNotFiniteReadsAsNone) {
    struct Row {
        const char* text;
        double asDouble;
        float asFloat;
        int32_t asInteger;
    };
    // The key exists each time, so the default 7 is not used. 1e39 fits a double but exceeds the
    // float maximum of about 3.4e38, hence 0 as a float; as an integer, reading stops at the e and
    // gives 1. 3000000000 is above 2147483647, so the integer is 0.
    for (const Row& row : {Row{"nan", 0, 0, 0}, Row{"-inf", 0, 0, 0}, Row{"1e39", 1e39, 0, 1}, Row{"1e309", 0, 0, 1},
                           Row{"0x10", 0, 0, 0}, Row{"3000000000", 3e9, 3e9f, 0}, Row{"2.5e3 m", 2500, 2500, 2}}) {
        SCOPED_TRACE(row.text);
        store().setStringForKey("value", row.text);
        EXPECT_EQ(store().getDoubleForKey("value", 7), row.asDouble);
        EXPECT_EQ(store().getFloatForKey("value", 7), row.asFloat);
        EXPECT_EQ(store().getIntegerForKey("value", 7), row.asInteger);
    }
}

TEST_F(UserDefault, KeysKeepTheOrderInWhichTheyWereFirstSet) {
    store().setStringForKey("first", "1");
    store().setStringForKey("second", "2");
    // Setting a key again replaces its text in place, so first stays ahead of second.
    store().setStringForKey("first", "one");
    store().flush();

    EXPECT_THAT(file(), HasSubstr("\n<userDefaultRoot><first>one</first><second>2</second></userDefaultRoot>\n"));
}

TEST_F(UserDefault, ValuesAreLiteralTextAndSurviveARestart) {
    // The entities must come back as typed, not decoded. An XML parser turns a raw \r\n into \n,
    // so the carriage return survives only if it is written as a character reference.
    const std::string value = "a &amp; <b> \"c\" &#38; \t\r\n";
    store().setStringForKey("created", value);
    store().setStringForKey("replaced", "old");
    store().setStringForKey("replaced", value);
    EXPECT_EQ(store().getStringForKey("replaced"), value);

    myCCUserDefault& later = restarted();
    EXPECT_EQ(later.getStringForKey("created"), value);
    EXPECT_EQ(later.getStringForKey("replaced"), value);
}

TEST_F(UserDefault, ThePathStaysWhereItWasFirstComputedAPurgeIncluded) {
    store().setStringForKey("where", "first");
    const std::string path = myCCUserDefault::getXMLFilePath();
    myCCUserDefault::purgeSharedUserDefault();
    EXPECT_EQ(myCCUserDefault::getXMLFilePath(), path);
    TempDirectory other;
    CCFileUtils::sharedFileUtils()->setWritablePath(other.path());
    EXPECT_EQ(store().getStringForKey("where", "new"), "first");
    store().setStringForKey("where", "second");
    myCCUserDefault::purgeSharedUserDefault();

    EXPECT_EQ(myCCUserDefault::getXMLFilePath(), path);
    EXPECT_EQ(other.read("UserDefault.xml"), std::nullopt);
    EXPECT_THAT(file(), HasSubstr("<where>second</where>"));
}

TEST_F(UserDefault, WhatTheFileCannotHoldAnswersThisRunAndStaysOutOfTheFile) {
    store().setStringForKey("kept", "yes");
    store().setStringForKey("with space", "a");
    store().setStringForKey("1digit", "b");
    // XML 1.0 has no way to hold the control character 7, so the file keeps the earlier yes while
    // this run answers with the new value.
    store().setStringForKey("kept", std::string("bell\x07", 5));
    store().setStringForKey("zero", std::string("a\0b", 3));
    // C3 opens a two-byte UTF-8 sequence, but 28 is no continuation byte.
    store().setStringForKey("bad_utf8", "\xC3\x28");
    EXPECT_EQ(store().getStringForKey("with space"), "a");
    EXPECT_EQ(store().getStringForKey("kept"), std::string("bell\x07", 5));
    EXPECT_EQ(store().getStringForKey("zero"), std::string("a\0b", 3));

    myCCUserDefault& later = restarted();
    EXPECT_EQ(later.getStringForKey("kept"), "yes");
    EXPECT_EQ(later.getStringForKey("with space", "gone"), "gone");
    EXPECT_EQ(later.getStringForKey("1digit", "gone"), "gone");
    EXPECT_EQ(later.getStringForKey("bad_utf8", "gone"), "gone");
}

TEST_F(UserDefault, ABrokenFileIsReplacedSoThatLaterSettingsAreKept) {
    for (const char* broken : {"", "not xml at all", "<?xml version=\"1.0\"?>\n", "\xFF\xFE<a"}) {
        SCOPED_TRACE(broken);
        m_directory.write("UserDefault.xml", broken);
        myCCUserDefault::purgeSharedUserDefault();
        store().setIntegerForKey("level", 5);
        EXPECT_EQ(restarted().getIntegerForKey("level"), 5);
        std::filesystem::remove(m_directory / "UserDefault.xml");
    }
}

TEST_F(UserDefault, AFlushAfterTheFileWasDeletedWritesTheWholeDocument) {
    store().setIntegerForKey("a", 1);
    store().setIntegerForKey("b", 2);
    store().flush();
    std::filesystem::remove(m_directory / "UserDefault.xml");

    // Nothing changed since the last flush, yet the missing file makes it write again.
    store().flush();
    EXPECT_THAT(file(), HasSubstr("<a>1</a><b>2</b>"));
}

TEST_F(UserDefault, AFailedSaveLeavesTheOldFile) {
    store().setStringForKey("a", "1");
    store().flush();
    const std::string before = file();

    // A file size limit fails the write even for root, which ignores permissions.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // The soft limit equals the present file size, so a document grown by 4096 characters cannot
    // be written in full. Keeping the hard limit lets the old soft limit be restored.
    const rlimit small{before.size(), limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    store().setStringForKey("b", std::string(4096, 'x'));
    store().flush();
    // The limit covers the whole process, so it is lifted before anything else is written.
    setrlimit(RLIMIT_FSIZE, &limit);

    EXPECT_EQ(file(), before);
    EXPECT_THAT(file(), Not(HasSubstr("<b>")));
}

TEST_F(UserDefault, NoStoreWhereNoFileCanBeMade) {
    store();
    // Without the purge the living store would be returned and no file would have to be made.
    myCCUserDefault::purgeSharedUserDefault();
    // A plain file where the directory was.
    std::filesystem::remove_all(m_directory.path());
    std::ofstream(m_directory.path()) << "a file, not a directory";
    EXPECT_EQ(myCCUserDefault::sharedUserDefault(), nullptr);
    // The suite shares this directory, so later tests need it back.
    std::filesystem::remove(m_directory.path());
    std::filesystem::create_directory(m_directory.path());
}

}  // namespace
}  // namespace quellix
