#include "resources/packs/res_load_info.h"

#include <new>

namespace quellix {

bool RealPathInfo::setPath(std::string_view text) {
    path.fill('\0');
    if (text.size() > kMaxPathLength) return false;
    text.copy(path.data(), text.size());
    return true;
}

bool myMemTool::MallocResLoadInfo(ResLoadInfo& info, int length) {
    info.reserved = 0;
    if (length <= 0) {
        info.data = nullptr;
        info.length = 0;
        return true;
    }
    info.data = new (std::nothrow) unsigned char[static_cast<size_t>(length) + 1];
    if (!info.data) return false;
    info.data[length] = 0;
    info.length = length;
    m_resload_size += static_cast<uint64_t>(length);
    return true;
}

void myMemTool::FreeResLoadInfo(ResLoadInfo& info) {
    info.reserved = 0;
    if (info.result != RLR_LOAD_SUC || info.length == 0) return;
    delete[] info.data;
    m_resunload_size += static_cast<uint64_t>(info.length);
    info.data = nullptr;
    info.length = 0;
}

}  // namespace quellix
