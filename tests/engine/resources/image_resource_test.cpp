/*
 * Runs image resources against a fake owner and checks size, alpha, number of file opens and log
 * output. A table-driven test turns a row into files plus a resource element in XML, then compares
 * what comes back with the row. A second group follows a single resource through first use,
 * unload, detach and a late owner. The owner's list of opened paths is the shared evidence: a
 * growing count means a load, a steady one an answer without a load.
 */
#include "engine/core/resources/image_resource.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/surface/surface.h"
#include "fake_owner.h"
#include "image_writer.h"
#include "support/log_capture.h"

namespace glint {
namespace {

using test::EncodeJpeg;
using test::EncodePng;
using test::Png;
using test::PngLayout;

// One colour throughout, since JPEG is lossy and a flat area survives it best; the alpha byte has
// no place in a JPEG.
uint32_t Flat(int, int) { return 0xFF4080C0; }
// Sets just the blue byte, which is what a grey PNG stores, and doubles as the expected alpha.
// Pixel (5, 4) gives 150 + 28 = 178; in the 9 by 9 picture (8, 8) gives 296, which the mask wraps
// to 40.
uint32_t GreyRamp(int x, int y) { return static_cast<uint32_t>(x * 30 + y * 7) & 0xFF; }

std::string Half(std::string file) { return file.substr(0, file.size() / 2); }

// Where the expected alpha comes from: None skips the pixel check, Opaque wants 255, FromGrey
// compares with GreyRamp and Channel with the top byte of PatternPixel. Just the last two expect
// GetHasAlpha to be true.
enum class Alpha { None, Opaque, FromGrey, Channel };

struct ImageCase {
    const char* name;
    // Keys use forward slashes even where the row's file attribute has a backslash, so those rows
    // also check that the two spellings meet.
    std::map<std::string, std::string> files; // data path -> bytes
    const char* format;                       // nullptr: no "format" attribute
    const char* file;
    int width;  // 0: no surface
    int height;
    Alpha alpha;
    // A failed open counts too: MissingFile expects 1. A jpng pair expects 2, but 1 when the
    // colour picture is missing, because the alpha file is then not tried.
    int opens;         // OpenStream calls the load makes
    const char* error; // a part of the logged line; nullptr: nothing logged
};

class ImageResourceTest : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageResourceTest, LoadsByFormat)
{
    const ImageCase& c = GetParam();
    Ref<test::FakeOwner> owner = Create<test::FakeOwner>();
    for (const auto& [path, bytes] : c.files) owner->WriteFile(path, bytes);
    std::string xml = std::string("<resource name=\"pic\" type=\"ImageResource\" file=\"") + c.file + "\"";
    if (c.format) xml += std::string(" format=\"") + c.format + "\"";
    xml += "/>";

    // Capturing starts before the resource meets its owner, so that a message logged during that
    // step is not lost.
    test::TLogCapture log;
    Ref<IImageResource> image = test::OwnedResource<IImageResource>(*owner, xml);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), c.width);
    EXPECT_EQ(image->GetHeight(), c.height);
    Ref<ISurface> surface = image->GetSurface();
    // Counted after width, height and surface were all asked for, so a load repeated by one of
    // them would show as a larger number.
    EXPECT_EQ(static_cast<int>(owner->opened.size()), c.opens);
    if (c.error) {
        EXPECT_TRUE(log.Contains(c.error)) << (log.Lines().empty() ? "nothing logged" : log.Lines().front());
        EXPECT_TRUE(log.Contains("\"pic\"")); // the resource's name
    } else {
        // The streamed message is evaluated when the expectation fails, so front() then has a line
        // to return; the branch above can fail with an empty log and needs its own test.
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    }
    if (c.width == 0) {
        EXPECT_FALSE(surface);
        return;
    }
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->GetHasAlpha(), c.alpha == Alpha::FromGrey || c.alpha == Alpha::Channel);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const uint32_t alpha = surface->GetPixel(x, y) >> 24;
            switch (c.alpha) {
            case Alpha::Opaque: ASSERT_EQ(alpha, 255u); break;
            // The same coordinates are used whatever the size of the alpha picture, so a 9 by 9
            // one must supply its top left 6 by 5 pixels unscaled.
            case Alpha::FromGrey: ASSERT_EQ(alpha, GreyRamp(x, y)); break;
            case Alpha::Channel: ASSERT_EQ(alpha, test::PatternPixel(x, y) >> 24); break;
            case Alpha::None: break;
            }
        }
    }
}

