// The widget core on the real engine: the program's module list registers its classes, a
// snapshot gets its surface from the engine, and a widget's sound cue reaches the audio device
// with the pan and volume it was played with.
#include <gtest/gtest.h>

#include "engine/foundation/registry.h"
#include "engine/storage/hier_storage.h"
#include "widgets/core/group_widget.h"
#include "widgets_engine_fixture.h"

namespace glint::test {
namespace {

TEST_F(WidgetsOnEngineTest, TheModuleListRegistersTheWidgetClasses)
{
    // Nothing in this test registers a class; the fixture's start of the engine has to have done
    // it. The last check goes the other way, from the class to its key.
    EXPECT_TRUE(IsTypeKeyRegistered("group_widget"));
    EXPECT_TRUE(IsTypeKeyRegistered("WidgetFactory"));
    EXPECT_EQ(TypeKeyOf<TVisualGroupWidget>(), "group_widget");
}

TEST_F(WidgetsOnEngineTest, TheModuleListRegistersTheVisualWidgets)
{
    for (const char* key : {"surface_widget", "linked_surface_widget", "replicator_widget", "rect_widget", "move_widget",
                            "circular_motion_widget", "image_widget", "animation_widget", "blink_widget", "text_widget",
                            "sound_widget", "sequence_animation_widget"}) {
        // A registered key is not enough: the object created must also answer as an IWidget, or
        // the Ref stays empty.
        Ref<IWidget> widget = Query<IWidget>(CreateByTypeString(key));
        EXPECT_TRUE(widget) << key;
    }
}

TEST_F(WidgetsOnEngineTest, ASnapshotIsDrawnIntoASurfaceOfTheEngine)
{
    Ref<TVisualGroupWidget> group = Query<TVisualGroupWidget>(CreateByTypeString("group_widget"));
    ASSERT_TRUE(group);
    group->SetVisible(true);
    screen->SetRoot(group);
    ASSERT_TRUE(group->GetWidgets()->AddWidget(MakeSprite("s", 3, 4, 2, 2, 0xFF123456u)));
    Ref<ISurface> image = group->GetImage();
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->GetHasAlpha());
    // The image is as wide as the sprite, 2, and not 3 + 2 = 5, so pixel (1, 1) counts from the
    // sprite's corner and not from the group's.
    EXPECT_EQ(image->GetWidth(), 2);
    EXPECT_EQ(image->GetPixel(1, 1), 0xFF123456u);
}

TEST_F(WidgetsOnEngineTest, ASoundCueReachesTheDeviceWithTheOverridingPanAndVolume)
{
    Ref<IHierStorage> element =
        ParseStorage(R"(<widget type="scene_sprite" name="w"><sounds><sound name="tick" resourcename="click" )"
                     R"(volume="100" pan="-40"/></sounds></widget>)");
    Ref<IWidget> widget = Query<IWidget>(CreateTypedFromElement(element.Get()));
    ASSERT_TRUE(widget);
    screen->SetRoot(widget);
    // At 100 the engine's own volume leaves the cue volumes as they are, so 100 and 50 can be
    // compared directly.
    Engine().SetEngineParam("SoundVolume", TVariant("100"));
    Audio().ClearCalls();
    // With false the cue's own volume 100 and pan -40 are used and the pan 0 passed here is
    // ignored; with true the 60 and 50 passed replace them.
    const AudioHandle plain = widget->PlaySound("tick", false, 0, 100);
    const AudioHandle overridden = widget->PlaySound("tick", true, 60, 50);
    ASSERT_NE(plain, kNoAudioHandle);
    ASSERT_NE(overridden, kNoAudioHandle);
    const std::vector<TAudioCall> calls = ChannelCalls();
    // Each play makes two channel calls, the attributes first, so the two attribute calls are at 0
    // and 2. Their arguments are channel, volume and pan.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].args, (std::vector<std::int64_t>{plain, 100, -40}));
    EXPECT_EQ(calls[2].args, (std::vector<std::int64_t>{overridden, 50, 60}));
    widget->StopSound("tick");
    // A cue name the widget does not have gives no channel instead of failing.
    EXPECT_EQ(widget->PlaySound("nothing", false, 0, 100), kNoAudioHandle);
}

} // namespace
} // namespace glint::test
