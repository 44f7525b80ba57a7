#include "resources/update/difference_list.h"

#include <new>

#include "foundation/compression/data_deflate.h"
#include "foundation/crypto/data_encrypt.h"
#include "foundation/io/byte_reader.h"
#include "foundation/io/data_file_header.h"

namespace quellix {
namespace {

/// Path and source lengths, size and priority.
constexpr size_t kSmallestEntry = 4 * sizeof(uint32_t);

DifferenceList broken() { return {DifferenceList::Status::Broken, {}}; }

}  // namespace

DifferenceList parseDifferenceList(ByteView bytes, int layout, uint32_t key) {
    ByteReader reader(bytes);
    const DataFileHeader header = DataFileHeader::read(reader);
    if (!reader.ok()) return broken();
    if (layout == DifferenceList::kSourceLayout && header.magic != DifferenceList::kMagic)
        return {DifferenceList::Status::WrongMagic, {}};
    if (header.entryCount == 0) return {DifferenceList::Status::Listed, {}};

    const ByteView storedBody = reader.bytes(header.storedSize);
    if (!reader.ok() || !DataDeflate::CanInflateTo(header.storedSize, header.plainSize)) return broken();
    Bytes stored = toBytes(storedBody);
    Bytes plain;
    try {
        plain.resize(header.plainSize);
    } catch (const std::bad_alloc&) {
        return broken();
    }
    DataEncrypt::DecryptDataAsWow(stored.data(), stored.size(), key);
    char empty = 0;
    if (DataDeflate::Inflate(reinterpret_cast<const char*>(stored.data()), static_cast<unsigned>(stored.size()),
                             plain.empty() ? &empty : reinterpret_cast<char*>(plain.data()), header.plainSize) < 0)
        return broken();

    ByteReader body(plain);
    const bool withSource = layout == DifferenceList::kSourceLayout;
    if (!body.canHold(header.entryCount, withSource ? kSmallestEntry : kSmallestEntry - sizeof(uint32_t)))
        return broken();
    DifferenceList list{DifferenceList::Status::Listed, {}};
    list.entries.reserve(header.entryCount);
    for (uint32_t i = 0; i < header.entryCount; ++i) {
        LoadingFileInfo entry;
        entry.path = body.countedText();
        entry.size = body.read<uint32_t>();
        entry.priority = body.read<int32_t>();
        if (withSource) entry.source = body.countedText();
        list.entries.push_back(std::move(entry));
    }
    if (!body.ok()) return broken();
    return list;
}

}  // namespace quellix
