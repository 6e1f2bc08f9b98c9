/*
 * Checks the byte layouts behind RegistryValue: DWORDs as four little-endian bytes and strings as
 * 16-bit units with a terminator. It also checks how RegistryName normalises key paths, takes
 * parents and folds case.
 */
#include "platform/registry/RegistryValue.h"
#include "platform/registry/RegistryName.h"

#include <gtest/gtest.h>

using platform::RegistryName;
using platform::RegistryValue;

namespace {

// fromDWord(0x11223344) stores 44 33 22 11; dword() gives a number only for the DWord type with
// exactly four bytes.
TEST(RegistryValueTest, DWordsAreFourLittleEndianBytes) {
    const RegistryValue v = RegistryValue::fromDWord(0x11223344u);
    EXPECT_EQ(v.type, RegistryValue::DWord);
    EXPECT_EQ(v.data, (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(v.dword(), 0x11223344u);

    struct Case {
        uint32_t type;
        std::vector<uint8_t> data;
    };
    // Three, five or zero bytes, or the right length with the Binary type, all give no number.
    const Case notDWords[] = {
        {RegistryValue::DWord, {1, 2, 3}},
        {RegistryValue::DWord, {1, 2, 3, 4, 5}},
        {RegistryValue::Binary, {1, 2, 3, 4}},
        {RegistryValue::DWord, {}},
    };
    for (const Case& c : notDWords) {
        EXPECT_FALSE((RegistryValue{c.type, c.data}.dword().has_value()));
    }
}

// fromString adds a two-byte terminator ("ab" becomes a,0,b,0,0,0). string() stops at the first
// zero unit, accepts a missing terminator and ignores a trailing odd byte, so a,0,b reads as "a".
TEST(RegistryValueTest, StringsEndAtTheirTerminator) {
    EXPECT_EQ(RegistryValue::fromString(u"ab").data, (std::vector<uint8_t>{'a', 0, 'b', 0, 0, 0}));
    struct Case {
        std::vector<uint8_t> data;
        std::u16string text;
    };
    const Case cases[] = {
        {{'a', 0, 'b', 0, 0, 0}, u"ab"},
        {{'a', 0, 'b', 0}, u"ab"},
        {{'a', 0, 'b'}, u"a"},
        {{0, 0, 'x', 0}, u""},
        {{}, u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((RegistryValue{RegistryValue::String, c.data}.string()), c.text);
    }
    // Only the String type reads as text.
    EXPECT_FALSE((RegistryValue{RegistryValue::Binary, {'a', 0}}.string().has_value()));
}

// keyPath drops empty pieces between backslashes and refuses an embedded NUL; parent of a
// top-level key is the empty root path; fold treats differently cased names alike, including the
// two non-ASCII byte strings.
TEST(RegistryNameTest, KeyPathsDropEmptyPieces) {
    EXPECT_EQ(RegistryName::keyPath(u"\\A\\\\B\\"), std::string("A\\B"));
    EXPECT_EQ(RegistryName::keyPath(u""), std::string());
    EXPECT_EQ(RegistryName::keyPath(u"\\\\"), std::string());
    EXPECT_FALSE(RegistryName::keyPath(std::u16string(u"a\0b", 3)).has_value());
    EXPECT_EQ(RegistryName::parent("A\\B\\C"), "A\\B");
    EXPECT_EQ(RegistryName::parent("A"), "");
    EXPECT_EQ(RegistryName::fold("SOFTWARE\\Orvella"), RegistryName::fold("software\\ORVELLA"));
    EXPECT_EQ(RegistryName::fold("\xC3\x89T\xC3\x89"), RegistryName::fold("\xC3\xA9t\xC3\xA9"));
}

} // namespace
