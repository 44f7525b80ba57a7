#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/io/bytes.h"
#include "shell/config/script_keys.h"

namespace quellix {

/// One file of a script pack: where its stored body lies.
struct FileNode {
    /// The last part of the path; while a node is being merged, the whole path.
    std::string name;
    /// Which data area holds the body.
    uint32_t packIndex = 0;
    /// From the start of the data area.
    uint32_t offset = 0;
    uint32_t storedSize = 0;
    uint32_t plainSize = 0;
};

/// One directory of the tree into which every pack is merged.
struct DirNode {
    std::string name;
    std::map<std::string, DirNode> subdirectories;
    std::map<std::string, FileNode> files;
};

/// Reads the ".ulua" script packs of a directory tree into memory and answers lookups by path. GL thread only.
///
/// A pack opens with a `DataFileHeader` (magic "ADFS", version 1). Its index follows, deflated and then enciphered
/// with the data cipher; once inflated it holds one record per file: the path as a u32 length and its bytes, then the
/// u32 offset, stored size and plain size of the body. The data area after the index holds the bodies, each stored as
/// the index is. The cipher leaves the last len mod 4 bytes of a stored block plain.
class myPackageAnalyser {
public:
    static constexpr uint32_t kMagic = 0x53464441;  // "ADFS"
    static constexpr uint32_t kVersion = 1;
    /// Packs and subdirectories beyond these counts, in one directory, are not seen.
    static constexpr size_t kMaxListedEntries = 1024;

    void setKey(uint32_t key) { m_key = key; }

    /// Reads every pack under the directory afresh; false when one of them is rejected.
    bool Init(const std::string& directory);
    void Clean();
    /// A directory that cannot be opened counts as empty.
    bool RecursivePackageFile(const std::string& directory);
    bool ParsePackageFile(const std::string& path);
    /// The data area is copied out of the given bytes.
    bool ParsePackageFile(const void* data, size_t length);
    /// Merges the file, whose name holds its whole path; false when the tree already has it.
    bool InsertFileNode(DirNode& directory, FileNode file);

    /// Drops one leading "../", then one leading "/", then one trailing "/".
    static std::string NormalisePath(std::string_view path);

    // The lookups copy the node into `out` and return 1, or return 0 when it is missing.
    int GetFileNode(std::string_view path, FileNode& out) const { return FindFileNode(path, m_root, out); }
    int FindFileNode(std::string_view path, const DirNode& directory, FileNode& out) const;
    /// An empty path names the root.
    int GetDirNode(std::string_view path, DirNode& out) const { return FindDirNode(path, m_root, out); }
    int FindDirNode(std::string_view path, const DirNode& directory, DirNode& out) const;

    /// With a null buffer, or a `*size` below the file's plain size, stores the plain size in `*size` and returns 0.
    /// Otherwise inflates the file into the buffer and returns 1, or 0 when the body is missing, lies outside its
    /// data area or does not inflate; `*size` then stays.
    int GetFileBuff(std::string_view path, char* buffer, uint32_t* size) const;
    int GetFileBuffByNode(const FileNode& node, char* buffer, uint32_t* size) const;

private:
    bool parse(ByteView pack);

    DirNode m_root;
    /// One per pack read, in reading order; a rejected pack leaves an empty one, so that its entries find nothing.
    std::vector<Bytes> m_dataAreas;
    uint32_t m_key = kDefaultPackKey;
};

}  // namespace quellix
