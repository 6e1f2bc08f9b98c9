/*
 * Checks the event-driven XML reader, which parses a string against a handler and returns a result
 * with ran, wellFormed and error. The handler receives startDocument, then element starts and ends
 * with their attributes, then character data, then endDocument, all in document order. Recorder
 * turns each event into one text line. Consecutive character pieces are merged into one text line,
 * which is flushed when the next element event arrives, so a test can compare whole event streams.
 * Well-formed cases cover order, namespaces, entity decoding and declared encoding. A
 * parameterised suite feeds malformed documents and counts the events delivered before the reader
 * stops, and a last test parses a document of several megabytes.
 */
#include "platform/xml/XmlReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every event as one line of text so a test can compare the whole stream.
class Recorder : public platform::XmlHandler {
public:
    // One line per event, in arrival order; text goes in only when flushText runs.
    std::vector<std::string> events;
    // Character data gathered since the last element event; one run of text can come over several
    // characters calls.
    std::string text;

    void startDocument() override { events.push_back("startDocument"); }
    void endDocument() override { events.push_back("endDocument"); }
    void startElement(std::string_view uri, std::string_view local, std::string_view qname,
                      const platform::XmlAttributes& attributes) override {
        // Flushing first puts text that came before this element ahead of its start line.
        flushText();
        std::string line = "start " + std::string(qname) + " local=" + std::string(local);
        if (!uri.empty()) {
            line += " uri=" + std::string(uri);
        }
        // Attributes are listed by local name, so a prefixed v:id shows up as id=prefixed.
        for (size_t i = 0; i < attributes.count(); ++i) {
            line +=
                " " + std::string(attributes.localName(i)) + "=" + std::string(attributes.value(i));
        }
        events.push_back(line);
        lastAttribute = attributes.valueOf("id").value_or("<none>");
    }
    void endElement(std::string_view, std::string_view, std::string_view qname) override {
        flushText();
        events.push_back("end " + std::string(qname));
    }
    // pieces counts calls, not characters, so a test can see that one run of text came in several
    // parts.
    void characters(std::string_view piece) override {
        ++pieces;
        text += piece;
    }
    // Tests also call this after a failed parse, so text received before the error still counts as
    // an event.
    void flushText() {
        if (!text.empty()) {
            events.push_back("text " + text);
            text.clear();
        }
    }

    std::string lastAttribute;
    int pieces = 0;
};

// The declaration produces no event, and "two" after the self-closing b is flushed by the end of
// Response.
TEST(XmlReaderTest, DeliversEventsInDocumentOrder) {
    Recorder recorder;
    auto result = platform::XmlReader().parse(
        "<?xml version=\"1.0\"?><Response status=\"ok\" code=\"200\"><a>one</a><b x=\"1\"/>"
        "two</Response>",
        recorder);
    EXPECT_TRUE(result.ran);
    EXPECT_TRUE(result.wellFormed);
    std::vector<std::string> expected = {
        "startDocument",   "start Response local=Response status=ok code=200",
        "start a local=a", "text one",
        "end a",           "start b local=b x=1",
        "end b",           "text two",
        "end Response",    "endDocument",
    };
    EXPECT_EQ(recorder.events, expected);
}

TEST(XmlReaderTest, PrefixedNamesGiveTheirLocalPart) {
    Recorder recorder;
    auto result = platform::XmlReader().parse(
        "<v:Response xmlns:v=\"urn:v\" v:id=\"prefixed\"><Track/></v:Response>", recorder);
    ASSERT_TRUE(result.wellFormed) << result.error;
    EXPECT_EQ(recorder.events[1], "start v:Response local=Response uri=urn:v id=prefixed");
    EXPECT_EQ(recorder.events.back(), "endDocument");
}

TEST(XmlReaderTest, AttributeWithoutNamespaceWinsOverPrefixedOne) {
    Recorder recorder;
    auto result = platform::XmlReader().parse(
        "<r xmlns:p=\"urn:p\" p:id=\"prefixed\" id=\"plain\"/>", recorder);
    ASSERT_TRUE(result.wellFormed) << result.error;
    EXPECT_EQ(recorder.lastAttribute, "plain");
}

