#pragma once

#include <cstdint>
#include <vector>

#include "foundation/io/bytes.h"
#include "resources/service/loading_items.h"

namespace quellix {

/// The difference list: the files that changed between the local and the remote resource version.
///
///     offset  size  field
///     0       20    DataFileHeader: magic 'ZKAA', version, entry count, stored size, plain size
///     20      s     the stored body: the plain body deflated, then enciphered under the pack key
///
/// The plain body holds one entry per file: a u32-counted path, the size (u32), the priority (a signed 32-bit word)
/// and, in layout 2 only, a u32-counted source text (the file's expected MD5 or nothing). All little-endian.
struct DifferenceList {
    /// 'ZKAA' as a little-endian word: the bytes "AAKZ".
    static constexpr uint32_t kMagic = 0x5A4B4141;
    /// The layout whose magic is checked and whose entries carry a source text.
    static constexpr int kSourceLayout = 2;

    enum class Status {
        Listed,
        /// Layout 2 only.
        WrongMagic,
        /// Cut short, lying about its sizes, or not inflatable.
        Broken,
    };

    Status status = Status::Broken;
    /// The header's entry count is 0 for a list that names nothing to download.
    std::vector<LoadingFileInfo> entries;
};

/// Reads a list of `layout` whose body is enciphered under `key`. A body whose header says it holds no entries is
/// listed as empty whatever follows; any other failure lists nothing.
DifferenceList parseDifferenceList(ByteView bytes, int layout, uint32_t key);

}  // namespace quellix
