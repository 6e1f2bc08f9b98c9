/*
 * Exercises the shared response parser directly and through two test subclasses. LyricsParser and
 * EventLog set collectText_ in startElement and read currentText() in endElement before forwarding
 * to the base handlers, so they see the text the base gathered from the characters callbacks. The
 * tests cover the Response envelope attributes, reset between parses, joining and capping of
 * collected text, the intValueOf and boolValueOf rules, and agreement between parseUtf8 on bytes
 * and parse on the same document as UTF-16.
 */
#include "model/OVBaseXMLParser.h"
#include "platform/text/TextCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A null value prints as "<null>", so expectations can tell an absent value from an empty one.
std::string utf8(const OVAutoPtr<OVString>& text) {
    return text ? text->utf8() : "<null>";
}

// A parser built the way every response parser is: it collects the text of "lyrics" and
// "title" elements, and counts the pieces of character data it is handed.
class LyricsParser : public OVBaseXMLParser {
public:
    // Text of each closed lyrics or title element, in closing order. The reparse test expects it
    // to be empty again after a second parse.
    std::vector<std::string> captured;
    // Counts reset calls; two parses give two, one per document.
    int resets = 0;
    // Counts characters callbacks, which shows when one element's text arrives split.
    int pieces = 0;

    // The base reset runs first, then the captured list is cleared, so nothing from an earlier
    // document survives a new parse.
    void reset() override {
        OVBaseXMLParser::reset();
        ++resets;
        captured.clear();
    }

    void startElement(const char* uri, size_t uriLength, const char* local, size_t localLength,
                      const char* qname, size_t qnameLength,
                      const OVXMLAttributes& attributes) override {
        // The flag is set before the base handler runs. The nested start tag test shows that any
        // start tag empties the text gathered so far, so lyrics text before a child element is
        // lost.
        if (nameIs(local, localLength, "lyrics") || nameIs(local, localLength, "title")) {
            collectText_ = true;
        }
        OVBaseXMLParser::startElement(uri, uriLength, local, localLength, qname, qnameLength,
                                      attributes);
    }

    void endElement(const char* uri, size_t uriLength, const char* local, size_t localLength,
                    const char* qname, size_t qnameLength) override {
        // Text is read before forwarding to the base endElement. For an empty element such as
        // lyrics/ it reads as an empty string, not null.
        if (nameIs(local, localLength, "lyrics") || nameIs(local, localLength, "title")) {
            captured.push_back(utf8(currentText()));
            collectText_ = false;
        }
        OVBaseXMLParser::endElement(uri, uriLength, local, localLength, qname, qnameLength);
    }

    void characters(const char16_t* text, size_t length) override {
        ++pieces;
        OVBaseXMLParser::characters(text, length);
    }
};

// Expected UTF-8 of each envelope attribute; an empty string means the attribute was never set.
struct EnvelopeCase {
    const char* name;
    const char16_t* document;
    const char* status;
    const char* code;
    const char* msg;
    const char* stime;
};

void PrintTo(const EnvelopeCase& c, std::ostream* os) {
    *os << c.name;
}

class EnvelopeTest : public ::testing::TestWithParam<EnvelopeCase> {};

// parse reports true for every case here, including empty, malformed and non-XML text.
TEST_P(EnvelopeTest, ReadsTheResponseAttributes) {
    const EnvelopeCase& c = GetParam();
    OVBaseXMLParser parser;
    EXPECT_TRUE(parser.parse(c.document));
    EXPECT_EQ(utf8(parser.status()), c.status);
    EXPECT_EQ(utf8(parser.code()), c.code);
    EXPECT_EQ(utf8(parser.msg()), c.msg);
    EXPECT_EQ(utf8(parser.stime()), c.stime);
}

