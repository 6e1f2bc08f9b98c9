/*
 * Tests loading images from the built-in resources. Each fromResource call gives a separate image
 * that shares its decoded picture with other images of the same resource. Missing or mistyped
 * resources give null, and animated images share frames but keep their own frame position.
 * Picture::decodeAs accepts only bytes of the format it is given, and accepts GIF only when its
 * last argument is true.
 */
#include "ui/OVImage.h"
#include "platform/graphics/Picture.h"
#include "resources/OVResourceId.h"
#include "resources/OVResources.h"
#include "ui/OVGIFImage.h"

#include <gtest/gtest.h>

namespace {

TEST(OVImageTest, AResourceIsDecodedOnceAndSharedAsDecoded) {
    const int ids[] = {OVResourceId::ScreenTop, OVResourceId::LogoSmall, OVResourceId::ListRow};
    for (int id : ids) {
        SCOPED_TRACE(id);
        OVAutoPtr<OVImage> first = OVImage::fromResource(id);
        // Without a type and with u"PNG" these give the same picture for these ids.
        OVAutoPtr<OVImage> second = OVImage::fromResource(id, u"PNG");
        ASSERT_NE(first.get(), nullptr);
        ASSERT_NE(second.get(), nullptr);
        EXPECT_NE(first.get(), second.get()) << "each caller gets its own image";
        // Comparing pictures rather than images checks that the decoded data is shared.
        EXPECT_EQ(first->picture(), second->picture()) << "the decoded picture is shared";
        // The same picture a fresh decode of the bytes gives.
        OVResources::Blob blob = OVResources::find(id, u"PNG");
        auto direct = platform::Picture::decode(blob.data, blob.size);
        ASSERT_NE(direct, nullptr);
        EXPECT_EQ(first->width(), direct->width());
        EXPECT_EQ(first->height(), direct->height());
        EXPECT_EQ(first->hasAlpha(), direct->hasAlpha());
    }
}

TEST(OVImageTest, MissingOrRefusedResourcesStayNull) {
    // Two rounds check that a lookup made after a failed one also gives null.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(OVImage::fromResource(99999).get(), nullptr);
        // LogoSmall exists as PNG, so asking for it as GIF finds nothing.
        EXPECT_EQ(OVImage::fromResource(OVResourceId::LogoSmall, u"GIF").get(), nullptr);
        // A GIF is drawn only through the animated image, never as a still one.
        EXPECT_EQ(OVImage::fromResource(OVResourceId::BusyAnimation, u"GIF").get(), nullptr);
        EXPECT_EQ(OVGIFImage::fromResource(99999).get(), nullptr);
    }
}

TEST(OVImageTest, AnimatedImagesShareFramesButShowTheirOwnFrame) {
    OVAutoPtr<OVGIFImage> a = OVGIFImage::fromResource(OVResourceId::BusyAnimation);
    OVAutoPtr<OVGIFImage> b = OVGIFImage::fromResource(OVResourceId::BusyAnimation);
    ASSERT_NE(a.get(), nullptr);
    ASSERT_NE(b.get(), nullptr);
    EXPECT_EQ(a->picture(), b->picture());
    ASSERT_GT(a->frameCount(), 1u);
    // Only a moves on; b stays on frame 0 even though the two share frames.
    a->advance();
    EXPECT_EQ(a->currentFrame(), 1u);
    EXPECT_EQ(b->currentFrame(), 0u);
}

TEST(OVImageTest, AGivenTypeDecodesOnlyBytesOfThatType) {
    using Format = platform::Picture::Format;
    OVResources::Blob png = OVResources::find(OVResourceId::LogoSmall, u"PNG");
    OVResources::Blob gif = OVResources::find(OVResourceId::BusyAnimation, u"GIF");
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(gif.empty());
    EXPECT_NE(platform::Picture::decodeAs(Format::PNG, png.data, png.size), nullptr);
    EXPECT_EQ(platform::Picture::decodeAs(Format::JPEG, png.data, png.size), nullptr);
    EXPECT_EQ(platform::Picture::decodeAs(Format::GIF, png.data, png.size, true), nullptr);
    EXPECT_EQ(platform::Picture::decodeAs(Format::PNG, gif.data, gif.size, true), nullptr);
    EXPECT_EQ(platform::Picture::decodeAs(Format::GIF, gif.data, gif.size), nullptr)
        << "GIF only where allowed";
    EXPECT_NE(platform::Picture::decodeAs(Format::GIF, gif.data, gif.size, true), nullptr);
    // Half a PNG: the test needs decodeAs and decode to agree on whether it decodes, without
    // fixing which way.
    EXPECT_EQ(platform::Picture::decodeAs(Format::PNG, png.data, png.size / 2) == nullptr,
              platform::Picture::decode(png.data, png.size / 2) == nullptr);
}

} // namespace
