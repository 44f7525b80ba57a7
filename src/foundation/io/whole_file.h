#pragma once

#include <optional>
#include <string>

#include "foundation/io/bytes.h"

namespace quellix {

/// Null when the path is no regular file or cannot be read to its end.
std::optional<Bytes> readFile(const std::string& path);

/// Whatever fails, even the power, the file is afterwards the whole old one or the whole new one.
/// The directory has to exist. What a crash leaves behind has a name ending in ".part"; the next file replaced in
/// that directory removes it once the process that left it has gone. On failure errno tells why.
bool replaceFile(const std::string& path, ByteView contents);

/// Writes all the bytes to a descriptor, in as many calls as that takes.
bool writeFully(int descriptor, ByteView bytes);

}  // namespace quellix
