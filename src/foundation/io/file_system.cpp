/*
 * Takes paths apart as plain text and runs file and directory operations on the platform's calls.
 * The text functions do not look at the disk. Creating a file with its directories combines both:
 * GetFilePath cuts off the name, CreateDir makes what precedes it, and CreateFile then opens the
 * file for writing.
 */
#include "foundation/io/file_system.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "foundation/io/file_stream.h"
#include "foundation/io/whole_file.h"
#include "foundation/text/strings.h"

namespace quellix {
namespace {

constexpr std::string_view kSeparators = "/\\";

bool isDirectory(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

bool XFileHelper::IsExist(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

int XFileHelper::DeleteFileOrDirectory(const std::string& path) { return std::remove(path.c_str()); }

bool XFileHelper::CreateFile(const std::string& path) {
    XFile file;
    return file.Open(path, "wb");
}

bool XFileHelper::CopyFile(const std::string& source, const std::string& destination) {
    // The source is held in memory as a whole before the destination is touched, so a failed read
    // leaves the destination as it was.
    const auto contents = readFile(source);
    return contents && replaceFile(destination, *contents);
}

std::string XFileHelper::ChangeExtension(std::string_view path, std::string_view extension) {
    // Without a dot, rfind gives npos and substr keeps the whole path, so the extension is just
    // appended.
    return std::string(path.substr(0, path.rfind('.'))).append(extension);
}

std::string XFileHelper::GetFilePath(std::string_view path) {
    std::string directory(path);
    return SysPath::Up(directory) ? directory : "";
}

std::string XFileHelper::GetFileName(std::string_view path) {
    // Without a separator, npos + 1 wraps to 0 and the whole path is the name.
    return std::string(path.substr(path.find_last_of(kSeparators) + 1));
}

std::string XFileHelper::GetFileType(std::string_view path) {
    std::string base, extension;
    // Only the file name is split, so a dot in a directory, as in "v1.2/readme", is not taken for
    // an extension. When there is no dot, `extension` stays empty.
    SysPath::SplitFileName(GetFileName(path), base, extension);
    return extension;
}

bool XFileHelper::MatchString(std::string_view path, std::string_view pattern) {
    // An empty pattern is found in every extension, even an empty one.
    return GetFileType(path).find(pattern) != std::string::npos;
}

void SysPath::Down(std::string& path, std::string_view name) { path.append("/").append(name); }

bool SysPath::Up(std::string& path) {
    const size_t separator = path.find_last_of(kSeparators);
    if (separator == path.npos) return false;
    path.resize(separator);
    return true;
}

bool SysPath::SplitFileName(std::string_view path, std::string& base, std::string& extension) {
    if (path.find('.') == path.npos) return false;
    myStrUtil::splitBaseFilename(path, base, extension);
    return true;
}

SysPath::Listing SysPath::GetFilesByDir(const std::string& directory, size_t maxFiles, size_t maxDirectories) {
    Listing listing;
    DIR* stream = opendir(directory.c_str());
    if (!stream) return listing;

    while (const dirent* entry = readdir(stream)) {
        const std::string_view name = entry->d_name;
        // These two stand for the directory itself and its parent; a caller that descends into the
        // listing would loop on them.
        if (name == "." || name == "..") continue;
        std::string path = directory;
        Down(path, name);
        // stat needs the full path and follows links, so a link to a directory is listed as a
        // directory. An entry that stat cannot read, such as a broken link, is listed as a file.
        if (!isDirectory(path)) {
            if (listing.files.size() < maxFiles) listing.files.emplace_back(name);
        } else if (listing.directories.size() < maxDirectories) {
            listing.directories.emplace_back(name);
        }
    }
    closedir(stream);
    return listing;
}

bool SysPath::CreateDir(std::string_view path) {
    if (path.empty()) return true;

    std::string made = path.starts_with('/') ? "/" : "";
    for (const std::string& part : myStrUtil::split(path, kSeparators)) {
        made += part + '/';
        // The result is ignored because mkdir also fails for a directory that exists already.
        // "a/b" tries "a/" and then "a/b/", parents first, and the check after the loop decides.
        mkdir(made.c_str(), 0777);
    }
    return isDirectory(made);
}

bool SysPath::CreateFileByPath(const std::string& path) {
    // A bare file name has an empty directory part, for which CreateDir returns true, so the file
    // is created in the working directory.
    return CreateDir(XFileHelper::GetFilePath(path)) && XFileHelper::CreateFile(path);
}

}  // namespace quellix
