/*
 * Tests the search screen controller in three states: freshly made, built from a live catalogue
 * answer, and built from hand-made items. Each test drives the screen through the simulated host
 * (typing, key presses, taps and button clicks), then reads back what the fixture recorded:
 * `UICommand` codes through `commands()` and `UISearchResultSelection` arguments through
 * `chosenItems()`. Row content is checked through the controller's row callbacks, and pictures are
 * compared with resource images by `drawnAlike` at a fixed size. `search()` clears the recorded
 * notifications before and after fetching, so each later assertion sees only what its own actions
 * caused.
 */
#include "ScreenServiceFixture.h"

#include "model/OVSearchResultsItemArtist.h"
#include "model/OVSearchResultsItemSong.h"
#include "model/OVSearchResultsItemStation.h"
#include "platform/window/Button.h"
#include "platform/window/Edit.h"
#include "platform/window/Keys.h"
#include "platform/window/ListView.h"
#include "resources/OVCommand.h"
#include "resources/OVResourceId.h"
#include "ui/screens/OVSearchViewController.h"

#include <set>
#include <string>

namespace {

using endpointtest::str;
using endpointtest::u8;

// A kind the screen has no icon for.
class UnknownItem : public OVSearchResultsItem {
public:
    // Kind 7 is neither Artist nor Song, so it falls outside the kinds the search test expects to
    // carry an icon; the hand-built case expects an empty second line and no left picture for it.
    int itemType() const override { return 7; }
};

class SearchTest : public ScreenServiceTest {
protected:
    void SetUp() override {
        ScreenServiceTest::SetUp();
        // Every test starts signed in, after the base fixture's own setup has run.
        signInBasic();
    }

    // The catalogue's answer to query, as the controller receives it.
    OVAutoPtr<OVSearchResultsArray> search(const char16_t* query) {
        // Clearing first means the single success notification counted below belongs to this
        // query, and clearing again afterwards keeps it out of later `commands()` and
        // `chosenItems()` checks.
        received.clear();
        services.fetchSearchResults(str(query).get());
        EXPECT_TRUE(waitForNotifications(1));
        auto found = receivedWith(SearchResultsSuccess);
        EXPECT_EQ(found.size(), 1u);
        received.clear();
        // Yields null when no success notification arrived or its argument is not an array, which
        // is why callers `ASSERT_TRUE` the result.
        return found.empty() ? nullptr : found[0].argument.dynamicCast<OVSearchResultsArray>();
    }

    // These helpers return null when the descriptor's window is not of the expected class, so
    // tests assert non-null before using them.
    platform::Edit* queryField(OVSearchViewController& screen) {
        return dynamic_cast<platform::Edit*>(
            screen.descriptorForId(OVSearchViewController::kQueryId).window);
    }
    platform::ListView* list(OVSearchViewController& screen) {
        return dynamic_cast<platform::ListView*>(
            screen.descriptorForId(OVSearchViewController::kListId).window);
    }
    // Index 0 is the row's first line and index 1 its second, as the cases below use them.
    std::string line(OVSearchViewController& screen, int row, int index) {
        OVAutoPtr<OVString> text;
        screen.rowText(OVSearchViewController::kListId, row, index, text);
        return u8(text);
    }
    bool leftImageIs(OVSearchViewController& screen, int row, int imageId) {
        OVAutoPtr<OVImage> image;
        screen.rowLeftImage(OVSearchViewController::kListId, row, image);
        // False when the controller gives no picture; otherwise the two images are compared at 48
        // by 48.
        return image && drawnAlike(image.get(), OVImage::fromResource(imageId).get(), 48, 48);
    }
    std::vector<int> commands() {
        std::vector<int> ids;
        // Codes are kept in arrival order with duplicates, so two presses of one command show as
        // two entries.
        for (const auto& r : receivedWith(UICommand)) {
            ids.push_back(r.code());
        }
        return ids;
    }
    std::vector<OVObject*> chosenItems() {
        std::vector<OVObject*> items;
        for (const auto& r : receivedWith(UISearchResultSelection)) {
            // Raw pointers, so the checks compare identity with the objects held in the results
            // array.
            items.push_back(r.argument.get());
        }
        return items;
    }
};

} // namespace

