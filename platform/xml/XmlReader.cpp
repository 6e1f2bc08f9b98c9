#include "platform/xml/XmlReader.h"

#include "platform/xml/XmlNames.h"

#include <expat.h>

#include <algorithm>
#include <climits>

namespace platform {

namespace {

// The state one parse shares with the reader's callbacks.
struct ParseState {
    XML_Parser parser = nullptr;
    XmlHandler* handler = nullptr;
    size_t maxDepth = 0;
    size_t depth = 0;
    // Set when we stopped the reader ourselves; expat then only says "aborted".
    std::string stopReason;

    void stop(const char* reason) {
        if (stopReason.empty()) {
            stopReason = reason;
        }
        // Returns an error only when the parser is already stopping, which is fine.
        (void)XML_StopParser(parser, XML_FALSE);
    }
};

std::string_view qualified(const XmlNames::Parts& parts, std::string& scratch) {
    if (parts.prefix.empty()) {
        return parts.localName;
    }
    scratch.assign(parts.prefix);
    scratch.push_back(':');
    scratch.append(parts.localName);
    return scratch;
}

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* state = static_cast<ParseState*>(data);
    if (++state->depth > state->maxDepth) {
        state->stop("elements nested too deeply");
        return;
    }
    XmlNames::Parts parts = XmlNames::split(name);
    std::string scratch;
    XmlAttributes attributeView(attributes);
    state->handler->startElement(parts.namespaceUri, parts.localName, qualified(parts, scratch),
                                 attributeView);
}

void XMLCALL onEnd(void* data, const XML_Char* name) {
    auto* state = static_cast<ParseState*>(data);
    if (state->depth > 0) {
        --state->depth;
    }
    XmlNames::Parts parts = XmlNames::split(name);
    std::string scratch;
    state->handler->endElement(parts.namespaceUri, parts.localName, qualified(parts, scratch));
}

void XMLCALL onCharacters(void* data, const XML_Char* text, int length) {
    auto* state = static_cast<ParseState*>(data);
    if (length > 0) {
        state->handler->characters(std::string_view(text, static_cast<size_t>(length)));
    }
}

void XMLCALL onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    // The service's documents never carry a DTD. Refusing it outright removes entity
    // expansion (and every attack built on it) from the table.
    static_cast<ParseState*>(data)->stop("document type declarations are not accepted");
}

void XMLCALL onEntityDecl(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                          const XML_Char*, const XML_Char*, const XML_Char*) {
    static_cast<ParseState*>(data)->stop("entity declarations are not accepted");
}

// Expat takes a document's length as an int, so only a document beyond that is handed over
// in pieces. Anything smaller goes in one call: every piece but the last is read as
// unfinished input, which made a 2 MB document about 15 % slower to read in 1 MB pieces,
// whatever their size.
constexpr size_t kChunk = INT_MAX;

} // namespace

XmlReader::Result XmlReader::parse(std::string_view document, XmlHandler& handler) const {
    Result result;
    // The encoding given here overrides whatever the document declares.
    XML_Parser parser = XML_ParserCreateNS("UTF-8", XmlNames::kSeparator);
    if (parser == nullptr) {
        result.error = "cannot create the XML reader";
        return result;
    }
    result.ran = true;

    ParseState state;
    state.parser = parser;
    state.handler = &handler;
    state.maxDepth = maxDepth_;

    XML_SetReturnNSTriplet(parser, 1);
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parser, onCharacters);
    XML_SetStartDoctypeDeclHandler(parser, onDoctype);
    XML_SetEntityDeclHandler(parser, onEntityDecl);
    // Never fetch anything named by the document.
    if (XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER) == 0) {
        result.error = "cannot configure the XML reader";
        XML_ParserFree(parser);
        result.ran = false;
        return result;
    }

    handler.startDocument();
    bool ok = true;
    size_t offset = 0;
    do {
        size_t piece = std::min(kChunk, document.size() - offset);
        bool last = offset + piece == document.size();
        if (XML_Parse(parser, document.data() + offset, static_cast<int>(piece),
                      last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
            ok = false;
            break;
        }
        offset += piece;
    } while (offset < document.size());

    if (ok) {
        result.wellFormed = true;
        handler.endDocument();
    } else {
        result.error =
            state.stopReason.empty() ? XML_ErrorString(XML_GetErrorCode(parser)) : state.stopReason;
        result.line = XML_GetCurrentLineNumber(parser);
        result.column = XML_GetCurrentColumnNumber(parser);
    }
    XML_ParserFree(parser);
    return result;
}

} // namespace platform
