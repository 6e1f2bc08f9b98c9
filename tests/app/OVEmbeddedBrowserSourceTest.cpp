/*
 * Checks how an embedded browser source is picked from an upgrade response:
 * OVEmbeddedBrowserSource::choose reads the response's embed URL and embed text and returns an
 * object whose kind() says which one is shown and whose text() holds that string. The tests cover
 * every mix of empty and filled fields, plus a missing response and unset strings.
 */
#include "app/OVEmbeddedBrowserSource.h"

#include "model/OVUpgradeResponse.h"

#include <gtest/gtest.h>

namespace {

// When both the text and the URL are filled, the text is shown and its kind is Text. With both
// empty, the kind is None and the shown string is empty.
TEST(OVEmbeddedBrowserSourceTest, TheTextWinsOverTheAddress) {
    struct Case {
        const char16_t* url;
        const char16_t* text;
        int32_t kind;
        const char16_t* shown;
    } cases[] = {
        {u"", u"", OVEmbeddedBrowserSource::None, u""},
        {u"http://store/a", u"", OVEmbeddedBrowserSource::Address, u"http://store/a"},
        {u"", u"<p>x</p>", OVEmbeddedBrowserSource::Text, u"<p>x</p>"},
        {u"http://store/a", u"<p>x</p>", OVEmbeddedBrowserSource::Text, u"<p>x</p>"},
    };
    for (const Case& c : cases) {
        // Labels each row with its URL and text, so a failing row can be told apart from the
        // others.
        SCOPED_TRACE(OVString::copy(c.url)->utf8() + " | " + OVString::copy(c.text)->utf8());
        auto response = OVMake<OVUpgradeResponse>();
        response->setEmbedBrowserURL(OVString::copy(c.url));
        response->setEmbedBrowserText(OVString::copy(c.text));
        OVAutoPtr<OVEmbeddedBrowserSource> source = OVEmbeddedBrowserSource::choose(response.get());
        EXPECT_EQ(source->kind(), c.kind);
        EXPECT_EQ(OVString::viewOf(source->text().get()), std::u16string_view(c.shown));
    }
}

// A null response still yields a source object, of kind None with empty text.
TEST(OVEmbeddedBrowserSourceTest, NoAnswerNamesNoPage) {
    OVAutoPtr<OVEmbeddedBrowserSource> source = OVEmbeddedBrowserSource::choose(nullptr);
    EXPECT_EQ(source->kind(), OVEmbeddedBrowserSource::None);
    EXPECT_EQ(OVString::viewOf(source->text().get()), u"");
    // Unset strings read as empty.
    auto response = OVMake<OVUpgradeResponse>();
    // Fields set to null read as empty, so the kind is None, as it is for two empty strings.
    response->setEmbedBrowserURL(nullptr);
    response->setEmbedBrowserText(nullptr);
    EXPECT_EQ(OVEmbeddedBrowserSource::choose(response.get())->kind(),
              OVEmbeddedBrowserSource::None);
}

} // namespace