TEST(XmlReaderTest, EntitiesAndCharacterReferencesAreDecoded) {
    Recorder recorder;
    auto result = platform::XmlReader().parse(
        "<r id=\"a&amp;b\">x &lt; y &#x263A; <![CDATA[<raw>]]></r>", recorder);
    ASSERT_TRUE(result.wellFormed) << result.error;
    EXPECT_EQ(recorder.lastAttribute, "a&b");
    // The entity and the character reference are decoded, the reference arriving as UTF-8 bytes,
    // and CDATA content passes through literally. All of it merges into one text line even though
    // pieces shows several calls.
    EXPECT_EQ(recorder.events[2], "text x < y \xE2\x98\xBA <raw>");
    EXPECT_GT(recorder.pieces, 1);
}

TEST(XmlReaderTest, DeclaredEncodingIsIgnoredInFavourOfUtf8) {
    Recorder recorder;
    // The text is UTF-8 even though the declaration claims Latin-1.
    auto result = platform::XmlReader().parse(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xC3\xA9</r>", recorder);
    ASSERT_TRUE(result.wellFormed) << result.error;
    // The two UTF-8 bytes come through unchanged, so the declared encoding causes no conversion.
    EXPECT_EQ(recorder.events[2], "text \xC3\xA9");
}

struct BadCase {
    const char* name;
    std::string document;
    size_t eventsBeforeStop; // events delivered, counting startDocument
};

// Prints only the name, so failure output does not dump the whole document.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class XmlReaderBadInputTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(XmlReaderBadInputTest, StopsAtTheErrorAndKeepsWhatCameBefore) {
    Recorder recorder;
    // The constructor argument bounds nesting: in TooDeep, ten nested a elements yield
    // startDocument plus eight starts, 9 events, before the reader stops.
    auto result = platform::XmlReader(8).parse(GetParam().document, recorder);
    EXPECT_TRUE(result.ran);
    EXPECT_FALSE(result.wellFormed);
    EXPECT_FALSE(result.error.empty());
    // Flushes text held back in the recorder; for example, Truncated's "text" becomes its fourth
    // event after startDocument, Response and a.
    recorder.flushText();
    EXPECT_EQ(recorder.events.size(), GetParam().eventsBeforeStop);
    // Once the parse fails, endDocument is not delivered.
    EXPECT_NE(recorder.events.back(), "endDocument");
}

// Counts traced through Recorder: NotXml gives startDocument, html, body, the text flushed by br,
// and br, which makes 5, before </body> fails to match br. NulByte uses the length-10 constructor
// so the NUL stays in the string and only "a" is delivered. EntityExpansion and ExternalEntity
// stop before the root element starts.
const BadCase kBadCases[] = {
    {"Empty", "", 1},
    {"Truncated", "<Response status=\"ok\"><a>text", 4},
    {"MismatchedTag", "<Response><a></b></Response>", 3},
    {"NotXml", "<html><body>Not Found<br></body></html>", 5},
    {"UnboundPrefix", "<r><x:y/></r>", 2},
    {"EntityExpansion",
     "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
     "<r>&b;</r>",
     1},
    {"ExternalEntity", "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>", 1},
    {"UndefinedEntity", "<r>&nope;</r>", 2},
    {"TooDeep", "<a><a><a><a><a><a><a><a><a><a></a></a></a></a></a></a></a></a></a></a>", 9},
    {"NulByte", std::string("<r>a\0b</r>", 10), 3},
    {"InvalidUtf8", "<r>\xFF\xFE</r>", 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, XmlReaderBadInputTest, ::testing::ValuesIn(kBadCases),
                         [](const ::testing::TestParamInfo<BadCase>& param) {
                             // Each instance is named after its case, so names must be unique and
                             // valid test identifiers.
                             return std::string(param.param.name);
                         });

TEST(XmlReaderTest, LargeDocumentsAreReadInPieces) {
    std::string document = "<r>";
    for (int i = 0; i < 200000; ++i) {
        document += "<i id=\"" + std::to_string(i) + "\">t</i>";
    }
    document += "</r>";
    // 2 << 20 is 2,097,152, so the document is over 2 MiB.
    ASSERT_GT(document.size(), size_t{2} << 20);

    // Overrides only startElement; every other event falls back to the base handler.
    struct Counter : platform::XmlHandler {
        int elements = 0;
        std::string lastId;
        void startElement(std::string_view, std::string_view, std::string_view,
                          const platform::XmlAttributes& attributes) override {
            ++elements;
            lastId = attributes.valueOf("id").value_or("");
        }
    } counter;
    auto result = platform::XmlReader().parse(document, counter);
    EXPECT_TRUE(result.wellFormed) << result.error;
    // The root r plus 200,000 i elements; lastId shows the final element still carries its
    // attribute.
    EXPECT_EQ(counter.elements, 200001);
    EXPECT_EQ(counter.lastId, "199999");
}

} // namespace
