/*
 * Answers every OVResources lookup by a linear search over one of three fixed tables: the embedded
 * entries from OVResourceData for pictures and HTML, and two local tables for strings and soft-key
 * bars. A miss gives an empty value or null rather than an error. text builds on find and decodes
 * the HTML bytes into UTF-16.
 */
#include "resources/OVResources.h"

#include "resources/OVCommand.h"
#include "resources/OVResourceData.h"
#include "resources/OVResourceId.h"

namespace {

namespace C = OVCommand;
namespace R = OVResourceId;

// The view points at a string literal, which has static storage, so views that string() returns
// stay valid for the whole run.
struct StringEntry {
    int id;
    std::u16string_view text;
};

// These ids are written as plain numbers and must match the Str constants in OVResourceId; an id
// missing here makes string() return an empty view.
constexpr StringEntry kStrings[] = {
    {1, u"Orvella Radio"},  {2, u"Orvella"},      {3, u"Exit"},      {4, u"Sign In"},
    {5, u"Create Account"}, {6, u"Settings"},     {7, u"Back"},      {8, u"Cancel"},
    {9, u"Try Again"},      {10, u"Now Playing"}, {11, u"Stations"}, {12, u"Choose Station"},
};

// A key left as {} has stringId 0, which means no key. Different labels can send the same command:
// Cancel (133), Try Again (136) and Now Playing (137) all send Back.
constexpr OVResources::SoftKeyBar kBars[] = {
    {R::BarExit, {R::StrExit, C::Exit}, {}},
    {R::BarBack, {R::StrBack, C::Back}, {}},
    {R::BarCreateCancel, {R::StrCreateAccount, C::CreateAccount}, {R::StrCancel, C::Back}},
    {R::BarSignInCreate, {R::StrSignIn, C::SignIn}, {R::StrCreateAccount, C::ShowCreateAccount}},
    {R::BarBackSettings, {R::StrBack, C::Back}, {R::StrSettings, C::ShowSettings}},
    {R::BarTryAgainCancel, {R::StrTryAgain, C::Back}, {R::StrCancel, C::CancelTwoLevels}},
    {R::BarNowPlayingSettings, {R::StrNowPlaying, C::Back}, {R::StrSettings, C::ShowSettings}},
    {R::BarStationsSettings,
     {R::StrStations, C::ShowCategories},
     {R::StrSettings, C::ShowSettings}},
    {R::BarChooseStationSettings,
     {R::StrChooseStation, C::ShowCategoriesReplacingMessage},
     {R::StrSettings, C::ShowSettings}},
    {R::BarSignInAgainSettings, {R::StrSignIn, C::SignInAgain}, {R::StrSettings, C::ShowSettings}},
    {R::BarSignInTrackLimit,
     {R::StrSignIn, C::SignOutAfterTrackLimit},
     {R::StrSettings, C::ShowSettings}},
    {R::BarSignInTimeLimit,
     {R::StrSignIn, C::SignOutAfterTimeLimit},
     {R::StrSettings, C::ShowSettings}},
    {R::BarCancelRatingSettings,
     {R::StrCancel, C::RefreshRating},
     {R::StrSettings, C::ShowSettings}},
    {R::BarSignInTokenSettings,
     {R::StrSignIn, C::SignOutAfterTokenFailure},
     {R::StrSettings, C::ShowSettings}},
};

} // namespace

OVResources::Blob OVResources::find(int id, std::u16string_view type) {
    for (unsigned i = 0; i < kOVResourceEntryCount; ++i) {
        const OVResourceEntry& e = kOVResourceEntries[i];
        // The char16_t pointer becomes a view up to its terminating zero before the comparison.
        // The first match wins, so a later entry with the same id and type is never returned.
        if (e.id == id && type == e.type) {
            return {e.data, e.size};
        }
    }
    return {};
}

std::u16string OVResources::text(int id) {
    // Stored as UTF-16 little-endian bytes; read them unit by unit, whatever the alignment.
    Blob blob = find(id, u"HTML");
    std::u16string text;
    // A trailing odd byte is dropped: 5 bytes give 2 units, taken from bytes 0-3. An empty blob
    // never enters the loop, so its null data is never read. The byte pair 0x41, 0x00 becomes
    // u'A'.
    text.reserve(blob.size / 2);
    for (size_t i = 0; i + 1 < blob.size; i += 2) {
        text.push_back(static_cast<char16_t>(blob.data[i] | (blob.data[i + 1] << 8)));
    }
    return text;
}

std::u16string_view OVResources::string(int id) {
    for (const StringEntry& s : kStrings) {
        if (s.id == id) {
            return s.text;
        }
    }
    return {};
}

// The pointer is into the static table, so it stays valid for the whole run.
const OVResources::SoftKeyBar* OVResources::softKeyBar(int id) {
    for (const SoftKeyBar& bar : kBars) {
        if (bar.id == id) {
            return &bar;
        }
    }
    return nullptr;
}