// Nested shows Response is found at any depth, with entities decoded.
// LaterOverwritesEarlierPerAttribute shows that a later Response replaces only the attributes it
// carries, so status keeps "ok" while code becomes "401". Prefixed shows the match is on the local
// name, and WrongCase that it is case-sensitive.
const EnvelopeCase kEnvelopeCases[] = {
    {"Full", u"<Response status=\"ok\" code=\"200\" msg=\"fine\" stime=\"123\"/>", "ok", "200",
     "fine", "123"},
    {"NoResponseElement", u"<Other status=\"ok\"/>", "", "", "", ""},
    {"StatusWithoutCode", u"<Response status=\"fail\"/>", "fail", "", "", ""},
    {"Nested", u"<a><b><Response code=\"404\" msg=\"x &amp; y\"/></b></a>", "", "404", "x & y", ""},
    {"LaterOverwritesEarlierPerAttribute",
     u"<Response status=\"ok\" code=\"200\"><Response code=\"401\"/></Response>", "ok", "401", "",
     ""},
    {"WrongCase", u"<response status=\"ok\" code=\"200\"/>", "", "", "", ""},
    {"Prefixed", u"<v:Response xmlns:v=\"urn:v\" status=\"ok\"/>", "ok", "", "", ""},
    {"NonAsciiValue", u"<Response msg=\"caf\u00e9 \u263a\"/>", "", "", "caf\xC3\xA9 \xE2\x98\xBA",
     ""},
    // The envelope read before the error stays.
    {"MalformedAfterEnvelope", u"<Response status=\"ok\" code=\"200\"><a></b>", "ok", "200", "",
     ""},
    {"Empty", u"", "", "", "", ""},
    {"NotXml", u"<html><body>404 Not Found<br></body></html>", "", "", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, EnvelopeTest, ::testing::ValuesIn(kEnvelopeCases),
                         [](const ::testing::TestParamInfo<EnvelopeCase>& param) {
                             return std::string(param.param.name);
                         });

// Malformed input still makes parse return true. The failure is kept in lastError, which the next
// well-formed parse empties.
TEST(OVBaseXMLParserTest, ParseReportsTrueForMalformedDocumentsAndKeepsTheError) {
    OVBaseXMLParser parser;
    EXPECT_TRUE(parser.parse(u"<Response status=\"ok\"><unclosed>"));
    EXPECT_FALSE(parser.lastError().empty());
    EXPECT_TRUE(parser.parse(u"<Response status=\"ok\"/>"));
    EXPECT_TRUE(parser.lastError().empty());
}

// A null pointer parses like an empty document and leaves status empty rather than null.
TEST(OVBaseXMLParserTest, NullTextReadsAsEmptyDocument) {
    OVBaseXMLParser parser;
    EXPECT_TRUE(parser.parse(static_cast<const char16_t*>(nullptr)));
    EXPECT_EQ(utf8(parser.status()), "");
}

// Without a Response element code() is an empty string, not null, so intValueOf gives 0.
TEST(OVBaseXMLParserTest, EnvelopeIsEmptyNotNullBeforeAnyResponse) {
    OVBaseXMLParser parser;
    parser.parse(u"<x/>");
    ASSERT_TRUE(parser.code());
    EXPECT_EQ(OVBaseXMLParser::intValueOf(parser.code().get()), 0);
}

// More than one piece proves the join was exercised; the captured string must still equal the
// whole decoded text.
TEST(OVBaseXMLParserTest, TextInPiecesIsJoinedInOrder) {
    LyricsParser parser;
    // Entity references and line breaks make the reader hand the text over in pieces.
    parser.parse(u"<r><lyrics>one &amp; two\nthree &lt;four&gt;\nfive</lyrics></r>");
    ASSERT_EQ(parser.captured.size(), 1u);
    EXPECT_EQ(parser.captured[0], "one & two\nthree <four>\nfive");
    EXPECT_GT(parser.pieces, 1);
}

// The br start tag drops "before", so only "after" is captured; the following title is collected
// on its own.
TEST(OVBaseXMLParserTest, NestedStartTagEmptiesTheCollectedText) {
    LyricsParser parser;
    parser.parse(u"<r><lyrics>before<br/>after</lyrics><title>T</title></r>");
    std::vector<std::string> expected = {"after", "T"};
    EXPECT_EQ(parser.captured, expected);
}

TEST(OVBaseXMLParserTest, EmptyCollectedElementGivesEmptyText) {
    LyricsParser parser;
    parser.parse(u"<r><lyrics/><title></title></r>");
    std::vector<std::string> expected = {"", ""};
    EXPECT_EQ(parser.captured, expected);
}

// The second document has no code or msg, so empty values here prove reset cleared the first
// envelope and the captured text.
TEST(OVBaseXMLParserTest, ReparseLeavesNoTraceOfTheFirstDocument) {
    LyricsParser parser;
    parser.parse(u"<Response status=\"ok\" code=\"200\" msg=\"m\"><lyrics>old</lyrics></Response>");
    parser.parse(u"<Response status=\"fail\"/>");
    EXPECT_EQ(utf8(parser.status()), "fail");
    EXPECT_EQ(utf8(parser.code()), "");
    EXPECT_EQ(utf8(parser.msg()), "");
    EXPECT_TRUE(parser.captured.empty());
    EXPECT_EQ(parser.resets, 2);
}

TEST(OVBaseXMLParserTest, ManySmallPiecesStayLinear) {
    // One element with a very long text made of many pieces: the parse must finish and
    // keep every character.
    std::u16string document = u"<r><lyrics>";
    // Each "a&amp;" decodes to two characters, so 200000 repetitions give 400000 characters.
    for (int i = 0; i < 200000; ++i) {
        document += u"a&amp;";
    }
    document += u"</lyrics></r>";
    LyricsParser parser;
    parser.parse(document.c_str());
    ASSERT_EQ(parser.captured.size(), 1u);
    EXPECT_EQ(parser.captured[0].size(), 400000u);
}

struct ValueCase {
    const char16_t* text;
    int32_t intValue;
    bool boolValue;
};

// intValueOf skips leading spaces, takes an optional sign and the digits after it, and stops at
// the first other character, so "  -7x" gives -7; with no digits it gives 0. boolValueOf is true
// only for exactly "true", so "True", "true " and "1" are false.
TEST(OVBaseXMLParserTest, ValueRules) {
    const ValueCase cases[] = {
        {u"42", 42, false},  {u"  -7x", -7, false}, {u"+3", 3, false},
        {u"abc", 0, false},  {u"", 0, false},       {u"true", 0, true},
        {u"True", 0, false}, {u"true ", 0, false},  {u"1", 1, false},
    };
    for (const ValueCase& c : cases) {
        OVAutoPtr<OVString> text = OVString::copy(c.text);
        EXPECT_EQ(OVBaseXMLParser::intValueOf(text.get()), c.intValue) << text->utf8();
        EXPECT_EQ(OVBaseXMLParser::boolValueOf(text.get()), c.boolValue) << text->utf8();
    }
    // A null pointer reads as 0 and false.
    EXPECT_EQ(OVBaseXMLParser::intValueOf(nullptr), 0);
    EXPECT_FALSE(OVBaseXMLParser::boolValueOf(nullptr));
}

} // namespace

