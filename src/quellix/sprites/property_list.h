#pragma once

#include <string>

#include "foundation/io/bytes.h"
#include "foundation/object/containers.h"
#include "foundation/object/ref.h"

namespace quellix {

/// Reads an XML property list whose root is a dictionary: dictionaries become `CCDictionary`, arrays `CCArray`, and
/// strings, numbers, dates, data and booleans `CCString` (booleans as "true" and "false"). Null when the bytes are
/// no such list.
Ref<CCDictionary> readPropertyList(ByteView bytes);
/// The same for a file, found through the file utilities.
Ref<CCDictionary> readPropertyListFile(const std::string& path);

}  // namespace quellix
