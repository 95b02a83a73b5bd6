// The masked widget: the child shows where the mask's alpha is not 0, a mask that cannot be
// found draws nothing (said once), and a child whose bounds do not start at 0 is read from
// that offset of its snapshot.
#include <gtest/gtest.h>

#include "../transform_fixture.h"
#include "widgets/support/test_resources.h"
#include "widgets/transform/masks/masked_widget.h"

namespace glint::test {
namespace {

// Shows restates the pattern that AddMask paints, so the tests can work out the expected pixels
// without reading the mask back. The two must change together.
class MaskedTest : public TransformTest {
protected:
    // A 4 x 4 mask: alpha 0 where x + y is odd, 255 or a faint 10 elsewhere.
    void AddMask(std::string_view name)
    {
        // The mask is registered in the engine of the screen under this name, and a widget gets it
        // by passing the same name to SetResourceName.
        Ref<TTestPicture> resource = AddTestResource<TTestPicture>(*screen->GetEngine(), name);
        ASSERT_TRUE(resource);
        Ref<TSurface> mask = Create<TSurface>();
        mask->SetSize(4, 4);
        mask->SetHasAlpha(true);
        // The faint alpha falls on (0, 0) and (0, 2). A widget that scaled the child by the mask's
        // alpha, or cut at some limit above 10, would get these two pixels wrong.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) mask->SetPixel(x, y, (x + y) % 2 ? 0u : (x == 0 ? 0x0A000000u : 0xFF000000u));
        resource->SetPicture(mask);
    }
    static bool Shows(int x, int y) { return (x + y) % 2 == 0; }
};

// The child is 5 wide and the mask 4, so column 4 has no mask over it and must come out as 0. The
// widget keeps the child's width, not the mask's.
TEST_F(MaskedTest, TheChildShowsWhereTheMaskIsNotTransparent)
{
    AddMask("holes");
    Ref<TSceneSprite> child = PatternSprite(5, 4);
    Ref<TMaskedSurfaceWidget> widget = MakeAround<TMaskedSurfaceWidget>(child);
    widget->SetResourceName("holes");
    EXPECT_EQ(widget->GetWidth(), 5);
    Ref<ISurface> image = widget->GetImage();
    ASSERT_TRUE(image);
    Ref<ISurface> source = child->GetImage();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(image->GetPixel(x, y), x < 4 && Shows(x, y) ? source->GetPixel(x, y) : 0u) << x << ", " << y;
}

TEST_F(MaskedTest, AMaskThatCannotBeFoundDrawsNothing)
{
    Ref<TSceneSprite> child = PatternSprite(4, 4);
    Ref<TMaskedSurfaceWidget> widget = LoadWidget<TMaskedSurfaceWidget>(
        R"(<widget type="masked_widget" name="m" visible="yes" resourcename="nowhere"><widgets>)"
        R"(<widget type="scene_sprite" width="4" height="4" color="$FFFFFFFF"/></widgets></widget>)");
    ASSERT_TRUE(widget);
    Add(widget);
    // Asking for a repaint on each pass makes the widget look for its mask again, so the single
    // log line proves that the message is not repeated.
    for (int i = 0; i < 3; ++i) {
        widget->SetNeedToRepaint(true);
        Ref<ISurface> image = widget->GetImage();
        ASSERT_TRUE(image);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) ASSERT_EQ(image->GetPixel(x, y), 0u);
    }
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("nowhere"));
    // The name survives saving although it was never found. It is reachable as a stored attribute
    // but not through GetProperty.
    Ref<IHierStorage> saved = ParseStorage("<widget/>");
    widget->SaveToStorage(saved.Get());
    EXPECT_EQ(ReadTextAttr(saved.Get(), "resourcename", "-"), "nowhere");
    EXPECT_TRUE(widget->GetProperty("resourcename").IsEmptyOrNull()) << "no property";
}

// Pixel (x, y) is read from (x + 1, y + 1) of the snapshot. The three points have an even x + y,
// so the mask lets them through, and the 0 at (3, 3) comes from reading (4, 4) of a 4 x 4
// snapshot.
TEST_F(MaskedTest, AChildPlacedAwayFromTheCornerIsReadFromThatOffset)
{
    AddMask("holes");
    Ref<TSceneSprite> child = PatternSprite(4, 4);
    child->SetAnchorLeft(1);
    child->SetAnchorTop(1);
    Ref<TMaskedSurfaceWidget> widget = MakeAround<TMaskedSurfaceWidget>(child);
    widget->SetResourceName("holes");
    Ref<ISurface> image = widget->GetImage();
    ASSERT_TRUE(image);
    Ref<ISurface> source = child->GetImage();
    EXPECT_EQ(image->GetPixel(0, 0), source->GetPixel(1, 1));
    EXPECT_EQ(image->GetPixel(2, 2), source->GetPixel(3, 3));
    EXPECT_EQ(image->GetPixel(3, 3), 0u) << "past the snapshot's edge";
}

} // namespace
} // namespace glint::test
