// The cover written for the desktop: a real PNG of the picture's size, a new name for each
// cover, old files cleaned up, and no file at all when it cannot be written.
#include "platform/desktop/CoverFile.h"

#include "platform/graphics/Picture.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Paints a solid RGB24 surface, encodes it to PNG in memory, then decodes it with Picture::decode
// so the tests start from a picture built by the program's own decoder. The tests assert the
// result is non-null before using it.
std::shared_ptr<platform::Picture> picture(int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 231 / 255.0, 189 / 255.0, 24 / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::vector<uint8_t> bytes;
    // Cairo hands over the PNG in chunks; each chunk is appended to the vector, and every call
    // reports success so encoding runs to the end.
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* out = static_cast<std::vector<uint8_t>*>(closure);
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    cairo_surface_destroy(surface);
    return platform::Picture::decode(bytes.data(), bytes.size());
}

class CoverFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep concurrent runs apart. Removing the folder first
        // clears anything a crashed run left behind.
        folder = fs::temp_directory_path() /
                 ("orvella-covers-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(CoverFileTest, WritesAPngOfThePictureUnderANewNameEachTime) {
    auto small = picture(40, 30);
    auto large = picture(383, 383);
    ASSERT_TRUE(small && large);
    fs::path first, second, third;
    {
        // The writer lives in this block so that its destructor has run before the checks that
        // follow the block.
        platform::CoverFile covers(folder / "Covers");
        first = covers.write(*small);
        second = covers.write(*large);
        ASSERT_FALSE(first.empty());
        ASSERT_FALSE(second.empty());
        EXPECT_NE(first, second);
        // Each file is read back with cairo and its width compared with the picture it came from:
        // 40 and 383.
        for (const auto& [file, side] : {std::pair{first, 40}, std::pair{second, 383}}) {
            cairo_surface_t* read = cairo_image_surface_create_from_png(file.c_str());
            EXPECT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS) << file;
            EXPECT_EQ(cairo_image_surface_get_width(read), side);
            cairo_surface_destroy(read);
        }
        // Masking with perms::all drops the special bits, so the folder must be exactly owner
        // read, write and execute.
        EXPECT_EQ(fs::status(folder / "Covers").permissions() & fs::perms::all,
                  fs::perms::owner_all);
        // The one before the current stays for a reader; the one before that goes.
        third = covers.write(*small);
        // After a third write the first file is gone and the second, the one before the current,
        // is still there.
        EXPECT_FALSE(fs::exists(first));
        EXPECT_TRUE(fs::exists(second));
        EXPECT_TRUE(fs::exists(third));
    }
    // Once the writer is destroyed its remaining files are removed, but the folder itself stays,
    // empty.
    EXPECT_FALSE(fs::exists(second));
    EXPECT_FALSE(fs::exists(third));
    EXPECT_TRUE(fs::is_empty(folder / "Covers"));
}

TEST_F(CoverFileTest, NoFileWhenTheFolderCannotBeMade) {
    auto small = picture(8, 8);
    ASSERT_TRUE(small);
    fs::create_directories(folder);
    // A regular file sitting at the folder's path makes creating the folder fail, so write gives
    // an empty path.
    std::ofstream(folder / "taken") << "a file where the folder should be";
    platform::CoverFile covers(folder / "taken");
    EXPECT_TRUE(covers.write(*small).empty());
}

TEST(CoverFileUriTest, PathsBecomeEscapedFileAddresses) {
    struct Case {
        const char* path;
        const char* uri;
    } cases[] = {
        {"/tmp/cover-1.png", "file:///tmp/cover-1.png"},
        {"/tmp/my covers/c#1.png", "file:///tmp/my%20covers/c%231.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::CoverFile::fileUri(c.path), c.uri);
    }
}

} // namespace
