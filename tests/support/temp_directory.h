#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quellix {

/// A new empty directory that is removed, with all it holds, at the end of the test.
class TempDirectory {
public:
    TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    ~TempDirectory();

    const std::string& path() const { return m_path; }
    std::string operator/(std::string_view name) const { return m_path + "/" + std::string(name); }

    /// Creates the file with its directories, and returns its path.
    std::string write(std::string_view name, std::string_view contents) const;
    std::optional<std::string> read(std::string_view name) const;
    /// Creates a zip file (a package, say) with these entries, deflated, and returns its path.
    std::string writeZip(std::string_view name,
                         std::initializer_list<std::pair<const char*, std::string>> entries) const;

private:
    std::string m_path;
};

}  // namespace quellix
