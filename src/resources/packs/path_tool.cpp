#include "resources/packs/path_tool.h"

#include <sys/stat.h>

#include <cstdio>

#include "foundation/crypto/data_encrypt.h"
#include "foundation/io/file_system.h"
#include "foundation/io/whole_file.h"
#include "foundation/text/strings.h"

namespace quellix {
namespace {

std::string withForwardSlashes(std::string_view path) { return myStrUtil::replaceAll(path, "\\", "/"); }

void dropTrailingSlash(std::string& path) {
    if (path.ends_with('/')) path.pop_back();
}

}  // namespace

std::string myPathTool::NormalizePath(std::string_view path) {
    path.remove_prefix(std::min(path.find_first_not_of(' '), path.size()));
    std::string normalised;
    normalised.reserve(path.size() + 1);
    if (!path.starts_with('/') && !path.starts_with('\\')) normalised += '/';
    for (char c : path) {
        if (c == '\\') c = '/';
        if (c == '/' && normalised.ends_with('/')) continue;
        normalised += c;
    }
    return normalised;
}

std::string myPathTool::TrimSlash(std::string_view path) {
    if (path.starts_with('/')) path.remove_prefix(1);
    return std::string(path);
}

void myPathTool::InitCryptTable() { DataEncrypt::InitCryptTable(); }

const std::array<uint32_t, 5 * 256>& myPathTool::CryptTable() {
    DataEncrypt::InitCryptTable();
    return DataEncrypt::mCryptTable;
}

uint32_t myPathTool::HashString(unsigned type, std::string_view path) {
    const auto& table = CryptTable();
    uint32_t seed1 = 0x7FED7FED, seed2 = 0xEEEEEEEE;
    if (type >= 5) return seed1;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        seed1 = table[type * 256 + byte] ^ (seed1 + seed2);
        seed2 = byte + seed1 + seed2 + (seed2 << 5) + 3;
    }
    return seed1;
}

PathHashInfo myPathTool::GetPathHashInfo(std::string_view path) {
    return {HashString(0, path), HashString(1, path), HashString(2, path)};
}

std::string myPathTool::NormalieWorkPath(std::string_view path) {
    std::string work = withForwardSlashes(path);
    dropTrailingSlash(work);
    return work;
}

std::string myPathTool::GetParentPath(std::string_view path) {
    std::string name, directory;
    myStrUtil::splitFilename(path, name, directory);
    dropTrailingSlash(directory);
    return directory;
}

std::string myPathTool::GetDirectory(std::string_view path) {
    std::string name, directory;
    myStrUtil::splitFilename(path, name, directory);
    return directory;
}

std::vector<std::string> myPathTool::BreakPaths(std::string_view path) {
    std::vector<std::string> parts;
    for (std::string& part : myStrUtil::split(withForwardSlashes(path), "/")) {
        if (!part.empty()) parts.push_back(std::move(part));
    }
    return parts;
}

std::string myPathTool::GeneratePathFromStrVec(const std::vector<std::string>& parts) {
    std::string path;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i != 0) path += '/';
        path += parts[i];
    }
    return path;
}

std::string myPathTool::CombinePath(std::string_view base, std::string_view path) {
    std::vector<std::string> parts = BreakPaths(base);
    const size_t root = base.starts_with('/') || base.starts_with('\\') ? 1 : 0;
    if (root) parts.insert(parts.begin(), "");
    for (std::string& part : BreakPaths(path)) {
        if (part == "..") {
            if (parts.size() > root) parts.pop_back();
        } else if (part != ".") {
            parts.push_back(std::move(part));
        }
    }
    // The root alone joins to nothing.
    return parts.size() == root && root ? "/" : GeneratePathFromStrVec(parts);
}

bool myPathTool::IsFileExsit(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

bool myPathTool::GetFileSize(const std::string& path, unsigned& size) {
    struct stat status;
    size = 0;
    if (stat(path.c_str(), &status) != 0) return false;
    size = static_cast<unsigned>(status.st_size);
    return true;
}

bool myPathTool::DeleteFile(const std::string& path) { return std::remove(path.c_str()) == 0; }

bool myPathTool::SaveDataToFile(const std::string& path, const unsigned char* data, int len) {
    if (len < 0 || (len > 0 && !data)) return false;
    return SysPath::CreateDir(XFileHelper::GetFilePath(path)) &&
           replaceFile(path, asBytes(data, static_cast<size_t>(len)));
}

std::string myPathTool::GetFileExtName(std::string_view path) {
    const size_t dot = path.rfind('.');
    return dot == path.npos ? "" : std::string(path.substr(dot + 1));
}

RealPathInfo GetRealPathInfo(std::string_view path) {
    RealPathInfo info;
    const std::string normalised = myPathTool::NormalizePath(path);
    info.setPath(normalised);
    info.pathHash = myPathTool::GetPathHashInfo(normalised);
    info.parentHash = myPathTool::GetPathHashInfo(myPathTool::GetParentPath(normalised));
    return info;
}

}  // namespace quellix
