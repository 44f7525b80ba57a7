#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quellix {

/// Operations on byte strings and on paths as text. Case means the ASCII letters only.
class myStrUtil {
public:
    static inline const std::string BLANK;

    /// Removes blanks, tabs and carriage returns. Line feeds stay; stored texts rely on this.
    static void trim(std::string& text, bool left = true, bool right = true);
    static void toLowerCase(std::string& text);
    static void toUpperCase(std::string& text);
    static bool equalsIgnoringCase(std::string_view first, std::string_view second);

    /// False for an empty pattern. With `lowerCase` the text is lower-cased, but the pattern is not.
    static bool startsWith(std::string_view text, std::string_view pattern, bool lowerCase);
    static bool endsWith(std::string_view text, std::string_view pattern, bool lowerCase);
    /// A '*' in the pattern stands for everything up to the next occurrence of the character that follows it.
    static bool match(std::string_view text, std::string_view pattern, bool caseSensitive);
    static std::string replaceAll(std::string_view text, std::string_view what, std::string_view with);

    /// Leading empty items add no separator.
    static std::string join(std::span<const std::string> items, std::string_view separator);
    /// Appends the pieces between occurrences of the whole `separator`. Only an empty last piece is left out.
    static void Split(std::string_view text, std::string_view separator, std::vector<std::string>& pieces);
    /// The pieces between runs of any of the `delimiters`; an empty text gives one empty piece.
    /// After `maxSplits` (0 for no limit) the rest is the last piece.
    static std::vector<std::string> split(std::string_view text, std::string_view delimiters, unsigned maxSplits = 0,
                                          bool preserveDelimiters = false);
    /// Like `split`, but a token that starts with one of the `quotes` runs to the next one of the same kind.
    static std::vector<std::string> tokenise(std::string_view text, std::string_view delimiters,
                                             std::string_view quotes, unsigned maxSplits = 0);

    /// Only '/' as the separator, and one at the end.
    static std::string standardisePath(std::string_view path);
    /// Without leading or doubled separators, and with "./" and "../" resolved as far as they can be.
    static std::string normalizeFilePath(std::string_view path, bool makeLowerCase);
    static std::string combinePath(std::string directory, std::string name);
    /// `directory` keeps its last '/'.
    static void splitFilename(std::string_view path, std::string& name, std::string& directory);
    /// `extension` has no dot.
    static void splitBaseFilename(std::string_view name, std::string& base, std::string& extension);
    static void splitFullFilename(std::string_view path, std::string& base, std::string& extension,
                                  std::string& directory);
};

}  // namespace quellix
