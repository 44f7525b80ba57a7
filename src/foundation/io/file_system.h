#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Both '/' and '\' separate the parts of a path here.

namespace quellix {

/// The parts of a path, and operations on single files.
class XFileHelper {
public:
    static bool IsExist(const std::string& path);
    /// 0 on success, else -1. A directory has to be empty.
    static int DeleteFileOrDirectory(const std::string& path);
    /// Creates the file or empties it. Its directory has to exist.
    static bool CreateFile(const std::string& path);
    static bool CopyFile(const std::string& source, const std::string& destination);

    /// Cuts at the last dot of the whole path. `extension` brings its own dot.
    static std::string ChangeExtension(std::string_view path, std::string_view extension);
    /// What precedes the last separator.
    static std::string GetFilePath(std::string_view path);
    static std::string GetFileName(std::string_view path);
    /// The file name's extension, without the dot.
    static std::string GetFileType(std::string_view path);
    /// Whether the extension contains `pattern`.
    static bool MatchString(std::string_view path, std::string_view pattern);
};

/// Walking and creating directories.
class SysPath {
public:
    /// The names of the entries, without the directory, in the order the platform gives them.
    struct Listing {
        std::vector<std::string> files;
        std::vector<std::string> directories;
    };

    static void Down(std::string& path, std::string_view name);
    /// Removes the last part. False, with no change, when there is no separator.
    static bool Up(std::string& path);
    /// Splits at the last dot of the whole path. False, with no change, when there is none.
    static bool SplitFileName(std::string_view path, std::string& base, std::string& extension);

    /// Entries beyond a limit are skipped. Empty when the directory cannot be opened.
    static Listing GetFilesByDir(const std::string& directory, size_t maxFiles = SIZE_MAX,
                                 size_t maxDirectories = SIZE_MAX);
    /// Creates every missing directory of the path. True when it exists afterwards, or when the path is empty.
    static bool CreateDir(std::string_view path);
    /// Creates the file's directories, then creates the file or empties it.
    static bool CreateFileByPath(const std::string& path);
};

}  // namespace quellix
