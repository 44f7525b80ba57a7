#pragma once

#include <string>
#include <unordered_set>
#include <vector>

namespace quellix {

bool IsSpace(char c);
/// The first position at or after `p` that is no space or tab.
const char* Eat(const char* p);
/// An empty prefix always matches.
bool BeginWith(const char* s, const char* prefix);

/// Turns the rich label's HTML-like markup into a flat list of text segments, each with the stack of elements that
/// encloses it. It gives no tag a meaning, and it is lenient: what does not parse as an element stays text.
///
///     markup   := (text | element | "<br>" | "<br/>")*
///     element  := "<" name (spaces? attr)* spaces? ("/>" | ">" markup "</" name spaces? ">")
///     attr     := name spaces? "=" spaces? ("'" value "'" | '"' value '"')
///     name     := [A-Za-z_]+
///
/// A backslash keeps the next terminator (a content's "</", a value's closing quote) from ending the scan, and stays
/// in the text. An element that never closes, or that lies more than `kMaxDepth` elements deep, stays text, and its
/// content is read once, as the enclosing content. A position where an element failed is not tried again, so hostile
/// markup costs at most one pass over it for each of its enclosing elements.
class myCCMiniHtmlParser {
public:
    static constexpr size_t kMaxDepth = 64;

    struct Attr {
        std::string name;
        std::string value;
    };
    struct Atom {
        std::string name;
        std::vector<Attr> attrs;
    };
    struct Data {
        bool isBreak = false;
        std::string text;
        /// The enclosing elements, outermost first.
        std::vector<Atom> atoms;
    };

    /// Valid until the next `Parse`.
    const std::vector<Data>& Parse(const char* markup);

private:
    const char* Str(const char* p) const;
    const char* AtomNameParse(const char* p) const { return Str(p); }
    const char* AttrNameParse(const char* p) const { return Str(p); }
    void ToData(const char* from, const char* to) { m_token.assign(from, to); }
    void ResetData() { m_token.clear(); }
    void AddDataSegment(size_t index, bool isBreak);
    const char* DataParse(const char* p, const char* terminator, bool parseElements);
    bool AtomParse(const char* p, const char** end);
    /// The element at `p`, its segments taken back when it fails.
    bool tryElement(const char* p, const char** end);

    std::string m_token;
    std::vector<Atom> m_atoms;
    std::vector<Data> m_data;
    const char* m_end = nullptr;
    /// The last "</" that no backslash keeps from ending a content.
    const char* m_lastClose = nullptr;
    /// Where an element once failed to parse.
    std::unordered_set<const char*> m_failed;
};

}  // namespace quellix
