#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/io/bytes.h"
#include "foundation/io/whole_file.h"
#include "support/lua_fixture.h"
#include "support/sample_writer.h"
#include "support/temp_directory.h"

namespace quellix {

class GameLink;

/// Each reader runs inside an engine with every subsystem composed, as the game's readers do, with its files in a
/// directory of its own.
class Readers : public LuaTest {
public:
    using LuaTest::engine;
    using LuaTest::errorOf;
    using LuaTest::L;
    using LuaTest::run;

    Bytes written(const char* format, const std::string& description) {
        const std::string file = directory / "sample";
        runSampleWriter(format, file, description);
        return readFile(file).value_or(Bytes{});
    }

    /// The game network, made on first use.
    GameLink& gameLink();

    Readers();
    ~Readers() override;

    TempDirectory directory;
    std::unique_ptr<GameLink> m_gameLink;
};

struct ReaderRow {
    const char* name;
    /// The valid example.
    std::function<Bytes(Readers&)> sample;
    /// Whether the reader took the bytes as sound: the valid example has to be.
    std::function<bool(Readers&, ByteView)> read;
    /// Inputs that once brought the reader down, fed before the cuts and mutations; each is refused.
    std::vector<Bytes> hostile = {};
    /// Inputs shaped to cost the reader the most memory or work for their length, which it may take or refuse;
    /// made when asked for.
    std::function<std::vector<Bytes>()> costly = {};
};

/// Every reader of bytes from a file or a peer, each with a valid example: the rows of the seeded mutation test and
/// the targets of the fuzzers.
std::span<const ReaderRow> readerRows();

}  // namespace quellix
