#pragma once

#include <cstdint>

#include "foundation/io/byte_reader.h"

namespace quellix {

/// The five little-endian words that open a script pack and the update's difference list, each under a magic of its
/// own: magic, version, entry count, and the stored and plain sizes of the index that follows.
struct DataFileHeader {
    static constexpr size_t kSize = 20;

    uint32_t magic = 0;
    uint32_t version = 0;
    uint32_t entryCount = 0;
    uint32_t storedSize = 0;
    uint32_t plainSize = 0;

    /// The reader fails when the bytes end first.
    static DataFileHeader read(ByteReader& reader) {
        DataFileHeader header;
        header.magic = reader.read<uint32_t>();
        header.version = reader.read<uint32_t>();
        header.entryCount = reader.read<uint32_t>();
        header.storedSize = reader.read<uint32_t>();
        header.plainSize = reader.read<uint32_t>();
        return header;
    }
};

}  // namespace quellix
