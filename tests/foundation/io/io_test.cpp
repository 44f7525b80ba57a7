/*
 * Exercises the byte streams in memory and on disk, the path and file helpers, whole-file
 * replacement and directory listing. Both kinds of stream share one string format, a four-byte
 * count followed by the bytes, and return the number of bytes really moved, so short reads and
 * refused writes show up as smaller numbers. The disk cases work inside a temporary directory of
 * their own and compare what the helpers report with what the directory then holds. Failure cases
 * also check that the target, the position or the output arguments stay as they were.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "foundation/io/file_stream.h"
#include "foundation/io/file_system.h"
#include "foundation/io/memory_stream.h"
#include "foundation/io/whole_file.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

using testing::UnorderedElementsAre;

Bytes bytesOf(std::initializer_list<int> values) {
    Bytes bytes;
    for (int value : values) bytes.push_back(std::byte(value));
    return bytes;
}

std::vector<std::byte> contents(const XMemFileReadOnly& stream) {
    return {stream.GetData().begin(), stream.GetData().end()};
}

// The count is stored low byte first, so "ab" becomes 2, 0, 0, 0, 'a', 'b'. The returned size
// includes the count: 4 + 2 = 6, and 4 for an empty string.
TEST(MemoryStream, CarriesStringsAsCountedBytes) {
    XMemFile written;
    EXPECT_EQ(written.Write(std::string_view("ab")), 6u);
    EXPECT_EQ(written.Write(std::string_view()), 4u);
    const Bytes expected = bytesOf({2, 0, 0, 0, 'a', 'b', 0, 0, 0, 0});
    EXPECT_EQ(contents(written), expected);

    XMemFileReadOnly reader(expected);
    // The old text shows that a read replaces the string and does not append to it.
    std::string text = "old";
    EXPECT_EQ(reader.Read(text), 6u);
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(reader.Read(text), 4u);
    EXPECT_EQ(text, "");
    EXPECT_EQ(reader.Read(text), 0u) << "no count is left";
}

TEST(MemoryStream, ReadsOnlyTheBytesThatAreThere) {
    // The count says 4 GiB; only three bytes follow, and only they are taken.
    const Bytes lying = bytesOf({0xFF, 0xFF, 0xFF, 0xFF, 'x', 'y', 'z'});
    XMemFileReadOnly reader(lying);
    std::string text;
    // The result is 4 bytes of count plus the 3 bytes found. Trusting the count would mean
    // allocating 4 GiB before noticing that the data ends.
    EXPECT_EQ(reader.Read(text), 7u);
    EXPECT_EQ(text, "xyz");

    // Half a count is still consumed and reported as 2 bytes, and the string is emptied, so a
    // caller must compare the result with the expected size to notice the cut.
    const Bytes cut = bytesOf({5, 0});
    XMemFileReadOnly shortCount(cut);
    text = "old";
    EXPECT_EQ(shortCount.Read(text), 2u);
    EXPECT_EQ(text, "");
}

// The size itself is a valid position, from which reads return 0. One past it is refused and
// leaves the position at 3, where the earlier seek put it.
TEST(MemoryStream, SeeksWithinItsSize) {
    const Bytes data = bytesOf({1, 2, 3});
    XMemFileReadOnly reader(data);
    EXPECT_TRUE(reader.Seek(3));
    EXPECT_FALSE(reader.Seek(4));
    EXPECT_EQ(reader.GetCurrentPos(), 3u);
    std::byte byte{};
    EXPECT_EQ(reader.Read(&byte, 1), 0u);
    EXPECT_TRUE(reader.SeektoBegin());
    EXPECT_EQ(reader.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, std::byte{1});
    EXPECT_TRUE(reader.SeektoEnd());
    EXPECT_EQ(reader.GetCurrentPos(), reader.GetFileSize());

    // A stream without any data must cope with a read as well, and returns 0.
    XMemFileReadOnly empty;
    EXPECT_EQ(empty.Read(&byte, 1), 0u);
}

// Writing through a pointer and a length stores the raw bytes without a count, unlike writing a
// string_view.
TEST(MemoryStream, GrowsAsItIsWritten) {
    XMemFile stream;
    const char ten[] = "0123456789";
    EXPECT_EQ(stream.Write(ten, 10), 10u);
    EXPECT_EQ(stream.GetFileSize(), 10u);
    EXPECT_EQ(stream.Write("abcde", 5), 5u);
    EXPECT_EQ(stream.GetFileSize(), 15u);
    // Writing in the middle overwrites in place: the size stays 15, the position moves to 3, and
    // the 12 bytes behind it survive.
    ASSERT_TRUE(stream.Seek(0));
    EXPECT_EQ(stream.Write("XYZ", 3), 3u);
    EXPECT_EQ(stream.GetFileSize(), 15u);
    EXPECT_EQ(stream.GetCurrentPos(), 3u);
    EXPECT_EQ(asText(stream.GetData()), "XYZ3456789abcde");

    EXPECT_TRUE(stream.SetCapacity(1'000));
    EXPECT_EQ(asText(stream.GetData()), "XYZ3456789abcde") << "more room keeps the bytes";
    stream.Reset();
    EXPECT_EQ(stream.GetFileSize(), 0u);
    EXPECT_EQ(stream.GetCurrentPos(), 0u);
}

// A failed load must leave the earlier contents untouched, so a caller can try a path without
// losing what it holds. A successful load replaces everything and puts the position at the start.
TEST(MemoryStream, LoadsWholeFiles) {
    const TempDirectory directory;
    XMemFile stream;
    stream.Write("keep", 4);
    EXPECT_FALSE(stream.LoadFromFile(directory / "missing"));
    EXPECT_FALSE(stream.LoadFromFile(directory.path())) << "a directory is no file";
    EXPECT_EQ(asText(stream.GetData()), "keep");

    EXPECT_TRUE(stream.LoadFromFile(directory.write("f", "contents")));
    EXPECT_EQ(asText(stream.GetData()), "contents");
    EXPECT_EQ(stream.GetCurrentPos(), 0u);
}

// The size is taken when the file is opened. Another handle then grows the file from 5 to 8 bytes,
// yet this one still stops at 5.
TEST(FileStream, ReadsUpToTheSizeItOpenedWith) {
    const TempDirectory directory;
    const std::string path = directory.write("f", "12345");
    XFile file;
    EXPECT_EQ(file.GetFileSize(), -1);
    ASSERT_TRUE(file.Open(path, "rb"));
    EXPECT_EQ(file.GetFileSize(), 5);

    XFile appender;
    // The appender is closed before the read so that its bytes have left any buffer and are really
    // in the file. Otherwise the test could pass without the file having grown.
    ASSERT_TRUE(appender.Open(path, "ab"));
    EXPECT_EQ(appender.Write("678", 3), 3u);
    EXPECT_EQ(appender.Close(), 0);

    // The zero fill ends the text after the bytes read, so a sixth byte taken from the grown file
    // would show in the comparison.
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 5u);
    EXPECT_EQ(std::string_view(buffer), "12345");
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    // ReadAll starts from the beginning whatever the position, so the seek to 3 must not shorten
    // its result.
    EXPECT_TRUE(file.Seek(3));
    EXPECT_EQ(file.GetCurrentPos(), 3);
    EXPECT_EQ(asText(file.ReadAll()), "12345");
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(file.GetFileSize(), -1);
    EXPECT_EQ(file.Close(), 0) << "nothing is open";
    EXPECT_FALSE(file.Open(directory / "missing", "rb"));
}

TEST(FileStream, WritesStringsAndReportsWhatReallyWent) {
    const TempDirectory directory;
    XFile file;
    ASSERT_TRUE(file.Open(directory / "f", "w+b"));
    EXPECT_EQ(file.Write(std::string_view("hello")), 9u);
    EXPECT_EQ(file.Close(), 0);
    // The length is given explicitly because the count contains zero bytes, at the first of which
    // a plain C string would end: 4 + 5 = 9.
    EXPECT_EQ(directory.read("f"), std::string("\x05\0\0\0hello", 9));

    ASSERT_TRUE(file.Open(directory / "f", "rb"));
    std::string text;
    EXPECT_EQ(file.Read(text), 9u);
    EXPECT_EQ(text, "hello");
    // Nothing reaches a file opened for reading, and the count of bytes is left out of the result
    // as well, so the result is 0 and not 4.
    EXPECT_EQ(file.Write(std::string_view("more")), 0u) << "a file opened for reading takes nothing";
    EXPECT_EQ(file.Write("x", 1), 0u);
}

// Both separators cut a path, and the type is looked for only in the name, so "dir.old/log" has
// none. ChangeExtension differs: it cuts at the last dot of the whole path, even when that dot
// belongs to a directory.
TEST(FileHelper, CutsPathsIntoParts) {
    struct Case {
        const char* path;
        const char* directory;
        const char* name;
        const char* type;
    };
    const Case cases[] = {
        {"a/b\\c.tar.gz", "a/b", "c.tar.gz", "gz"},
        {"/root.txt", "", "root.txt", "txt"},
        {"dir.old/log", "dir.old", "log", ""},
        {"plain", "", "plain", ""},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(XFileHelper::GetFilePath(each.path), each.directory) << each.path;
        EXPECT_EQ(XFileHelper::GetFileName(each.path), each.name) << each.path;
        EXPECT_EQ(XFileHelper::GetFileType(each.path), each.type) << each.path;
    }
    EXPECT_EQ(XFileHelper::ChangeExtension("a.b/c.png", ".jpg"), "a.b/c.jpg");
    EXPECT_EQ(XFileHelper::ChangeExtension("dir.v2/file", ".bak"), "dir.bak") << "the last dot of the whole path";
    EXPECT_EQ(XFileHelper::ChangeExtension("file", ".bak"), "file.bak");
    EXPECT_TRUE(XFileHelper::MatchString("x/y.jpeg", "pe"));
    // The text is sought only behind the last separator, so a match in a directory's name does not
    // count.
    EXPECT_FALSE(XFileHelper::MatchString("x.pe/y", "pe"));
}

TEST(FileHelper, CreatesCopiesAndDeletesFiles) {
    const TempDirectory directory;
    const std::string source = directory / "big";
    EXPECT_FALSE(XFileHelper::IsExist(source));
    EXPECT_TRUE(XFileHelper::IsExist(directory.path()));

    std::string big(12 << 20, '\0');
    // The pattern repeats every 768 bytes, since 768 * 7 / 3 = 1792 = 7 * 256. No power of two is
    // a multiple of 768, so a block of such a size that is lost or copied twice shifts the pattern
    // and shows up.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 / 3);
    directory.write("big", big);
    ASSERT_TRUE(XFileHelper::IsExist(source));

    EXPECT_TRUE(XFileHelper::CopyFile(source, directory / "copy"));
    EXPECT_TRUE(directory.read("copy") == big) << "all 12 MiB arrive";
    // A missing source must be noticed before the destination is created, or an empty file would
    // be left behind.
    EXPECT_FALSE(XFileHelper::CopyFile(directory / "missing", directory / "never"));
    EXPECT_FALSE(XFileHelper::IsExist(directory / "never"));
    EXPECT_FALSE(XFileHelper::CopyFile(source, directory / "no/such/dir/copy"));

    EXPECT_TRUE(XFileHelper::CreateFile(directory / "copy"));
    EXPECT_EQ(directory.read("copy"), "") << "an existing file is emptied";
    EXPECT_FALSE(XFileHelper::CreateFile(directory / "no/such/file"));

    EXPECT_EQ(XFileHelper::DeleteFileOrDirectory(directory / "copy"), 0);
    EXPECT_EQ(XFileHelper::DeleteFileOrDirectory(directory / "copy"), -1);
    // Only an empty directory can be removed. One with a file inside is refused, and the result is
    // -1 as for a missing path.
    directory.write("full/inside", "");
    EXPECT_EQ(XFileHelper::DeleteFileOrDirectory(directory / "full"), -1);
}

// Temporary names have the form dot, process id, dash, number, ".part". The last kept name holds
// 6442450942, which is 2147483646 + 2^32: cut to 32 bits it would match the dead process, so the
// number has to be range-checked before it is used.
TEST(WholeFile, ReplacingAFileRemovesWhatKilledWritersLeftBesideIt) {
    TempDirectory directory;
    const std::string root = directory.path() + "/";
    // A process id that no process has, one of this process, and names that only look alike.
    const std::string dead = root + ".2147483646-7.part";
    const std::string ours = root + "." + std::to_string(getpid()) + "-9.part";
    // A number past a process id's range is no process id, whatever its low bits would name.
    const std::vector<std::string> kept = {ours, root + ".2147483646-7.partial", root + "notes.part", root + "data",
                                           root + ".6442450942-7.part"};
    // What an earlier run left, found by this process's first replacement in the directory.
    for (const std::string& path : kept) directory.write(path.substr(root.size()), "x");
    // The leftovers must exist before the first replacement, because only that one sweeps the
    // directory. The substr strips the root, as the directory writes by relative name.
    directory.write(dead.substr(root.size()), "left by a killed writer");

    ASSERT_TRUE(replaceFile(root + "ui.wvf", asBytes(std::string_view("new"))));
    EXPECT_FALSE(readFile(dead)) << "a dead writer's temporary file goes";
    for (const std::string& path : kept) EXPECT_TRUE(readFile(path)) << path;
    EXPECT_EQ(readFile(root + "ui.wvf").value_or(Bytes{}).size(), 3u);

    // The directory is swept once: later replacements there do not read it again, so many files cost one pass.
    directory.write(dead.substr(root.size()), "left later");
    ASSERT_TRUE(replaceFile(root + "ui.wvf", asBytes(std::string_view("newer"))));
    EXPECT_TRUE(readFile(dead)) << "swept by the next process, not by every write";
}

TEST(SysPath, StepsUpAndDown) {
    std::string path = "a/b\\c";
    EXPECT_TRUE(SysPath::Up(path));
    EXPECT_EQ(path, "a/b");
    SysPath::Down(path, "d");
    EXPECT_EQ(path, "a/b/d");
    // Without a separator there is nothing to step up to, so Up fails and leaves the path alone.
    path = "plain";
    EXPECT_FALSE(SysPath::Up(path));
    EXPECT_EQ(path, "plain");

    std::string base = "x", extension = "y";
    // The split is at a dot wherever it stands, here inside the directory part. When there is no
    // dot, both outputs keep their earlier values.
    EXPECT_TRUE(SysPath::SplitFileName("dir.old/log", base, extension));
    EXPECT_EQ(base, "dir");
    EXPECT_EQ(extension, "old/log");
    EXPECT_FALSE(SysPath::SplitFileName("none", base, extension));
    EXPECT_EQ(base, "dir");
}

TEST(SysPath, ListsNamesOfFilesAndDirectories) {
    const TempDirectory directory;
    for (const char* name : {"a.ulua", "b.ulua", "c.txt"}) directory.write(name, "");
    directory.write("sub/inner", "");
    directory.write("other/inner", "");

    const SysPath::Listing all = SysPath::GetFilesByDir(directory.path());
    EXPECT_THAT(all.files, UnorderedElementsAre("a.ulua", "b.ulua", "c.txt")) << "and neither . nor ..";
    EXPECT_THAT(all.directories, UnorderedElementsAre("sub", "other"));

    // The first limit is for files and the second for directories, counted separately. Which names
    // make it into a limited listing is up to the file system, so only the sizes are checked.
    const SysPath::Listing limited = SysPath::GetFilesByDir(directory.path(), 2, 1);
    EXPECT_EQ(limited.files.size(), 2u);
    EXPECT_EQ(limited.directories.size(), 1u);

    const SysPath::Listing missing = SysPath::GetFilesByDir(directory / "missing");
    EXPECT_TRUE(missing.files.empty() && missing.directories.empty());
}

TEST(SysPath, CreatesDirectoriesAndReportsFailure) {
    const TempDirectory directory;
    // A backslash separates directories too, so this makes a, a/b and a/b/c. Checking with stat
    // confirms that the last one is a real directory and not a name containing a backslash.
    EXPECT_TRUE(SysPath::CreateDir(directory / "a/b\\c"));
    struct stat status;
    EXPECT_EQ(stat((directory / "a/b/c").c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_TRUE(SysPath::CreateDir(directory / "a/b")) << "it exists already";
    EXPECT_TRUE(SysPath::CreateDir(""));

    directory.write("file", "");
    EXPECT_FALSE(SysPath::CreateDir(directory / "file/below")) << "a plain file is in the way";
    EXPECT_FALSE(SysPath::CreateDir(directory / "file"));

    // The missing parents x and x/y are created first. Where a parent is a plain file, the call
    // fails.
    EXPECT_TRUE(SysPath::CreateFileByPath(directory / "x/y/z.txt"));
    EXPECT_EQ(directory.read("x/y/z.txt"), "");
    EXPECT_FALSE(SysPath::CreateFileByPath(directory / "file/z.txt"));
}

}  // namespace
}  // namespace quellix