// kMaxTextLength + 100 characters are captured as exactly kMaxTextLength, and the element still
// closes normally.
TEST(OVBaseXMLParserTest, CollectedTextStopsAtTheLimit) {
    LyricsParser parser;
    std::u16string document = u"<r><lyrics>";
    document.append(OVBaseXMLParser::kMaxTextLength + 100, u'a');
    document += u"</lyrics><title>short</title></r>";
    ASSERT_TRUE(parser.parse(document.c_str()));
    ASSERT_EQ(parser.captured.size(), 2u);
    EXPECT_EQ(parser.captured[0].size(), OVBaseXMLParser::kMaxTextLength);
    // The limit is per element: the next one starts afresh.
    EXPECT_EQ(parser.captured[1], "short");
}

namespace {

// Writes down every event a parser sees, names and collected text, so that two ways of
// reading the same body can be compared event by event.
class EventLog : public OVBaseXMLParser {
public:
    // One entry per event: "<uri|local|qname id=..." on start and ">qname text=..." on end. This
    // lets two ways of reading a body be compared entry by entry.
    std::vector<std::u16string> events;

    static std::u16string wide(const char* name, size_t length) {
        return platform::TextCodec::utf8ToUtf16(std::string_view(name, length));
    }

    void startElement(const char* uri, size_t uriLength, const char* local, size_t localLength,
                      const char* qname, size_t qnameLength,
                      const OVXMLAttributes& attributes) override {
        // "(none)" marks an element without an id attribute. In the body with both p:id and id,
        // both readings must pick the same one.
        OVAutoPtr<OVString> id = attributes.valueOf("id");
        events.push_back(u"<" + wide(uri, uriLength) + u"|" + wide(local, localLength) + u"|" +
                         wide(qname, qnameLength) + u" id=" +
                         (id ? std::u16string(id->view()) : u"(none)"));
        collectText_ = true;
        OVBaseXMLParser::startElement(uri, uriLength, local, localLength, qname, qnameLength,
                                      attributes);
    }
    void endElement(const char* uri, size_t uriLength, const char* local, size_t localLength,
                    const char* qname, size_t qnameLength) override {
        OVAutoPtr<OVString> text = currentText();
        events.push_back(u">" + wide(qname, qnameLength) + u" text=" +
                         (text ? std::u16string(text->view()) : u"(null)"));
        OVBaseXMLParser::endElement(uri, uriLength, local, localLength, qname, qnameLength);
    }
};

} // namespace

// Each body is read once by parseUtf8 and once as UTF-16 text from TextCodec. The return value,
// event log, lastError, status and code must all match, including for malformed bytes, an embedded
// NUL, a truncated document and an empty body.
TEST(OVBaseXMLParserTest, BodyBytesReadExactlyAsTheirText) {
    const std::string bodies[] = {
        "<Response status=\"ok\" code=\"200\"><a id=\"caf\xC3\xA9\">x &amp; \xF0\x9F\x8E\xB5</a>"
        "</Response>",
        "<r xmlns:p=\"urn:x\"><p:a p:id=\"1\" id=\"2\">t</p:a><b/></r>",
        "<r><a id=\"bad\xFF\">bad \xC0\xAF bytes</a></r>",         // malformed: read as U+FFFD
        std::string("<r><a>before NUL</a>\0<b>after</b></r>", 38), // the NUL ends the text
        "<r><a>cut short",                                         // not well formed
        "\xEF\xBB\xBF<r id=\"bom\">t</r>",
        "",
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(testing::PrintToString(body));
        EventLog fromBytes, fromText;
        bool a = fromBytes.parseUtf8(body);
        bool b = fromText.parse(platform::TextCodec::utf8ToUtf16(body).c_str());
        EXPECT_EQ(a, b);
        EXPECT_EQ(fromBytes.events, fromText.events);
        EXPECT_EQ(fromBytes.lastError(), fromText.lastError());
        EXPECT_EQ(utf8(fromBytes.status()), utf8(fromText.status()));
        EXPECT_EQ(utf8(fromBytes.code()), utf8(fromText.code()));
    }
}
