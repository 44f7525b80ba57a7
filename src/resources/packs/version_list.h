#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/io/bytes.h"
#include "resources/packs/path_info.h"

namespace quellix {

/// A ".wvf" version list: the remote version of every file, or directory, that the update servers publish.
///
///     offset  size         field (little-endian)
///     0       4            "WVF" and a zero byte
///     4       68           not read
///     72      4            entry count, signed
///     76      4            names flag, signed: non-zero when the names block follows
///     80      16 x count   entries: path hash types 0, 1 and 2, then the version (signed)
///     ...     256 x count  with the names flag: each entry's path, zero-terminated within its 256 bytes
struct VersionList {
    bool hasNames = false;
    /// Path (from the names block, else empty), path hash and version of each entry, in file order.
    std::vector<RealPathInfo> entries;
};

/// Null when the bytes lack the magic, are cut short, or hold a negative count. Bytes after the list are ignored.
std::optional<VersionList> parseVersionList(ByteView bytes);

/// One version list file, read when it is built, and looked up by path hash.
class myRemoteVersionReader {
public:
    /// A file that cannot be read leaves the list invalid quietly; one that is not a whole list also logs it.
    explicit myRemoteVersionReader(const std::string& file);

    bool IsDataValid() const { return m_valid; }
    bool IsContainFileName() const { return m_list.hasNames; }
    /// The version of the first entry with the path's hash.
    bool QueryVersion(const RealPathInfo& info, int& version) const;
    /// Appends every entry in file order; false when the list is invalid.
    bool GetAllFileInfo(std::vector<RealPathInfo>& entries) const;

private:
    bool m_valid = false;
    VersionList m_list;
    std::map<PathHashInfo, size_t> m_index;
};

}  // namespace quellix