TEST_F(SearchTest, AFreshScreenHasAnEmptyListAndTheActionKeySearches) {
    auto screen = OVMake<OVSearchViewController>();
    EXPECT_EQ(u8(screen->query()), "");
    show(screen.get());
    ASSERT_NE(list(*screen), nullptr);
    EXPECT_EQ(list(*screen)->rowCount(), 0);
    platform::Edit* field = queryField(*screen);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(host.desktop().focus(), field);
    EXPECT_EQ(field->value(), u"");

    // Typing lands in the field because it holds focus, and `query()` reflects the field's current
    // text.
    host.type(u"river");
    EXPECT_EQ(u8(screen->query()), "river");
    host.pressKey(platform::KeyReturn);
    auto* button = dynamic_cast<platform::Button*>(
        screen->descriptorForId(OVSearchViewController::kSearchButtonId).window);
    ASSERT_NE(button, nullptr);
    button->click();
    settle();
    // Return in the field and the button click each send `Search` once, and neither selects an
    // item.
    EXPECT_EQ(commands(), (std::vector<int>{OVCommand::Search, OVCommand::Search}));
    EXPECT_TRUE(chosenItems().empty());

    // The button sits right of the field, both within the screen.
    const OVControlDescriptor& edit = screen->descriptorForId(OVSearchViewController::kQueryId);
    const OVControlDescriptor& go =
        screen->descriptorForId(OVSearchViewController::kSearchButtonId);
    EXPECT_EQ(edit.x, 24);
    EXPECT_EQ(edit.width, 294);
    // The button begins exactly where the field ends and must end within 480.
    EXPECT_EQ(go.x, edit.x + edit.width);
    EXPECT_LE(go.x + go.width, 480);
    EXPECT_TRUE(host.writePng(outputPath("search-fresh.png")));
}

