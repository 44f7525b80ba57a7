#pragma once

#include <cstddef>
#include <string>

namespace quellix {

/// Told of each element and each run of text as the parser meets them. `attributes` alternates names and values
/// and ends with a null; it is null for an element without attributes.
class CCSAXDelegator {
public:
    virtual void startElement(void* ctx, const char* name, const char** attributes) = 0;
    virtual void endElement(void* ctx, const char* name) = 0;
    virtual void textHandler(void* ctx, const char* text, int length) = 0;

protected:
    ~CCSAXDelegator() = default;
};

/// An event parser for XML documents held in memory.
class CCSAXParser {
public:
    /// Only "UTF-8" is read; any other encoding is refused.
    bool init(const char* encoding);
    void setDelegator(CCSAXDelegator* delegator) { m_delegator = delegator; }
    /// False when the document is not well formed; the events before the fault have been delivered.
    bool parse(const char* data, size_t length);

    /// The value of an attribute in a start element's list; empty when it is missing.
    static std::string attribute(const char** attributes, const char* name);

private:
    CCSAXDelegator* m_delegator = nullptr;
    bool m_ready = false;
};

}  // namespace quellix
