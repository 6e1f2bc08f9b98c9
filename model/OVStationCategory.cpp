/*
 * Tells whether a category name is one of the names the service fills itself, and turns escaped
 * category names back into plain characters.
 */
#include "model/OVStationCategory.h"

#include <string>
#include <string_view>

bool OVStationCategory::isSpecialName(const OVString* name) {
    if (name == nullptr) {
        return false;
    }
    // Names are compared whole and case-sensitively, so "favorites" does not match.
    constexpr std::u16string_view kSpecial[] = {u"Favorites", u"Custom Stations", u"Top Stations",
                                                u"Recently Played", u"Orvella Spotlight"};
    for (std::u16string_view special : kSpecial) {
        if (name->equals(special)) {
            return true;
        }
    }
    return false;
}

OVAutoPtr<OVString> OVStationCategory::decodeName(const OVString* name) {
    struct Escape {
        std::u16string_view sequence;
        char16_t character;
    };
    constexpr Escape kEscapes[] = {
        {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&amp;", u'&'}, {u"&apos;", u'\''}, {u"&quot;", u'"'}};
    std::u16string_view text = OVString::viewOf(name);
    std::u16string decoded;
    decoded.reserve(text.size());
    size_t i = 0;
    // Tracing "a&amp;b&x": "a" is copied; "&amp;" becomes "&" and i advances by 5; "b" is copied;
    // "&x" matches no escape, so "&" and then "x" are copied as they are.
    while (i < text.size()) {
        bool replaced = false;
        if (text[i] == u'&') {
            for (const Escape& escape : kEscapes) {
                if (text.substr(i).starts_with(escape.sequence)) {
                    decoded.push_back(escape.character);
                    i += escape.sequence.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) {
            decoded.push_back(text[i]);
            ++i;
        }
    }
    return OVString::copy(decoded);
}
