#pragma once

#include <deque>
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
/// in the text. An element that lies more than `kMaxDepth` elements deep stays text. So does one that never closes,
/// and with it every element around it, whose contents hold the same bytes: the markup's top level reads their
/// contents again. A position where an element failed is not tried again, and once the parser has looked at the
/// markup `kMaxDepth` + 1 times over, it tries no more elements; so hostile markup costs a bounded number of passes.
/// Each element is kept once, and segments share their stacks, so memory is linear in the markup's length.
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
    /// A segment's enclosing elements, outermost first: a view of elements that the parser holds.
    class Atoms {
    public:
        class iterator {
        public:
            explicit iterator(const Atom* const* at) : m_at(at) {}
            const Atom& operator*() const { return **m_at; }
            const Atom* operator->() const { return *m_at; }
            iterator& operator++() {
                ++m_at;
                return *this;
            }
            bool operator==(const iterator&) const = default;

        private:
            const Atom* const* m_at;
        };
        Atoms() = default;
        explicit Atoms(const std::vector<const Atom*>* path) : m_path(path) {}
        iterator begin() const { return iterator(m_path ? m_path->data() : nullptr); }
        iterator end() const { return iterator(m_path ? m_path->data() + m_path->size() : nullptr); }
        size_t size() const { return m_path ? m_path->size() : 0; }
        bool empty() const { return size() == 0; }
        const Atom& operator[](size_t index) const { return *(*m_path)[index]; }

    private:
        const std::vector<const Atom*>* m_path = nullptr;
    };
    struct Data {
        bool isBreak = false;
        std::string text;
        /// The enclosing elements, outermost first.
        Atoms atoms;
    };

    /// Valid until the next `Parse`.
    const std::vector<Data>& Parse(const char* markup);
    /// The bytes that the last `Parse` looked at, counting a byte once for each time it was looked at: the work that
    /// hostile markup is bounded by.
    size_t Steps() const { return m_steps; }

private:
    /// An element as parsed, with the path of elements down to it.
    struct Element {
        Atom atom;
        std::vector<const Atom*> path;
    };

    const char* Str(const char* p);
    const char* AtomNameParse(const char* p) { return Str(p); }
    const char* AttrNameParse(const char* p) { return Str(p); }
    void ToData(const char* from, const char* to) { m_token.assign(from, to); }
    void ResetData() { m_token.clear(); }
    void AddDataSegment(size_t index, bool isBreak);
    const char* DataParse(const char* p, const char* terminator, bool parseElements);
    bool AtomParse(const char* p, const char** end);
    /// The element at `p`, its segments and elements taken back when it fails.
    bool tryElement(const char* p, const char** end);

    std::string m_token;
    /// Every element of the segments, and those being parsed; a deque, so that paths and segments may point at them.
    std::deque<Element> m_elements;
    /// The open elements, innermost last.
    std::vector<Element*> m_open;
    std::vector<Data> m_data;
    const char* m_end = nullptr;
    /// The last "</" that no backslash keeps from ending a content.
    const char* m_lastClose = nullptr;
    /// Where an element once failed to parse, or lay too deep.
    std::unordered_set<const char*> m_failed;
    size_t m_steps = 0;
    /// Past this many steps no element is tried: the rest is text.
    size_t m_budget = 0;
    /// Set while the elements around one whose content ended without its close fail in turn.
    bool m_unwinding = false;
};

}  // namespace quellix