const std::string kJpeg = EncodeJpeg(6, 5, false, Flat);

// Jpng rows name the alpha file, and the colour picture's name comes from replacing the last four
// characters with ".jpg": "d.msk" leads to "d.jpg", while "abc" is too short and nothing is
// opened. Rows such as JpegAsPng put the wrong contents under a matching extension to show that
// the bytes are checked as well. The lambda puts the row's name into the test name, so names must
// be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(
    Formats, ImageResourceTest,
    ::testing::Values(
        ImageCase{"PngWithAlpha", {{"data/a.png", EncodePng(Png(4, 3, PngLayout::Rgba))}}, "png", "data\\a.png", 4, 3,
                  Alpha::Channel, 1, nullptr},
        ImageCase{"PngWithoutAlpha", {{"data/a.png", EncodePng(Png(4, 3, PngLayout::Rgb))}}, "png", "data\\a.png", 4,
                  3, Alpha::Opaque, 1, nullptr},
        ImageCase{"PngSingleColourTransparencyOpaque",
                  {{"a.png", EncodePng(Png(4, 3, PngLayout::Rgb).WithTransparentColour())}}, "png", "a.png", 4, 3,
                  Alpha::Opaque, 1, nullptr},
        ImageCase{"PaletteRefused", {{"a.png", EncodePng(Png(4, 3, PngLayout::Palette))}}, "png", "a.png", 0, 0,
                  Alpha::None, 1, "palette"},
        ImageCase{"GreyPngRefused", {{"a.png", EncodePng(Png(4, 3, PngLayout::Grey))}}, "png", "a.png", 0, 0,
                  Alpha::None, 1, "grey"},
        ImageCase{"TruncatedPng", {{"a.png", Half(EncodePng(Png(64, 64, PngLayout::Rgb)))}}, "png", "a.png", 0, 0,
                  Alpha::None, 1, "a.png"},
        ImageCase{"JpegAsPng", {{"a.png", kJpeg}}, "png", "a.png", 0, 0, Alpha::None, 1, "not a PNG"},
        ImageCase{"MissingFile", {}, "png", "gone.png", 0, 0, Alpha::None, 1, "gone.png\": cannot be opened"},
        ImageCase{"Jpeg", {{"b.jpg", kJpeg}}, "jpeg", "b.jpg", 6, 5, Alpha::Opaque, 1, nullptr},
        ImageCase{"GreyJpegRefused", {{"b.jpg", EncodeJpeg(6, 5, true, Flat)}}, "jpeg", "b.jpg", 0, 0, Alpha::None, 1,
                  "not a colour JPEG"},
        ImageCase{"TruncatedJpeg", {{"b.jpg", Half(EncodeJpeg(64, 64, false, Flat))}}, "jpeg", "b.jpg", 0, 0,
                  Alpha::None, 1, "b.jpg"},
        ImageCase{"PngAsJpeg", {{"b.jpg", EncodePng(Png(4, 3, PngLayout::Rgb))}}, "jpeg", "b.jpg", 0, 0, Alpha::None,
                  1, "not a JPEG"},
        ImageCase{"JpngGreyAlpha",
                  {{"c.jpg", kJpeg}, {"c.png", EncodePng(Png(6, 5, PngLayout::Grey).WithPixels(GreyRamp))}}, "jpng",
                  "c.png", 6, 5, Alpha::FromGrey, 2, nullptr},
        ImageCase{"JpngLargerAlphaGivesItsCorner",
                  {{"c.jpg", kJpeg}, {"c.png", EncodePng(Png(9, 9, PngLayout::Grey).WithPixels(GreyRamp))}}, "jpng",
                  "c.png", 6, 5, Alpha::FromGrey, 2, nullptr},
        ImageCase{"JpngColourAlphaRefused", {{"c.jpg", kJpeg}, {"c.png", EncodePng(Png(6, 5, PngLayout::Rgb))}},
                  "jpng", "c.png", 0, 0, Alpha::None, 2, "not a grey PNG"},
        ImageCase{"JpngSmallerAlphaRefused",
                  {{"c.jpg", kJpeg}, {"c.png", EncodePng(Png(6, 4, PngLayout::Grey).WithPixels(GreyRamp))}}, "jpng",
                  "c.png", 0, 0, Alpha::None, 2, "smaller than the colour picture"},
        ImageCase{"JpngTruncatedAlpha",
                  {{"c.jpg", kJpeg}, {"c.png", Half(EncodePng(Png(60, 50, PngLayout::Grey).WithPixels(GreyRamp)))}},
                  "jpng", "c.png", 0, 0, Alpha::None, 2, "c.png"},
        ImageCase{"JpngWithoutColourPicture", {{"c.png", EncodePng(Png(6, 5, PngLayout::Grey))}}, "jpng", "c.png", 0,
                  0, Alpha::None, 1, "c.jpg\": cannot be opened"},
        ImageCase{"JpngPairsByTheLastFourCharacters",
                  {{"d.jpg", kJpeg}, {"d.msk", EncodePng(Png(6, 5, PngLayout::Grey).WithPixels(GreyRamp))}}, "jpng",
                  "d.msk", 6, 5, Alpha::FromGrey, 2, nullptr},
        ImageCase{"JpngNameTooShort", {{".jpg", kJpeg}}, "jpng", "abc", 0, 0, Alpha::None, 0, "too short a name"},
        ImageCase{"NoFormatNeverLoads", {{"a.png", EncodePng(Png(4, 3, PngLayout::Rgb))}}, nullptr, "a.png", 0, 0,
                  Alpha::None, 0, nullptr},
        ImageCase{"UnknownFormatNeverLoads", {{"a.png", EncodePng(Png(4, 3, PngLayout::Rgb))}}, "gif", "a.png", 0, 0,
                  Alpha::None, 0, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

class ImageOnDemandTest : public ::testing::Test {
protected:
    void SetUp() override { m_owner->WriteFile("a.png", EncodePng(Png(4, 3, PngLayout::Rgba))); }
    Ref<test::FakeOwner> m_owner = Create<test::FakeOwner>();
};

TEST_F(ImageOnDemandTest, LoadsAtFirstUseAndAgainAfterUnload)
{
    Ref<IImageResource> image = test::OwnedResource<IImageResource>(
        *m_owner, R"(<resource name="pic" type="ImageResource" file="a.png" format="png" loadbydemand="yes"/>)");
    ASSERT_TRUE(image);
    EXPECT_TRUE(m_owner->opened.empty()); // SetOwner did not load
    ASSERT_TRUE(image->GetSurface());
    // Answered from the load above, so the count stays at 1.
    EXPECT_EQ(image->GetWidth(), 4);
    EXPECT_EQ(m_owner->opened.size(), 1u);

    image->UnloadData();
    EXPECT_EQ(m_owner->opened.size(), 1u);
    EXPECT_EQ(image->GetHeight(), 3); // loads again
    EXPECT_EQ(m_owner->opened.size(), 2u);

    image->Detach();
    EXPECT_EQ(image->GetWidth(), 0); // no owner to load through any more
    EXPECT_FALSE(image->GetSurface());
    EXPECT_EQ(m_owner->opened.size(), 2u);
}

// A failure is remembered: the surface and width questions share one open, and UnloadData clears
// the memory so that the next question tries again. Two attempts leave two logged lines.
TEST_F(ImageOnDemandTest, FailedLoadIsNotRepeatedUntilUnloaded)
{
    test::TLogCapture log;
    Ref<IImageResource> image = test::OwnedResource<IImageResource>(
        *m_owner, R"(<resource name="pic" type="ImageResource" file="missing.png" format="png"/>)");
    EXPECT_FALSE(image->GetSurface());
    EXPECT_EQ(image->GetWidth(), 0);
    EXPECT_EQ(m_owner->opened.size(), 1u);
    image->UnloadData();
    EXPECT_FALSE(image->GetSurface());
    EXPECT_EQ(m_owner->opened.size(), 2u);
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(ImageOnDemandTest, OwnerSetLaterLoads)
{
    Ref<IResource> resource =
        test::MakeResource(R"(<resource name="pic" type="ImageResource" file="a.png" format="png"/>)");
    Ref<IImageResource> image = Query<IImageResource>(resource);
    ASSERT_TRUE(image);
    // Asking without an owner must not be remembered as a failed load, or the surface would still
    // be missing after SetOwner.
    EXPECT_FALSE(image->GetSurface()); // nothing to load through yet
    image->SetOwner(m_owner.Get());
    EXPECT_TRUE(image->GetSurface());
}

} // namespace
} // namespace glint