TEST_F(SearchTest, ResultsShowByKindWithTheQueryPutBackAndTheListFocused) {
    OVAutoPtr<OVSearchResultsArray> results = search(u"river");
    ASSERT_TRUE(results);
    ASSERT_GT(results->count(), 3u);
    auto screen = OVMake<OVSearchViewController>(results, str(u"river"));
    show(screen.get());
    platform::ListView* rows = list(*screen);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(queryField(*screen)->value(), u"river");
    // With results, focus starts on the list with row 0 selected, unlike the fresh screen, where
    // the field has focus.
    EXPECT_EQ(host.desktop().focus(), rows);
    EXPECT_EQ(rows->rowCount(), int(results->count()));
    EXPECT_EQ(rows->selected(), 0);

    std::set<int> kinds;
    for (size_t i = 0; i < results->count(); ++i) {
        const auto& item = results->objectAtIndex(i);
        int row = int(i);
        SCOPED_TRACE(u8(item->name()));
        kinds.insert(item->itemType());
        EXPECT_EQ(screen->rowStyle(OVSearchViewController::kListId, row), 2);
        EXPECT_EQ(line(*screen, row, 0), u8(item->name()));
        switch (item->itemType()) {
        case OVSearchResultsItem::Artist:
            EXPECT_EQ(line(*screen, row, 1), "");
            EXPECT_TRUE(leftImageIs(*screen, row, OVResourceId::ArtistIcon));
            break;
        case OVSearchResultsItem::Song:
            EXPECT_EQ(line(*screen, row, 1),
                      u8(item.dynamicCast<OVSearchResultsItemSong>()->artistName()));
            EXPECT_TRUE(leftImageIs(*screen, row, OVResourceId::SongIcon));
            break;
        // Any kind other than Artist and Song gets the custom category icon and no second line.
        default:
            EXPECT_EQ(line(*screen, row, 1), "");
            EXPECT_TRUE(leftImageIs(*screen, row, OVResourceId::CategoryCustom));
            break;
        }
        OVAutoPtr<OVImage> right;
        screen->rowRightImage(OVSearchViewController::kListId, row, right);
        // Every row's right picture is the play image, compared at 96 by 72.
        EXPECT_TRUE(right && drawnAlike(right.get(),
                                        OVImage::fromResource(OVResourceId::Play).get(), 96, 72));
    }
    EXPECT_EQ(kinds, (std::set<int>{0, 1, 2})) << "the query should find every kind";
    EXPECT_TRUE(host.writePng(outputPath("search-results.png")));

    // The action key chooses the selected row; a row past the list chooses nothing.
    host.pressKey(platform::KeyReturn);
    host.pressKey(platform::KeyDown);
    host.pressKey(platform::KeyReturn);
    // Return chooses row 0, Down then Return chooses row 1; selecting one past the end or -1 adds
    // nothing, so exactly two items and no commands are expected.
    screen->rowSelected(OVSearchViewController::kListId, int(results->count()));
    screen->rowSelected(OVSearchViewController::kListId, -1);
    settle();
    EXPECT_EQ(chosenItems(), (std::vector<OVObject*>{results->objectAtIndex(0).get(),
                                                     results->objectAtIndex(1).get()}));
    EXPECT_TRUE(commands().empty());

    // A changed query is what the controller reads for the next search.
    received.clear();
    host.tap(centreOf(queryField(*screen)));
    EXPECT_EQ(host.desktop().focus(), queryField(*screen));
    // Tapping moved focus back to the field, so the typed letter appends to the shown query,
    // giving "rivers".
    host.type(u"s");
    EXPECT_EQ(u8(screen->query()), "rivers");
    host.pressKey(platform::KeyReturn);
    settle();
    EXPECT_EQ(commands(), (std::vector<int>{OVCommand::Search}));
    EXPECT_TRUE(chosenItems().empty());
}

TEST_F(SearchTest, ASongShowsItsArtistOnTheSecondLine) {
    auto results = OVMake<OVSearchResultsArray>();
    auto song = OVMake<OVSearchResultsItemSong>();
    song->setName(str(u"Falling Stars"));
    song->setArtistName(str(u"Mira Holt"));
    results->append(song);
    auto unknown = OVMake<UnknownItem>();
    unknown->setName(str(u"Something else"));
    results->append(unknown);
    auto nameless = OVMake<OVSearchResultsItemArtist>();
    // An artist with no name set must still yield an empty first line and its icon.
    results->append(nameless);

    auto screen = OVMake<OVSearchViewController>(results, str(u"stars"));
    struct Case {
        int row;
        const char* first;
        const char* second;
        // For a zero id, `rowLeftImage` must leave the pointer null.
        int imageId; // 0: no picture
    } cases[] = {
        {0, "Falling Stars", "Mira Holt", OVResourceId::SongIcon},
        {1, "Something else", "", 0},
        {2, "", "", OVResourceId::ArtistIcon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(line(*screen, c.row, 0), c.first);
        EXPECT_EQ(line(*screen, c.row, 1), c.second);
        if (c.imageId == 0) {
            OVAutoPtr<OVImage> none;
            screen->rowLeftImage(OVSearchViewController::kListId, c.row, none);
            EXPECT_EQ(none, nullptr);
        } else {
            EXPECT_TRUE(leftImageIs(*screen, c.row, c.imageId));
        }
    }
    // The row callbacks above are checked before the screen is shown, so they must work without a
    // window.
    show(screen.get());
    std::string shown = host.desktop().describeText();
    // The shown row text joins the two lines with " / ".
    EXPECT_NE(shown.find("\"Falling Stars / Mira Holt\""), std::string::npos) << shown;
    EXPECT_TRUE(host.writePng(outputPath("search-song.png")));
}
