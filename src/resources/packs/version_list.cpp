#include "resources/packs/version_list.h"

#include "foundation/io/byte_reader.h"
#include "foundation/io/whole_file.h"
#include "foundation/log/log.h"

namespace quellix {
namespace {

constexpr std::string_view kMagic{"WVF\0", 4};
constexpr size_t kCountOffset = 72;
constexpr size_t kEntrySize = 16;
constexpr size_t kNameSize = 256;

}  // namespace

std::optional<VersionList> parseVersionList(ByteView bytes) {
    ByteReader reader(bytes);
    if (asText(reader.bytes(kMagic.size())) != kMagic) return std::nullopt;
    reader.seek(kCountOffset);
    const auto count = reader.read<int32_t>();
    VersionList list;
    list.hasNames = reader.read<int32_t>() != 0;
    if (!reader.ok() || count < 0 || !reader.canHold(count, list.hasNames ? kEntrySize + kNameSize : kEntrySize)) {
        return std::nullopt;
    }

    list.entries.resize(static_cast<size_t>(count));
    for (RealPathInfo& entry : list.entries) {
        entry.pathHash = reader.read<PathHashInfo>();
        entry.version = reader.read<int32_t>();
    }
    if (list.hasNames) {
        for (RealPathInfo& entry : list.entries) entry.setPath(reader.fixedText(kNameSize).substr(0, kNameSize - 1));
    }
    if (!reader.ok()) return std::nullopt;
    return list;
}

myRemoteVersionReader::myRemoteVersionReader(const std::string& file) {
    const std::optional<Bytes> bytes = readFile(file);
    if (!bytes) return;
    std::optional<VersionList> list = parseVersionList(*bytes);
    if (!list) {
        CCLog(kLogInfo, "error wvf file %s", file.c_str());
        return;
    }
    m_list = std::move(*list);
    for (size_t i = 0; i < m_list.entries.size(); ++i) m_index.emplace(m_list.entries[i].pathHash, i);
    m_valid = true;
}

bool myRemoteVersionReader::QueryVersion(const RealPathInfo& info, int& version) const {
    const auto found = m_index.find(info.pathHash);
    if (found == m_index.end()) return false;
    version = m_list.entries[found->second].version;
    return true;
}

bool myRemoteVersionReader::GetAllFileInfo(std::vector<RealPathInfo>& entries) const {
    if (!m_valid) return false;
    entries.insert(entries.end(), m_list.entries.begin(), m_list.entries.end());
    return true;
}

}  // namespace quellix
