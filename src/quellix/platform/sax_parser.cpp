/*
 * Runs libxml2's SAX parser over a document in memory and hands its callbacks to the delegator,
 * which travels through the parser as the user context. Until `init` has accepted the encoding and
 * a delegator is set, `parse` returns false without an event.
 */
#include "quellix/platform/sax_parser.h"

#include <libxml/parser.h>

#include <climits>
#include <cstring>

namespace quellix {
namespace {

CCSAXDelegator* delegatorOf(void* ctx) { return static_cast<CCSAXDelegator*>(ctx); }
const char* text(const xmlChar* value) { return reinterpret_cast<const char*>(value); }

void onStart(void* ctx, const xmlChar* name, const xmlChar** attributes) {
    delegatorOf(ctx)->startElement(ctx, text(name), reinterpret_cast<const char**>(attributes));
}
void onEnd(void* ctx, const xmlChar* name) { delegatorOf(ctx)->endElement(ctx, text(name)); }
// The text has no terminating null, so the length must go with it.
void onText(void* ctx, const xmlChar* value, int length) { delegatorOf(ctx)->textHandler(ctx, text(value), length); }
// Faults end the parse through its result; they are not printed.
void onFault(void*, const char*, ...) {}

}  // namespace

bool CCSAXParser::init(const char* encoding) {
    m_ready = encoding && std::strcmp(encoding, "UTF-8") == 0;
    return m_ready;
}

bool CCSAXParser::parse(const char* data, size_t length) {
    if (!m_ready || !m_delegator || !data || length > INT_MAX) return false;
    xmlSAXHandler handler;
    // Callbacks left null are skipped, and the zeroed `initialized` field selects the SAX1 element
    // callbacks set below.
    std::memset(&handler, 0, sizeof handler);
    handler.startElement = onStart;
    handler.endElement = onEnd;
    handler.characters = onText;
    handler.warning = onFault;
    handler.error = onFault;
    handler.fatalError = onFault;
    return xmlSAXUserParseMemory(&handler, m_delegator, data, static_cast<int>(length)) == 0;
}

std::string CCSAXParser::attribute(const char** attributes, const char* name) {
    if (!attributes) return {};
    // With a, 1, b, 2, null, looking for b matches on the second step and gives 2.
    for (const char** pair = attributes; pair[0] && pair[1]; pair += 2) {
        if (std::strcmp(pair[0], name) == 0) return pair[1];
    }
    return {};
}

}  // namespace quellix
