// Widget collections: z order on insertion and at the end of frame, the update pass that
// restarts when children add or delete widgets, removal of the dead, taken names.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "core_fixture.h"

namespace glint::test {
namespace {

// A sprite that runs a hook of the test in its update.
class THookSprite : public TSceneSprite {
public:
    void Update(int32_t dt) override
    {
        TSceneSprite::Update(dt);
        // Counted before the hook runs, so an update still counts when the hook removes the sprite
        // from its container.
        ++advances;
        if (onUpdate) onUpdate(*this);
    }
    int advances = 0;
    std::function<void(THookSprite&)> onUpdate;
};

// The name and z are set before the sprite is added, because the collection refuses a taken name
// and picks the place by z at that moment.
Ref<THookSprite> MakeHook(const std::string& name, int32_t z = 0)
{
    Ref<THookSprite> sprite = Create<THookSprite>();
    sprite->SetName(name);
    sprite->SetZ(z);
    sprite->SetVisible(true);
    return sprite;
}

// Lists the names by index, which is the order the tests compare with the expected z order.
std::vector<std::string> Names(IWidgetCollection& widgets)
{
    std::vector<std::string> names;
    for (int i = 0; i < widgets.GetCount(); ++i) names.push_back(widgets.GetWidgetByIndex(i)->GetName());
    return names;
}

using Strings = std::vector<std::string>;

class CollectionTest : public WidgetTest {
protected:
    IWidgetCollection& Children() { return *root->GetWidgets(); }
};

TEST_F(CollectionTest, NewcomersGoAboveEverySiblingOfEqualZ)
{
    Add(MakeHook("a", 0));
    Add(MakeHook("b", 5));
    Add(MakeHook("c", 0));
    Add(MakeHook("d", -1));
    Add(MakeHook("e", 5));
    // The steps are a; a b; a c b; d a c b; d a c b e. The newcomer c goes behind a, its equal at
    // z 0, but stays in front of b at z 5.
    EXPECT_EQ(Names(Children()), (Strings{"d", "a", "c", "b", "e"}));
    Children().SetSortByZ(false);
    Add(MakeHook("f", -9));
    EXPECT_EQ(Names(Children()).back(), "f") << "without sorting, appended";
}

TEST_F(CollectionTest, AChildWhoseZChangesMovesAtTheNextEndOfFrameKeepingEqualOnesInOrder)
{
    Add(MakeHook("a", 0));
    Ref<THookSprite> b = MakeHook("b", 0);
    Add(b);
    Add(MakeHook("c", 0));
    Add(MakeHook("d", 1));
    b->SetZ(1);
    // Setting z alone does not move anything; the order changes when the frame ends.
    EXPECT_EQ(Names(Children()), (Strings{"a", "b", "c", "d"}));
    screen->Frame(0);
    // b and d now both have z 1. b stood before d and stays there, so it passes only c.
    EXPECT_EQ(Names(Children()), (Strings{"a", "c", "b", "d"}));
    EXPECT_EQ(Children().GetWidgetByName("B").Get(), b.Get()) << "names stay keys, in any case";
    // An integer is taken as an index, and 2 is the new place of b.
    EXPECT_EQ(Children().GetWidget(TVariant(2)).Get(), b.Get());
}

TEST_F(CollectionTest, ATakenNameIsRefusedBeforeTheWidgetIsTouched)
{
    Add(MakeHook("same"));
    Ref<TVisualGroupWidget> elsewhere = Create<TVisualGroupWidget>();
    elsewhere->SetName("elsewhere");
    Add(elsewhere);
    // Differs from "same" only in case, which makes it a taken name in the root but a free one in
    // the other group.
    Ref<THookSprite> twin = MakeHook("SAME");
    Add(twin, elsewhere.Get());
    ASSERT_EQ(twin->GetOwner(), elsewhere.Get());
    // Drops earlier lines, so the message found below must come from the refused call.
    log.ClearLines();
    EXPECT_FALSE(Children().AddWidget(twin));
    // Adding would move the widget to its new container, so the name has to be checked before the
    // widget leaves the old one.
    EXPECT_EQ(twin->GetOwner(), elsewhere.Get()) << "still the other container's";
    EXPECT_EQ(Names(Children()), (Strings{"same", "elsewhere"}));
    EXPECT_TRUE(log.Contains("a sibling has that name"));
    EXPECT_FALSE(Children().AddWidget(nullptr));
}

TEST_F(CollectionTest, EveryLiveChildAdvancesOnceWhileSiblingsComeAndGo)
{
    Ref<THookSprite> first = MakeHook("first", 0);
    Ref<THookSprite> remover = MakeHook("remover", 1);
    Ref<THookSprite> victim = MakeHook("victim", 2);
    Ref<THookSprite> adder = MakeHook("adder", 3);
    Ref<THookSprite> last = MakeHook("last", 4);
    for (const Ref<THookSprite>& sprite : {first, remover, victim, adder, last}) Add(sprite);
    Ref<THookSprite> newcomer = MakeHook("newcomer", -1); // goes in front of everyone
    // The victim comes right after the remover in z order, so it is deleted before its turn and
    // must not be advanced.
    remover->onUpdate = [&](THookSprite&) { Children().Delete(TVariant("victim")); };
    // The newcomer's z of -1 puts it before the place the pass has already reached. Everything
    // behind it moves up by one, and still nothing may be advanced twice or skipped.
    adder->onUpdate = [&](THookSprite& self) {
        if (!Children().Contains("newcomer")) {
            EXPECT_TRUE(Children().AddWidget(newcomer));
        }
        self.onUpdate = nullptr;
    };
    Ref<THookSprite> suicidal = MakeHook("suicidal", 5);
    Add(suicidal);
    // Deletes itself in its own update. The test's reference keeps the object alive, so its
    // counter can be read afterwards.
    suicidal->onUpdate = [&](THookSprite& self) { Children().Delete(TVariant(self.GetName())); };

    screen->Frame(10);
    for (const Ref<THookSprite>& sprite : {first, remover, adder, last, suicidal})
        EXPECT_EQ(sprite->advances, 1) << sprite->GetName();
    EXPECT_EQ(victim->advances, 0);
    EXPECT_EQ(newcomer->advances, 1) << "added during the pass, advanced in the same frame";
    EXPECT_EQ(Names(Children()), (Strings{"newcomer", "first", "remover", "adder", "last"}));
    EXPECT_EQ(victim->GetOwner(), nullptr);

    // The victim is gone, so the hook has nothing left to delete.
    remover->onUpdate = nullptr;
    screen->Frame(10);
    // A plain second frame advances each remaining child exactly once more, so the marks of the
    // first pass must not carry over.
    for (const Ref<THookSprite>& sprite : {first, remover, adder, last, newcomer})
        EXPECT_EQ(sprite->advances, 2) << sprite->GetName();
}

TEST_F(CollectionTest, AChildThatClearsItsContainerEndsThePassSafely)
{
    Ref<THookSprite> a = MakeHook("a", 0);
    Ref<THookSprite> b = MakeHook("b", 1);
    Add(a);
    Add(b);
    // Empties the container while its pass is at the first child; b must not be reached after
    // that, and a must be left without an owner.
    a->onUpdate = [&](THookSprite&) { Children().Clear(); };
    screen->Frame(10);
    EXPECT_EQ(Children().GetCount(), 0);
    EXPECT_EQ(b->advances, 0);
    EXPECT_EQ(a->GetOwner(), nullptr);
}

TEST_F(CollectionTest, DeadChildrenReportTheirOldRectangleOnceAndAreDetached)
{
    Ref<TSceneSprite> sprite = MakeSprite("s", 10, 20, 5, 5, 0xFF0000FFu);
    Add(sprite);
    screen->Frame(0);
    // Forgets what was reported when the sprite first appeared, so only the report of its removal
    // is compared.
    screen->posted.clear();
    sprite->SetDead(true);
    screen->Frame(0);
    // The rectangle holds edges and not a size: 10 + 5 = 15 and 20 + 5 = 25.
    EXPECT_EQ(screen->posted, (std::vector<TRect>{TRect{10, 20, 15, 25}}));
    EXPECT_EQ(sprite->GetOwner(), nullptr);
    EXPECT_EQ(Children().GetCount(), 0);
}

TEST_F(CollectionTest, HiddenChildrenAreNotAskedToReportButLoseTheirUpdatedFlag)
{
    Ref<TSceneSprite> hidden = MakeSprite("hidden", 0, 0, 4, 4, 0);
    hidden->SetVisible(false);
    Add(hidden);
    screen->Frame(10);
    screen->posted.clear();
    hidden->SetAnchorLeft(30); // no report: it was not visible and is not
    // Sets the flag directly, so that the call below certainly has something to clear on a widget
    // that is not shown.
    hidden->SetUpdated(true);
    Children().EndFrame(false, true);
    EXPECT_FALSE(hidden->GetUpdated());
    EXPECT_TRUE(screen->posted.empty());
    EXPECT_FALSE(Children().GetChanged());
}

TEST_F(CollectionTest, SetPropertyAllReachesEveryChild)
{
    Add(MakeHook("a"));
    Add(MakeHook("b"));
    // The property is addressed by its name in text, and the fraction must arrive unrounded.
    Children().SetPropertyAll("anchor_top", TVariant(3.5));
    for (int i = 0; i < Children().GetCount(); ++i) EXPECT_EQ(Children().GetWidgetByIndex(i)->GetAnchorTop(), 3.5);
}

TEST_F(CollectionTest, LoadingTakesWidgetsOnlyAndRefusesTakenNames)
{
    Ref<IWidget> group = LoadWidget(R"(<widget type="group_widget" name="g"><widgets>)"
                                    R"(<widget type="scene_sprite" name="a"/>)"
                                    R"(<widget type="WidgetFactory" name="notawidget"/>)"
                                    R"(<widget type="unknown_kind" name="b"/>)"
                                    R"(<widget type="scene_sprite" name="A"/>)"
                                    R"(<widget type="group_widget" name="c"/>)"
                                    R"(</widgets></widget>)");
    ASSERT_TRUE(group);
    EXPECT_EQ(Names(*group->GetWidgets()), (Strings{"a", "c"}));
    // One line for each of the three refused entries: two wrong kinds, and "A", which is taken by
    // "a". A refusal does not stop the loading, since "c" at the end is still added.
    EXPECT_EQ(log.Lines().size(), 3u);
    EXPECT_TRUE(log.Contains("\"WidgetFactory\" is not a widget kind"));
    EXPECT_TRUE(log.Contains("\"unknown_kind\" is not a widget kind"));
}

} // namespace
} // namespace glint::test
