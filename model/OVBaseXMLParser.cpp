#include "model/OVBaseXMLParser.h"

#include "platform/text/TextCodec.h"
#include "platform/xml/XmlReader.h"

#include <algorithm>

// The bridge from the reader's UTF-8 events to the parser's UTF-16 callbacks. It lives
// only for one parse and never reports an error to the reader: the parser ignores what it
// does not know instead of aborting.
class OVBaseXMLParser::OVXMLParserInternal : public platform::XmlHandler {
public:
    explicit OVXMLParserInternal(OVBaseXMLParser* parser) : parser_(parser) {}

    void startDocument() override { parser_->startDocument(); }
    void endDocument() override { parser_->endDocument(); }

    void startElement(std::string_view namespaceUri, std::string_view localName,
                      std::string_view qualifiedName,
                      const platform::XmlAttributes& attributes) override {
        OVXMLAttributes wrapped(attributes);
        parser_->startElement(namespaceUri.data(), namespaceUri.size(), localName.data(),
                              localName.size(), qualifiedName.data(), qualifiedName.size(),
                              wrapped);
    }

    void endElement(std::string_view namespaceUri, std::string_view localName,
                    std::string_view qualifiedName) override {
        parser_->endElement(namespaceUri.data(), namespaceUri.size(), localName.data(),
                            localName.size(), qualifiedName.data(), qualifiedName.size());
    }

    void characters(std::string_view text) override {
        // The base drops text nobody collects; converting it would be wasted work.
        if (!parser_->collectText_) {
            return;
        }
        text_.clear();
        platform::TextCodec::appendUtf8AsUtf16(text, text_);
        parser_->characters(text_.c_str(), text_.size());
    }

private:
    OVBaseXMLParser* parser_;
    // One buffer for every piece of collected text, so that widening allocates only when
    // a piece is longer than any before it.
    std::u16string text_;
};

OVBaseXMLParser::OVBaseXMLParser() = default;
OVBaseXMLParser::~OVBaseXMLParser() = default;

void OVBaseXMLParser::startDocument() {}
void OVBaseXMLParser::endDocument() {}

void OVBaseXMLParser::startElement(const char*, size_t, const char* localName,
                                   size_t localNameLength, const char*, size_t,
                                   const OVXMLAttributes& attributes) {
    if (collectText_) {
        // A child element starts: only the text after its start tag counts.
        hasCurrentText_ = true;
        currentBuffer_.clear();
        currentText_ = nullptr;
    }
    if (nameIs(localName, localNameLength, "Response")) {
        attributes.getValueFromName("stime", stime_);
        attributes.getValueFromName("status", status_);
        attributes.getValueFromName("code", code_);
        attributes.getValueFromName("msg", msg_);
    }
}

void OVBaseXMLParser::endElement(const char*, size_t, const char*, size_t, const char*, size_t) {
    if (!collectText_) {
        hasCurrentText_ = false;
        currentBuffer_.clear();
        currentText_ = nullptr;
    }
}

void OVBaseXMLParser::characters(const char16_t* text, size_t length) {
    if (!collectText_) {
        return;
    }
    hasCurrentText_ = true;
    size_t room = kMaxTextLength - std::min(kMaxTextLength, currentBuffer_.size());
    if (room == 0) {
        return;
    }
    currentBuffer_.append(text, std::min(length, room));
    currentText_ = nullptr;
}

void OVBaseXMLParser::reset() {
    collectText_ = false;
    hasCurrentText_ = false;
    currentBuffer_.clear();
    currentText_ = nullptr;
    stime_ = OVString::copy(u"");
    status_ = OVString::copy(u"");
    code_ = OVString::copy(u"");
    msg_ = OVString::copy(u"");
}

OVAutoPtr<OVString> OVBaseXMLParser::currentText() {
    if (!hasCurrentText_) {
        return nullptr;
    }
    if (!currentText_) {
        currentText_ = OVString::copy(currentBuffer_);
    }
    return currentText_;
}

bool OVBaseXMLParser::parse(const char16_t* text) {
    return parseDocument(platform::TextCodec::utf16ToUtf8(
        text != nullptr ? std::u16string_view(text) : std::u16string_view()));
}

bool OVBaseXMLParser::parseUtf8(std::string_view body) {
    if (platform::TextCodec::isPlainUtf8(body)) {
        return parseDocument(body);
    }
    // Malformed or NUL-carrying bytes: read them exactly as their UTF-16 text would be.
    std::u16string text = platform::TextCodec::utf8ToUtf16(body);
    return parse(text.c_str());
}

bool OVBaseXMLParser::parseDocument(std::string_view document) {
    reset();
    OVXMLParserInternal handler(this);
    platform::XmlReader::Result result = platform::XmlReader().parse(document, handler);
    lastError_ = result.error;
    if (!result.ran) {
        reset();
        return false;
    }
    return true;
}

int32_t OVBaseXMLParser::intValueOf(const OVString* text) {
    return OVString::intValueOf(text);
}

bool OVBaseXMLParser::boolValueOf(const OVString* text) {
    return text != nullptr && text->equals(u"true");
}
