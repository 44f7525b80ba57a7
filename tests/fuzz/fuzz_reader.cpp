// One reader of the readers' table under libFuzzer; QUELLIX_FUZZ_READER names its row. With QUELLIX_FUZZ_SEEDS=DIR in
// the environment it writes the row's valid example into DIR, and with QUELLIX_FUZZ_COSTLY=DIR its hostile and costly
// inputs, and ends.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "foundation/log/log.h"
#include "reader_rows.h"

namespace quellix {
namespace {

/// The engine that the readers run in, as the mutation test's fixture makes it.
class Host final : public Readers {
    void TestBody() override {}
};

const ReaderRow* g_row = nullptr;
Host* g_host = nullptr;

void write(const std::string& directory, const std::string& name, ByteView bytes) {
    std::ofstream(directory + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace
}  // namespace quellix

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace quellix;
    for (const ReaderRow& row : readerRows()) {
        if (std::strcmp(row.name, QUELLIX_FUZZ_READER) == 0) g_row = &row;
    }
    if (!g_row) {
        std::fprintf(stderr, "no reader %s in the table\n", QUELLIX_FUZZ_READER);
        std::exit(2);
    }
    g_host = new Host;
    const char* seeds = std::getenv("QUELLIX_FUZZ_SEEDS");
    const char* costly = std::getenv("QUELLIX_FUZZ_COSTLY");
    if (seeds) write(seeds, "valid", g_row->sample(*g_host));
    if (costly) {
        int index = 0;
        for (const Bytes& bytes : g_row->hostile) write(costly, "hostile-" + std::to_string(index++), bytes);
        if (g_row->costly) {
            for (const Bytes& bytes : g_row->costly()) write(costly, "costly-" + std::to_string(index++), bytes);
        }
    }
    if (seeds || costly) std::exit(0);
    // Millions of inputs would fill the log's file.
    CCOpenLog(nullptr, "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quellix::g_row->read(*quellix::g_host, quellix::asBytes(data, size));
    return 0;
}
