#pragma once

#include <cstdint>
#include <string>

namespace quellix {

/// One entry of the update's difference list.
struct LoadingFileInfo {
    int32_t priority = 0;
    uint32_t size = 0;
    std::string path;
    std::string source;
};

/// One file or directory to copy out of the application package at first start.
struct ExportItem {
    static constexpr int kFile = 1;

    std::string path;
    std::string name;
    /// `kFile`, or anything else for a directory.
    int kind = kFile;
};

}  // namespace quellix
