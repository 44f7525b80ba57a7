/*
 * Feeds generated difference lists to parseDifferenceList and checks the status and entries it
 * returns. The sample writer turns a JSON description into the binary form, and fields such as
 * "cut", "entry_count" or "plain_size" make it inconsistent on purpose. A list is either read
 * whole or yields no entries at all.
 */
#include "resources/update/difference_list.h"

#include <gmock/gmock.h>

#include "shell/config/script_keys.h"
#include "support/sample_writer.h"

namespace quellix {
namespace {

using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;
using Status = DifferenceList::Status;

class DifferenceLists : public testing::Test {
protected:
    Bytes write(const std::string& description) { return sampleBytes("difference-list", description); }
};

auto entry(const char* path, uint32_t size, int32_t priority, const char* source) {
    return testing::AllOf(Field(&LoadingFileInfo::path, path), Field(&LoadingFileInfo::size, size),
                          Field(&LoadingFileInfo::priority, priority), Field(&LoadingFileInfo::source, source));
}

TEST_F(DifferenceLists, BothLayoutsReadEveryFieldOfEveryEntry) {
    const std::string entries =
        R"([{"path": "/ui/a.png", "size": 1234, "priority": 5, "source": "0123456789ABCDEF0123456789ABCDEF"},)"
        R"( {"path": "/map/b.map", "size": 4000000000, "priority": -1, "source": ""}])";
    const DifferenceList second =
        parseDifferenceList(write(R"({"layout": 2, "entries": )" + entries + "}"), 2, kDefaultPackKey);
    EXPECT_EQ(second.status, Status::Listed);
    EXPECT_THAT(second.entries, ElementsAre(entry("/ui/a.png", 1234, 5, "0123456789ABCDEF0123456789ABCDEF"),
                                            entry("/map/b.map", 4000000000u, -1, "")));

    // The first layout has no source texts and no magic to check.
    const DifferenceList first =
        parseDifferenceList(write(R"({"layout": 1, "magic": 7, "entries": )" + entries + "}"), 1, kDefaultPackKey);
    // The magic of 7 would be refused in the second layout. Here it is accepted, and the source
    // texts of the description come back empty.
    EXPECT_EQ(first.status, Status::Listed);
    EXPECT_THAT(first.entries, ElementsAre(entry("/ui/a.png", 1234, 5, ""), entry("/map/b.map", 4000000000u, -1, "")));
}

TEST_F(DifferenceLists, ABrokenOrForeignListNamesNothing) {
    const std::string one = R"("entries": [{"path": "/ui/a.png", "size": 3, "priority": 1, "source": "x"}])";
    struct Case {
        const char* what;
        std::string description;
        int layout;
        uint32_t key;
        Status status;
    };
    // Each row spoils one thing about an otherwise readable list: the header, a declared size or
    // count, the layout or the key. Only the magic has a status of its own; the rest give
    // Status::Broken.
    const Case cases[] = {
        {"another magic", "{\"magic\": 1094861658, " + one + "}", 2, kDefaultPackKey, Status::WrongMagic},
        {"a header cut short", R"({"entry_count": 0, "cut": 9})", 2, kDefaultPackKey, Status::Broken},
        {"a stored size past the end", "{\"cut\": 1, " + one + "}", 2, kDefaultPackKey, Status::Broken},
        {"a plain size no stream holds", "{\"plain_size\": 4000000000, " + one + "}", 2, kDefaultPackKey,
         Status::Broken},
        {"a plain size the stream lacks", "{\"plain_size\": 10, " + one + "}", 2, kDefaultPackKey, Status::Broken},
        {"more entries than the body", "{\"entry_count\": 2, " + one + "}", 2, kDefaultPackKey, Status::Broken},
        {"entries without the source", "{\"layout\": 1, " + one + "}", 2, kDefaultPackKey, Status::Broken},
        {"another key", "{" + one + "}", 2, kDefaultPackKey + 1, Status::Broken},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const DifferenceList list = parseDifferenceList(write(test.description), test.layout, test.key);
        EXPECT_EQ(list.status, test.status);
        // "/ui/a.png" could be read in some of these cases, for example when two entries are
        // declared and one is there. It must not be returned, or a caller could act on half a
        // list.
        EXPECT_THAT(list.entries, IsEmpty());
    }
}

// With a count of 0 the parser stops after the header, so a stored size far past the end does no
// harm. The header itself must still be complete: the case above that cuts it short is broken
// despite its count of 0.
TEST_F(DifferenceLists, AHeaderWithNoEntriesListsNothingWhateverFollows) {
    const DifferenceList list = parseDifferenceList(
        write(R"({"entry_count": 0, "stored_size": 99999, "entries": [{"path": "/a"}]})"), 2, kDefaultPackKey);
    EXPECT_EQ(list.status, Status::Listed);
    EXPECT_THAT(list.entries, IsEmpty());
}

}  // namespace
}  // namespace quellix
