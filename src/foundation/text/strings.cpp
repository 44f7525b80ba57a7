/*
 * Edits, compares, cuts and joins byte strings, and takes paths apart or puts them together as
 * plain text. Case goes through `lower` and `upper`, which leave bytes outside the ASCII letters
 * unchanged, so multi-byte characters survive. `splitFilename` turns backslashes into '/' before
 * it cuts at the last one; `normalizeFilePath` builds on it with `split` and `join`, and
 * `splitFullFilename` chains it with `splitBaseFilename`. No call leaves state behind for another.
 */
#include "foundation/text/strings.h"

#include <algorithm>

namespace quellix {
namespace {

constexpr size_t kNone = std::string_view::npos;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Lower-casing applies to `text` alone, so with `lowerCase` the pattern ".png" matches ".PNG",
// while a pattern with a capital letter matches nothing.
bool isPattern(std::string_view text, std::string_view pattern, bool lowerCase) {
    return !pattern.empty() && (lowerCase ? std::ranges::equal(text, pattern, {}, lower) : text == pattern);
}

std::string withForwardSlashes(std::string_view path) { return myStrUtil::replaceAll(path, "\\", "/"); }

}  // namespace

void myStrUtil::trim(std::string& text, bool left, bool right) {
    constexpr const char* kBlanks = " \t\r";
    // For a text of blanks alone the search gives npos, and npos + 1 wraps to 0, so everything is
    // erased.
    if (right) text.erase(text.find_last_not_of(kBlanks) + 1);
    if (left) text.erase(0, text.find_first_not_of(kBlanks));
}

void myStrUtil::toLowerCase(std::string& text) { std::ranges::transform(text, text.begin(), lower); }

void myStrUtil::toUpperCase(std::string& text) { std::ranges::transform(text, text.begin(), upper); }

bool myStrUtil::equalsIgnoringCase(std::string_view first, std::string_view second) {
    return std::ranges::equal(first, second, {}, lower, lower);
}

bool myStrUtil::startsWith(std::string_view text, std::string_view pattern, bool lowerCase) {
    // A text shorter than the pattern gives a shorter piece, which then compares unequal.
    return isPattern(text.substr(0, pattern.size()), pattern, lowerCase);
}

bool myStrUtil::endsWith(std::string_view text, std::string_view pattern, bool lowerCase) {
    // The size test comes first because the subtraction would wrap for a text shorter than the
    // pattern.
    return text.size() >= pattern.size() && isPattern(text.substr(text.size() - pattern.size()), pattern, lowerCase);
}

// Walks both strings together and remembers the latest star. For "aab" and "*ab" the star first
// stops at the first 'a'; the next 'a' is not 'b', so the star is tried again from there, finds
// the second 'a', and the match succeeds.
bool myStrUtil::match(std::string_view text, std::string_view pattern, bool caseSensitive) {
    const auto same = [&](char a, char b) { return caseSensitive ? a == b : lower(a) == lower(b); };
    size_t inText = 0, inPattern = 0, lastStar = kNone;
    while (inText < text.size() && inPattern < pattern.size()) {
        if (pattern[inPattern] == '*') {
            lastStar = inPattern++;
            if (inPattern == pattern.size()) return true;
            while (inText < text.size() && !same(text[inText], pattern[inPattern])) ++inText;
        } else if (same(text[inText], pattern[inPattern])) {
            ++inText;
            ++inPattern;
        } else if (lastStar != kNone) {
            // Goes back in the pattern but not in the text. The star branch runs next and records
            // the star again.
            inPattern = lastStar;
            lastStar = kNone;
        } else {
            return false;
        }
    }
    return inText == text.size() && inPattern == pattern.size();
}

std::string myStrUtil::replaceAll(std::string_view text, std::string_view what, std::string_view with) {
    std::string result;
    // The search goes on behind each replaced piece, so inserted text is not searched again:
    // replacing "aa" with "b" in "aaa" gives "ba". An empty `what` would be found forever, hence
    // the test.
    for (size_t found; !what.empty() && (found = text.find(what)) != kNone; text.remove_prefix(found + what.size())) {
        result.append(text.substr(0, found)).append(with);
    }
    return result.append(text);
}

std::string myStrUtil::join(std::span<const std::string> items, std::string_view separator) {
    std::string result;
    for (const std::string& item : items) {
        // Tests the result rather than the position: "", "a", "", "b" joined with "," give "a,,b".
        if (!result.empty()) result += separator;
        result += item;
    }
    return result;
}

void myStrUtil::Split(std::string_view text, std::string_view separator, std::vector<std::string>& pieces) {
    for (size_t found; !separator.empty() && (found = text.find(separator)) != kNone;) {
        pieces.emplace_back(text.substr(0, found));
        text.remove_prefix(found + separator.size());
    }
    // "a,,b," split at "," appends "a", "" and "b".
    if (!text.empty()) pieces.emplace_back(text);
}

std::vector<std::string> myStrUtil::split(std::string_view text, std::string_view delimiters, unsigned maxSplits,
                                          bool preserveDelimiters) {
    std::vector<std::string> pieces;
    for (size_t start = 0, pass = 0; start != kNone; ++pass) {
        const size_t end = text.find_first_of(delimiters, start);
        // `pass` counts rounds, not pieces, so a leading delimiter uses one up: ",a,b" with a
        // limit of 1 gives the single piece "a,b".
        if (end == kNone || (maxSplits != 0 && pass == maxSplits)) {
            pieces.emplace_back(text.substr(start));
            break;
        }
        // Skips the whole run of delimiters. When the run ends the text, `next` is npos: the loop
        // stops without an empty last piece, and the substr below is cut at the end of the text.
        const size_t next = text.find_first_not_of(delimiters, end);
        if (end != start) {
            pieces.emplace_back(text.substr(start, end - start));
            if (preserveDelimiters) pieces.emplace_back(text.substr(end, next - end));
        }
        start = next;
    }
    return pieces;
}

std::vector<std::string> myStrUtil::tokenise(std::string_view text, std::string_view delimiters,
                                             std::string_view quotes, unsigned maxSplits) {
    // An unquoted token also ends at a quote, so a quoted one may follow it without a delimiter
    // between them.
    const std::string tokenEnds = std::string(delimiters).append(quotes);
    std::vector<std::string> tokens;
    for (size_t start = text.find_first_not_of(delimiters); start != kNone;) {
        const bool isQuoted = quotes.find(text[start]) != kNone;
        // The closing quote is searched for before `start` moves past the opening one. For a quote
        // that is never closed, `end` is npos and the rest becomes the last token.
        const size_t end = isQuoted ? text.find(text[start], start + 1) : text.find_first_of(tokenEnds, start);
        if (isQuoted) ++start;
        if (end == kNone || (maxSplits != 0 && tokens.size() == maxSplits)) {
            tokens.emplace_back(text.substr(start));
            break;
        }
        tokens.emplace_back(text.substr(start, end - start));
        // Steps over a closing quote. After an unquoted token `end` may be an opening quote, which
        // has to stay for the next round.
        start = text.find_first_not_of(delimiters, isQuoted ? end + 1 : end);
    }
    return tokens;
}

std::string myStrUtil::standardisePath(std::string_view path) {
    std::string result = withForwardSlashes(path);
    if (!result.empty() && result.back() != '/') result += '/';
    return result;
}

std::string myStrUtil::normalizeFilePath(std::string_view path, bool makeLowerCase) {
    std::string directory, name;
    splitFilename(path, name, directory);

    std::vector<std::string> parts;
    for (std::string& part : split(directory, "/")) {
        // A ".." removes the part before it; with none left, or after another "..", it is kept.
        // "a/./b/../c.png" becomes "a/c.png", and "../../x" stays as it is.
        if (part == ".." && !parts.empty() && parts.back() != "..") {
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
    }
    // The name goes in even when empty, so "a/" keeps its final '/' through the join.
    parts.push_back(std::move(name));

    std::string result = join(parts, "/");
    if (makeLowerCase) toLowerCase(result);
    return result;
}

std::string myStrUtil::combinePath(std::string directory, std::string name) {
    trim(directory);
    trim(name);
    if (directory.empty()) return name;
    if (!directory.ends_with('/') && !directory.ends_with('\\')) directory += '/';
    // Drops one leading separator of the name, since the directory now ends in one: "a/" and "/b"
    // give "a/b".
    return directory.append(name, name.starts_with('/') || name.starts_with('\\') ? 1 : 0);
}

// The results are cut from a copy, since a caller may pass one of them as the path too.
void myStrUtil::splitFilename(std::string_view path, std::string& name, std::string& directory) {
    const std::string whole = withForwardSlashes(path);
    // Without a '/' the npos wraps to 0: all of the path is the name and the directory is empty.
    const size_t nameStart = whole.rfind('/') + 1;
    name = whole.substr(nameStart);
    directory = whole.substr(0, nameStart);
}

void myStrUtil::splitBaseFilename(std::string_view name, std::string& base, std::string& extension) {
    // Copied because `splitFullFilename` passes the same string as `name` and `base`.
    const std::string whole(name);
    const size_t dot = whole.rfind('.');
    // Cuts at the last dot, so "a.tar.gz" gives "a.tar" and "gz". Without a dot, npos takes the
    // whole name.
    base = whole.substr(0, dot);
    extension = dot == kNone ? "" : whole.substr(dot + 1);
}

void myStrUtil::splitFullFilename(std::string_view path, std::string& base, std::string& extension,
                                  std::string& directory) {
    splitFilename(path, base, directory);
    splitBaseFilename(base, base, extension);
}

}  // namespace quellix
