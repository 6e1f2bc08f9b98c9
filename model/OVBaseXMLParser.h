#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVString.h"
#include "model/OVXMLAttributes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

// The base of every response parser. A parser reads one response document as a stream of
// events, keeps the common envelope of the "Response" element (status, code, msg, stime)
// and gathers element text for the derived parsers.
//
// How a derived parser captures an element's text: its startElement sets collectText_
// and then calls the base startElement, which starts an empty current text; its
// endElement takes currentText(), clears collectText_ and then calls the base
// endElement, which drops the current text. Derived parsers always call the base
// startElement/endElement after their own handling, with the same arguments, so that the
// envelope is read whatever the parser.
class OVBaseXMLParser {
public:
    OVBaseXMLParser();
    virtual ~OVBaseXMLParser();
    OVBaseXMLParser(const OVBaseXMLParser&) = delete;
    OVBaseXMLParser& operator=(const OVBaseXMLParser&) = delete;

    virtual void startDocument();
    virtual void endDocument();
    // Names are UTF-8, exactly as the document spells them, with their lengths (not
    // NUL-terminated): parsers only compare them with names of their own, and a name
    // compares the same in UTF-8 as in any other encoding. qualifiedName is
    // "prefix:local" for a prefixed name.
    virtual void startElement(const char* namespaceUri, size_t namespaceUriLength,
                              const char* localName, size_t localNameLength,
                              const char* qualifiedName, size_t qualifiedNameLength,
                              const OVXMLAttributes& attributes);
    virtual void endElement(const char* namespaceUri, size_t namespaceUriLength,
                            const char* localName, size_t localNameLength,
                            const char* qualifiedName, size_t qualifiedNameLength);
    // Character data, called only while collectText_ is set: text outside the elements a
    // parser collects is never converted.
    virtual void characters(const char16_t* text, size_t length);
    // Back to the empty state: no text being collected, and the four envelope strings
    // empty (not null). Overrides call the base first.
    virtual void reset();

    // Reads text (the whole response, NUL-terminated UTF-16; null reads as empty). True
    // whenever the reader ran, also when the document turned out not to be well formed:
    // what was read before the error stays in the parser, and callers judge the response
    // by its envelope and data. False (and the parser reset) only when no reader could be
    // created.
    bool parse(const char16_t* text);
    bool parse(const OVString* text) { return parse(OVString::textOf(text)); }
    // The same for a body as it came from the network, as UTF-8 bytes: exactly what
    // parse(const char16_t*) gives for those bytes converted to UTF-16 (a NUL ends the
    // text; malformed sequences read as U+FFFD), without converting well-formed text.
    bool parseUtf8(std::string_view body);

    OVAutoPtr<OVString> status() const { return status_; }
    OVAutoPtr<OVString> code() const { return code_; }
    OVAutoPtr<OVString> msg() const { return msg_; }
    OVAutoPtr<OVString> stime() const { return stime_; }

    // The last parse's reader error, empty when the document was read to its end.
    const std::string& lastError() const { return lastError_; }

    // --- value rules shared by every derived parser ---

    // Decimal integer: leading white space and a sign accepted, stops at the first
    // non-digit; no digits (or null) gives 0.
    static int32_t intValueOf(const OVString* text);
    // True only for the exact text "true".
    static bool boolValueOf(const OVString* text);
    // Exact, case-sensitive comparison of an element or attribute name.
    static bool nameIs(const char* name, size_t length, std::string_view expected) {
        return std::string_view(name, length) == expected;
    }

    // The longest text kept for one element, in UTF-16 units. The service's longest texts
    // (lyrics, reviews, biographies) are a few thousand characters; anything beyond the
    // limit is dropped so that one element cannot hold on to an outsized share of a
    // hostile document.
    static constexpr size_t kMaxTextLength = 1u << 20;

protected:
    // The text gathered so far for the element being collected, or null when nothing is
    // being collected. The string is the parser's; take a reference to keep it.
    OVAutoPtr<OVString> currentText();

    // Some documents carry their outcome in elements rather than in the envelope's
    // attributes; their parsers overwrite the envelope with these.
    void setStatus(OVAutoPtr<OVString> status) { status_ = std::move(status); }
    void setCode(OVAutoPtr<OVString> code) { code_ = std::move(code); }
    void setMsg(OVAutoPtr<OVString> msg) { msg_ = std::move(msg); }

    // While set, character data is appended to the current text.
    bool collectText_ = false;

private:
    class OVXMLParserInternal;

    // Reads document, well-formed UTF-8.
    bool parseDocument(std::string_view document);

    // The current text is gathered in a growable buffer and turned into a string only when
    // asked for: the reader may split a long text into very many pieces, and appending
    // each to an immutable string would copy the text once per piece.
    bool hasCurrentText_ = false;
    std::u16string currentBuffer_;
    OVAutoPtr<OVString> currentText_;

    OVAutoPtr<OVString> stime_;
    OVAutoPtr<OVString> status_;
    OVAutoPtr<OVString> code_;
    OVAutoPtr<OVString> msg_;
    std::string lastError_;
};
