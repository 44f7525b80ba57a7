#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "resources/packs/path_info.h"

namespace quellix {

/// Resource paths: their canonical form, their hashes, and the files they name.
class myPathTool {
public:
    /// Leading blanks skipped, a leading "/" added when missing, "\" read as "/" and runs of "/" collapsed.
    /// Case, "." and ".." and a trailing "/" stay.
    static std::string NormalizePath(std::string_view path);
    static std::string TrimSlash(std::string_view path);

    /// The string hash of the path's bytes with table row `type` (0 to 4). Case-sensitive.
    static uint32_t HashString(unsigned type, std::string_view path);
    /// Hash types 0, 1 and 2.
    static PathHashInfo GetPathHashInfo(std::string_view path);
    static void InitCryptTable();

    /// "\" read as "/", then one trailing "/" dropped.
    static std::string NormalieWorkPath(std::string_view path);
    /// The directory part of the path, without its trailing "/".
    static std::string GetParentPath(std::string_view path);
    /// The directory part of the path, with its trailing "/".
    static std::string GetDirectory(std::string_view path);
    /// The non-empty parts between "/" and "\".
    static std::vector<std::string> BreakPaths(std::string_view path);
    static std::string GeneratePathFromStrVec(const std::vector<std::string>& parts);
    /// Resolves the "." and ".." of `path` onto `base`. A ".." with nothing left to remove is ignored, and the
    /// result begins with "/" when `base` does.
    static std::string CombinePath(std::string_view base, std::string_view path);

    static bool IsFileExsit(const std::string& path);
    /// False, with size 0, when the file cannot be examined.
    static bool GetFileSize(const std::string& path, unsigned& size);
    static bool DeleteFile(const std::string& path);
    /// Creates the file's directories and replaces the file whole: whatever fails, it is afterwards the old one or
    /// the new one, and false tells that it is still the old one.
    static bool SaveDataToFile(const std::string& path, const unsigned char* data, int len);
    /// The text after the last "." ("" when there is none).
    static std::string GetFileExtName(std::string_view path);

    /// The data cipher's table: five rows of 256 words, built once, on first use, and never changed.
    static const std::array<uint32_t, 5 * 256>& CryptTable();
};

/// The record of a path: its normalised form and the hashes of the path and of its directory. A normalised path too
/// long for the record leaves the record's path empty, so that no pack claims it; its hashes are still its own.
RealPathInfo GetRealPathInfo(std::string_view path);

}  // namespace quellix
