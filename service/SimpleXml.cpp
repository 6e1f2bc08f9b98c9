/*
 * Parses a small XML document with expat into a flat vector of elements in document order. The
 * start handler appends each element and pushes its index onto a stack of open elements. The end
 * handler pops that stack, and the text handler adds character data to the innermost open element
 * only. The whole document goes to expat in one final call, so any parse error drops the entire
 * result. find returns the first element with a given name.
 */
#include "service/SimpleXml.h"

#include <expat.h>
#include <memory>

namespace service {

namespace {

// All three callbacks share this through expat's user data. open holds indexes rather than
// pointers because pushing into elements may reallocate it.
struct ParseState {
    std::vector<SimpleXml::Element> elements;
    std::vector<size_t> open; // indexes of the elements not yet closed
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* state = static_cast<ParseState*>(data);
    SimpleXml::Element element;
    element.name = name;
    // The depth is the count of open elements plus one: a root opened on an empty stack gets 1,
    // and its child gets 2.
    element.depth = static_cast<int>(state->open.size()) + 1;
    // Expat passes attributes as a null-terminated run of name and value pairs, so the loop stops
    // at the first null.
    for (int i = 0; attributes[i] != nullptr && attributes[i + 1] != nullptr; i += 2) {
        element.attributes.emplace(attributes[i], attributes[i + 1]);
    }
    // The index is taken before the push, so it equals the new element's position.
    state->open.push_back(state->elements.size());
    state->elements.push_back(std::move(element));
}

void XMLCALL onEnd(void* data, const XML_Char*) {
    auto* state = static_cast<ParseState*>(data);
    if (!state->open.empty()) {
        state->open.pop_back();
    }
}

void XMLCALL onText(void* data, const XML_Char* text, int length) {
    auto* state = static_cast<ParseState*>(data);
    // Text after a child closes goes to the parent, because the child has already been popped;
    // text from several callbacks is joined. For <a>x<b>y</b>z</a>, a.text is "xz" and b.text is
    // "y".
    if (!state->open.empty() && length > 0) {
        state->elements[state->open.back()].text.append(text, static_cast<size_t>(length));
    }
}

struct ParserDeleter {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

} // namespace

std::optional<std::vector<SimpleXml::Element>> SimpleXml::parse(std::string_view document) {
    // Posted documents are a few hundred bytes; anything much larger is not one of ours.
    constexpr size_t maximumSize = 64 * 1024;
    // This check runs before any parsing and keeps the later int cast of the size within range.
    if (document.size() > maximumSize) {
        return std::nullopt;
    }
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserDeleter> parser(
        XML_ParserCreate("UTF-8"));
    if (!parser) {
        return std::nullopt;
    }
    ParseState state;
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onText);
    // XML_TRUE marks this as the last buffer, so a document with unclosed elements fails here.
    if (XML_Parse(parser.get(), document.data(), static_cast<int>(document.size()), XML_TRUE) !=
        XML_STATUS_OK) {
        return std::nullopt;
    }
    return std::move(state.elements);
}

const SimpleXml::Element* SimpleXml::find(const std::vector<Element>& elements,
                                          std::string_view name) {
    // This is a linear search. The returned pointer points into the caller's vector and stays
    // valid only while that vector is unchanged.
    for (const auto& element : elements) {
        if (element.name == name) {
            return &element;
        }
    }
    return nullptr;
}

} // namespace service
