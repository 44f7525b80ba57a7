/*
 * Reads markup by recursive descent and collects text segments in document order, each pointing at
 * the path of its enclosing elements. Parse resets the state and starts DataParse, which reads
 * content and hands possible elements to tryElement; AtomParse reads a tag with its attributes and
 * calls DataParse again for values and nested content. m_token carries the latest text from
 * DataParse to its caller. A failed element is rolled back and its bytes are read as text, with
 * m_steps and m_budget limiting how often that can happen.
 */
#include "extensions/controls/richtext/mini_html_parser.h"

#include <cstring>

namespace quellix {
namespace {

// Digits and hyphens end a name. A tag written as h1 is thus read as the name h, the 1 starts no
// attribute, and the whole tag stays text.
bool isNameByte(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

/// The length of the line break starting at `p`, or 0.
size_t lineBreakAt(const char* p) {
    if (BeginWith(p, "<br>")) return 4;
    if (BeginWith(p, "<br/>")) return 5;
    return 0;
}

}  // namespace

bool IsSpace(char c) { return c == '\t' || c == ' '; }

const char* Eat(const char* p) {
    while (IsSpace(*p)) ++p;
    return p;
}

bool BeginWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

const std::vector<myCCMiniHtmlParser::Data>& myCCMiniHtmlParser::Parse(const char* markup) {
    m_data.clear();
    m_open.clear();
    m_elements.clear();
    m_failed.clear();
    m_steps = 0;
    m_unwinding = false;
    ResetData();
    if (!markup) return m_data;
    m_end = markup + std::strlen(markup);
    // Allows kMaxDepth + 1 = 65 looks at each byte on average: markup of 100 bytes gets 6500 steps
    // before tryElement refuses further elements.
    m_budget = (kMaxDepth + 1) * static_cast<size_t>(m_end - markup);
    m_lastClose = nullptr;
    for (const char* p = markup; p + 1 < m_end; ++p) {
        if (p[0] == '<' && p[1] == '/' && (p == markup || p[-1] != '\\')) m_lastClose = p;
    }
    DataParse(markup, "", true);
    return m_data;
}

const char* myCCMiniHtmlParser::Str(const char* p) {
    const char* const start = p;
    while (isNameByte(*p)) ++p;
    m_steps += static_cast<size_t>(p - start);
    return p;
}

void myCCMiniHtmlParser::AddDataSegment(size_t index, bool isBreak) {
    static const std::vector<const Atom*> kTopLevel;
    // Points at the path inside the open element instead of copying it, so that element must stay
    // at its address in m_elements for as long as the segments are used.
    const Atoms atoms(m_open.empty() ? &kTopLevel : &m_open.back()->path);
    m_data.insert(m_data.begin() + static_cast<std::ptrdiff_t>(index), Data{isBreak, m_token, atoms});
}

const char* myCCMiniHtmlParser::DataParse(const char* p, const char* terminator, bool parseElements) {
    const char* runStart = p;
    // Where the text before the next element belongs. That element's own segments are already in
    // m_data when the text is added, so the text is inserted at this index to keep document order.
    size_t index = m_data.size();
    const char* const first = p;
    while (p < m_end) {
        ++m_steps;
        if (*terminator && *p == *terminator && (p == first || p[-1] != '\\') && BeginWith(p, terminator)) break;
        if (const size_t length = lineBreakAt(p)) {
            ToData(runStart, p);
            if (!m_token.empty()) AddDataSegment(index, false);
            ToData(p, p + length);
            AddDataSegment(m_data.size(), true);
            p += length;
            runStart = p;
            index = m_data.size();
            continue;
        }
        const char* end = nullptr;
        if (parseElements && *p == '<') {
            if (tryElement(p, &end)) {
                ToData(runStart, p);
                if (!m_token.empty()) AddDataSegment(index, false);
                p = end;
                runStart = p;
                index = m_data.size();
                continue;
            }
            if (m_unwinding) {
                // The contents of elements still open give up as well. At the top level the flag
                // is cleared and the '<' is passed over as plain text.
                if (!m_open.empty()) return p;
                m_unwinding = false;
            }
        }
        ++p;
    }
    // Attribute values add no text segment here; AtomParse picks the value up from m_token.
    ToData(runStart, p);
    if (parseElements && !m_token.empty()) AddDataSegment(index, false);
    return p;
}

bool myCCMiniHtmlParser::tryElement(const char* p, const char** end) {
    if (m_open.size() >= kMaxDepth || m_failed.contains(p) || m_steps > m_budget) return false;
    const size_t segments = m_data.size(), elements = m_elements.size();
    if (AtomParse(p, end)) return true;
    // Its content is read again as the enclosing content: it must not stay behind from this try.
    m_data.resize(segments);
    m_elements.resize(elements);
    m_failed.insert(p);
    return false;
}

bool myCCMiniHtmlParser::AtomParse(const char* p, const char** end) {
    if (p >= m_end) {
        *end = p;
        return true;
    }
    if (*p != '<') return false;
    const char* nameEnd = AtomNameParse(p + 1);
    if (nameEnd == p + 1) return false;
    Element& element = m_elements.emplace_back();
    element.atom.name.assign(p + 1, nameEnd);
    if (!m_open.empty()) element.path = m_open.back()->path;
    element.path.push_back(&element.atom);
    m_open.push_back(&element);
    auto fail = [this] {
        m_open.pop_back();
        return false;
    };
    // A content that ends without its close: the elements around it stop reading theirs, and the markup's top level
    // reads on after the outermost of them.
    auto unwind = [this, &fail] {
        m_unwinding = true;
        return fail();
    };

    p = nameEnd;
    for (;;) {
        p = Eat(p);
        if (BeginWith(p, "/>")) {
            // A self-closed element gets one segment with empty text, which is how an image tag
            // without content reaches the consumer.
            ResetData();
            AddDataSegment(m_data.size(), false);
            m_open.pop_back();
            *end = p + 2;
            return true;
        }
        if (*p == '/') return fail();
        if (*p == '>') {
            // Content ends only at a "</": without one ahead, this element cannot close. Nor then can any element
            // around it, whose content reads the same bytes, so they all fail at once.
            if (!m_lastClose || m_lastClose <= p) return unwind();
            const char* stop = DataParse(p + 1, "</", true);
            if (m_unwinding || !BeginWith(stop, "</")) return unwind();
            // The closing name is skipped without comparing it with the opening one, so an opened
            // b may be closed by an i.
            const char* close = Eat(Str(stop + 2));
            if (*close != '>') return unwind();
            m_open.pop_back();
            *end = close + 1;
            return true;
        }
        const char* attrEnd = AttrNameParse(p);
        if (attrEnd == p) return fail();
        std::string name(p, attrEnd);
        p = Eat(attrEnd);
        if (*p != '=') return fail();
        p = Eat(p + 1);
        if (*p != '\'' && *p != '"') return fail();
        const char quote[] = {*p, '\0'};
        const char* valueEnd = DataParse(p + 1, quote, false);
        if (*valueEnd != quote[0]) return fail();
        element.atom.attrs.push_back({std::move(name), m_token});
        p = valueEnd + 1;
    }
}

}  // namespace quellix
