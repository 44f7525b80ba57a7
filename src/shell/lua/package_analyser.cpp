/*
 * Merges script packs into one directory tree in memory and inflates single files from it on
 * demand. Init clears the tree and walks the directories; parse checks a pack, adds its records to
 * the tree and keeps its bodies, still enciphered, as one data area. A lookup finds a node by
 * path, and the node leads to the body. The key must be set before packs are read and then stay
 * the same, since bodies are deciphered only when asked for.
 */
#include "shell/lua/package_analyser.h"

#include <cstring>
#include <new>

#include "foundation/compression/data_deflate.h"
#include "foundation/crypto/data_encrypt.h"
#include "foundation/io/byte_reader.h"
#include "foundation/io/data_file_header.h"
#include "foundation/io/file_system.h"
#include "foundation/io/whole_file.h"

namespace quellix {
namespace {

/// Deciphers a copy of the stored block and inflates it into `plain`, which holds the plain size.
bool unpack(ByteView stored, char* plain, uint32_t plainSize, uint32_t key) {
    // Deciphering works in place, and the stored block must stay intact for later reads.
    Bytes copy = toBytes(stored);
    DataEncrypt::DecryptDataAsWow(copy.data(), copy.size(), key);
    // For an empty file Inflate still gets a valid pointer, as an empty vector's data() may be
    // null.
    char empty = 0;
    return DataDeflate::Inflate(reinterpret_cast<const char*>(copy.data()), static_cast<unsigned>(copy.size()),
                                plainSize ? plain : &empty, plainSize) >= 0;
}

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

bool myPackageAnalyser::Init(const std::string& directory) {
    Clean();
    return RecursivePackageFile(directory);
}

void myPackageAnalyser::Clean() {
    m_root = DirNode{};
    m_dataAreas.clear();
}

bool myPackageAnalyser::RecursivePackageFile(const std::string& directory) {
    const SysPath::Listing listing = SysPath::GetFilesByDir(directory, kMaxListedEntries, kMaxListedEntries);
    for (const std::string& name : listing.files) {
        // The first rejected pack ends the whole walk; packs merged before it stay in the tree.
        if (name.size() > 4 && endsWith(name, ".ulua") && !ParsePackageFile(directory + "/" + name)) return false;
    }
    for (const std::string& name : listing.directories) {
        if (!RecursivePackageFile(directory + "/" + name)) return false;
    }
    return true;
}

bool myPackageAnalyser::ParsePackageFile(const std::string& path) {
    const std::optional<Bytes> pack = readFile(path);
    return pack && parse(*pack);
}

bool myPackageAnalyser::ParsePackageFile(const void* data, size_t length) {
    return data && parse(asBytes(data, length));
}

bool myPackageAnalyser::parse(ByteView pack) {
    ByteReader reader(pack);
    const DataFileHeader header = DataFileHeader::read(reader);
    if (!reader.ok() || header.magic != kMagic || header.version != kVersion) return false;
    const ByteView storedIndex = reader.bytes(header.storedSize);
    // Checked before the allocation, because the plain size is whatever the pack claims.
    if (!reader.ok() || !DataDeflate::CanInflateTo(header.storedSize, header.plainSize)) return false;

    Bytes index;
    try {
        index.resize(header.plainSize);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!unpack(storedIndex, reinterpret_cast<char*>(index.data()), header.plainSize, m_key)) return false;

    // Every record is read before any is merged: one that runs past the index rejects the pack whole.
    ByteReader records(index);
    std::vector<FileNode> nodes;
    // A record takes at least four u32, 16 bytes with an empty path, so an index of 160 bytes can
    // hold no more than 10. This bounds the reserve below.
    if (!records.canHold(header.entryCount, 4 * sizeof(uint32_t))) return false;
    nodes.reserve(header.entryCount);
    for (uint32_t i = 0; i < header.entryCount; ++i) {
        FileNode node;
        node.name = records.countedText();
        // The place this pack's data area takes at the end; nothing may be added to m_dataAreas in
        // between.
        node.packIndex = static_cast<uint32_t>(m_dataAreas.size());
        node.offset = records.read<uint32_t>();
        node.storedSize = records.read<uint32_t>();
        node.plainSize = records.read<uint32_t>();
        nodes.push_back(std::move(node));
    }
    if (!records.ok()) return false;

    for (FileNode& node : nodes) {
        if (!InsertFileNode(m_root, std::move(node))) {
            // What was merged stays in the tree; it must find no other pack's data area.
            m_dataAreas.emplace_back();
            return false;
        }
    }
    m_dataAreas.push_back(toBytes(pack.subspan(reader.position())));
    return true;
}

std::string myPackageAnalyser::NormalisePath(std::string_view path) {
    // Strips one of each, in this order: "../ui/" becomes "ui", while "../../ui" keeps its second
    // "../".
    if (path.starts_with("../")) path.remove_prefix(3);
    if (path.starts_with('/')) path.remove_prefix(1);
    if (path.ends_with('/')) path.remove_suffix(1);
    return std::string(path);
}

bool myPackageAnalyser::InsertFileNode(DirNode& directory, FileNode file) {
    DirNode* current = &directory;
    std::string path = NormalisePath(file.name);
    // For "ui/main/init.lua" the loop enters "ui", then "main", and leaves "init.lua" as the file
    // name. Each rest begins with the slash, which NormalisePath takes off.
    for (size_t slash; (slash = path.find('/')) != std::string::npos;) {
        const std::string head = path.substr(0, slash);
        DirNode& next = current->subdirectories[head];
        next.name = head;
        current = &next;
        path = NormalisePath(std::string_view(path).substr(slash));
    }
    file.name = path;
    // emplace does not overwrite, so a second file with the same path gives false and the first
    // stays.
    return current->files.emplace(path, std::move(file)).second;
}

// Splits the path just as InsertFileNode does, or stored files would not be found; find, unlike
// the operator[] there, adds no directory.
int myPackageAnalyser::FindFileNode(std::string_view path, const DirNode& directory, FileNode& out) const {
    const DirNode* current = &directory;
    std::string rest = NormalisePath(path);
    for (size_t slash; (slash = rest.find('/')) != std::string::npos;) {
        const auto next = current->subdirectories.find(rest.substr(0, slash));
        if (next == current->subdirectories.end()) return 0;
        current = &next->second;
        rest = NormalisePath(std::string_view(rest).substr(slash));
    }
    const auto found = current->files.find(rest);
    if (found == current->files.end()) return 0;
    out = found->second;
    return 1;
}

int myPackageAnalyser::FindDirNode(std::string_view path, const DirNode& directory, DirNode& out) const {
    const DirNode* current = &directory;
    std::string rest = NormalisePath(path);
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        // Without a slash substr(0, npos) takes the whole rest, so the last part is looked up as a
        // directory too.
        const auto next = current->subdirectories.find(rest.substr(0, slash));
        if (next == current->subdirectories.end()) return 0;
        current = &next->second;
        rest = slash == std::string::npos ? std::string() : NormalisePath(std::string_view(rest).substr(slash));
    }
    out = *current;
    return 1;
}

// A missing path leaves *size alone, whereas a size query, which also returns 0, sets it.
int myPackageAnalyser::GetFileBuff(std::string_view path, char* buffer, uint32_t* size) const {
    FileNode node;
    return GetFileNode(path, node) ? GetFileBuffByNode(node, buffer, size) : 0;
}

int myPackageAnalyser::GetFileBuffByNode(const FileNode& node, char* buffer, uint32_t* size) const {
    if (!size) return 0;
    if (!buffer || *size < node.plainSize) {
        *size = node.plainSize;
        return 0;
    }
    if (node.packIndex >= m_dataAreas.size()) return 0;
    const Bytes& area = m_dataAreas[node.packIndex];
    // The sum is taken in 64 bits: in 32, offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 and
    // could pass.
    if (uint64_t{node.offset} + node.storedSize > area.size() ||
        !DataDeflate::CanInflateTo(node.storedSize, node.plainSize)) {
        return 0;
    }
    return unpack(ByteView(area).subspan(node.offset, node.storedSize), buffer, node.plainSize, m_key) ? 1 : 0;
}

}  // namespace quellix
