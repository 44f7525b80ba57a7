#include "extensions/controls/mini_html_parser.h"

#include <cstring>

namespace quellix {
namespace {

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
    m_atoms.clear();
    m_failed.clear();
    ResetData();
    if (!markup) return m_data;
    m_end = markup + std::strlen(markup);
    m_lastClose = nullptr;
    for (const char* p = markup; p + 1 < m_end; ++p) {
        if (p[0] == '<' && p[1] == '/' && (p == markup || p[-1] != '\\')) m_lastClose = p;
    }
    DataParse(markup, "", true);
    return m_data;
}

const char* myCCMiniHtmlParser::Str(const char* p) const {
    while (isNameByte(*p)) ++p;
    return p;
}

void myCCMiniHtmlParser::AddDataSegment(size_t index, bool isBreak) {
    m_data.insert(m_data.begin() + static_cast<std::ptrdiff_t>(index), Data{isBreak, m_token, m_atoms});
}

const char* myCCMiniHtmlParser::DataParse(const char* p, const char* terminator, bool parseElements) {
    const char* runStart = p;
    size_t index = m_data.size();
    const char* const first = p;
    while (p < m_end) {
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
        if (parseElements && *p == '<' && tryElement(p, &end)) {
            ToData(runStart, p);
            if (!m_token.empty()) AddDataSegment(index, false);
            p = end;
            runStart = p;
            index = m_data.size();
            continue;
        }
        ++p;
    }
    ToData(runStart, p);
    if (parseElements && !m_token.empty()) AddDataSegment(index, false);
    return p;
}

bool myCCMiniHtmlParser::tryElement(const char* p, const char** end) {
    if (m_atoms.size() >= kMaxDepth || m_failed.contains(p)) return false;
    const size_t segments = m_data.size();
    if (AtomParse(p, end)) return true;
    // Its content is read again as the enclosing content: it must not stay behind from this try.
    m_data.resize(segments);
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
    m_atoms.push_back({std::string(p + 1, nameEnd), {}});
    auto fail = [this] {
        m_atoms.pop_back();
        return false;
    };

    p = nameEnd;
    for (;;) {
        p = Eat(p);
        if (BeginWith(p, "/>")) {
            ResetData();
            AddDataSegment(m_data.size(), false);
            m_atoms.pop_back();
            *end = p + 2;
            return true;
        }
        if (*p == '/') return fail();
        if (*p == '>') {
            // Content ends only at a "</": without one ahead, this element cannot close.
            if (!m_lastClose || m_lastClose <= p) return fail();
            const char* stop = DataParse(p + 1, "</", true);
            if (!BeginWith(stop, "</")) return fail();
            const char* close = Eat(Str(stop + 2));
            if (*close != '>') return fail();
            m_atoms.pop_back();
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
        m_atoms.back().attrs.push_back({std::move(name), m_token});
        p = valueEnd + 1;
    }
}

}  // namespace quellix
