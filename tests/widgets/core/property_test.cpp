// Properties by name: the lookup order (path, the base table, aliases, extra params, the
// derived tables), conversions, loading and saving through the tables.
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "engine/core/sound_cues.h"
#include "engine/foundation/param_iface.h"
#include "widgets/core/decorate_widget.h"
#include "widgets/core/widget_factory.h"

namespace glint::test {
namespace {

// One sprite under the root group is read and written through property names, and the answers show
// which source was asked first. A name may be a path to another widget, a row of a table, an alias
// leading to a further name, or an extra param. The same tables drive loading and saving, so the
// later tests compare whole XML texts. Several tests reload the sprite from a small element, which
// also resets keys that element does not mention.
class PropertyTest : public WidgetTest {
protected:
    PropertyTest()
    {
        child = MakeSprite("child", 7.5, 3, 10, 4, 0xFF00FF00u);
        Add(child);
        // Differs from the child's own z of 0, so a path that wrongly stayed on the child would be
        // noticed.
        root->SetZ(4);
    }
    Ref<TSceneSprite> child;
};

// The aliases go into the element's attribute before the lookup, and a null expected value means
// that no source answered.
struct LookupCase {
    const char* what;
    const char* aliases;
    const char* name;
    TVariant expected;
};

TEST_F(PropertyTest, GetPropertyFollowsTheLookupOrder)
{
    // An alias is followed as a new lookup, so \a=b\b=width goes from a to b to width and gives
    // 10. Aliases come before extra params: with \extra=width the name extra gives 10, not the "e"
    // stored under it. Colours are compared as signed 32-bit integers, hence the casts.
    const LookupCase cases[] = {
        {"own name of the base", "", "anchor_left", TVariant(7.5)},
        {"own name of a derived table", "", "color", TVariant(static_cast<int32_t>(0xFF00FF00u))},
        {"path to the owner", "", "../z", TVariant(4)},
        {"path to a child of the owner", "", "../child/height", TVariant(4)},
        {"alias to a base name", "\\x=anchor_left", "x", TVariant(7.5)},
        {"alias to a derived name", "\\c=color", "c", TVariant(static_cast<int32_t>(0xFF00FF00u))},
        {"alias to a path", "\\oz=../z", "oz", TVariant(4)},
        {"alias chain", "\\a=b\\b=width", "a", TVariant(10)},
        {"first alias needs its backslash", "x=anchor_left", "x", TVariant::Null()},
        {"alias naming itself", "\\x=x", "x", TVariant::Null()},
        {"alias shadows an extra param", "\\extra=width", "extra", TVariant(10)},
        {"extra param", "", "extra", TVariant("e")},
        {"unknown name", "", "nobody", TVariant::Null()},
        {"path to nobody", "", "missing/z", TVariant::Null()},
        {"base names are case-exact", "", "Anchor_Left", TVariant::Null()},
    };
    child->SetExtraParam("extra", TVariant("e"));
    for (const LookupCase& c : cases) {
        Ref<IHierStorage> element = ParseStorage(std::string("<widget aliases=\"") + c.aliases + "\"/>");
        // Loaded aliases only: the rest of the child stays as it is.
        element->SetAttribute("name", TVariant("child"));
        // Loading gives an absent key its default, so the values the cases expect are repeated
        // here. Without this line, for example, the child would become hidden.
        element->SetAttribute("visible", TVariant("yes"));
        element->SetAttribute("anchor_left", TVariant("7.5"));
        element->SetAttribute("anchor_top", TVariant("3"));
        element->SetAttribute("width", TVariant("10"));
        element->SetAttribute("height", TVariant("4"));
        // The dollar sign marks a hexadecimal number, so this is the colour the child was made
        // with.
        element->SetAttribute("color", TVariant("$FF00FF00"));
        child->Load(element.Get());
        // Set after the load, so the param is present for the lookup whatever the element held.
        child->SetExtraParam("extra", TVariant("e"));
        EXPECT_EQ(child->GetProperty(c.name), c.expected) << c.what;
    }
}

TEST_F(PropertyTest, SetPropertyFollowsTheSameOrderAndIgnoresWhatDoesNotConvert)
{
    Ref<IHierStorage> element = ParseStorage(
        R"(<widget name="child" aliases="\x=anchor_left\up=../z" visible="yes" width="10" height="4"/>)");
    child->Load(element.Get());

    child->SetProperty("x", TVariant(12.25));
    EXPECT_EQ(child->GetAnchorLeft(), 12.25);
    // The alias leads to a path, so the write lands on the owner and not on the child.
    child->SetProperty("up", TVariant(9));
    EXPECT_EQ(root->GetZ(), 9);
    child->SetProperty("../child/anchor_top", TVariant("2.5"));
    EXPECT_EQ(child->GetAnchorTop(), 2.5);
    child->SetProperty("width", TVariant(30));
    EXPECT_EQ(child->GetWidth(), 30) << "settable through the single widget's own row";

    // Three writes that must change nothing: "far" and "1.5.2" are not numbers, and left can be
    // read but not set.
    child->SetProperty("anchor_left", TVariant("far"));
    child->SetProperty("z", TVariant("1.5.2"));
    child->SetProperty("left", TVariant(1.0));
    EXPECT_EQ(child->GetAnchorLeft(), 12.25);
    EXPECT_EQ(child->GetZ(), 0);

    child->SetProperty("transparentlevel", TVariant(300));
    EXPECT_EQ(child->GetTransparentLevel(), 255) << "a byte saturates";
    child->SetProperty("transparentlevel", TVariant(-5));
    EXPECT_EQ(child->GetTransparentLevel(), 0);
}

TEST_F(PropertyTest, SetPropertyChangesExtraParamsButNeverAddsOne)
{
    child->SetProperty("speed", TVariant(3));
    EXPECT_TRUE(child->GetProperty("speed").IsNull());
    // The refused write does not even create the collection, which stays null until SetExtraParam
    // is called.
    EXPECT_EQ(child->GetExtraParams(), nullptr);
    child->SetExtraParam("speed", TVariant(1));
    child->SetProperty("speed", TVariant(3));
    EXPECT_EQ(child->GetProperty("speed"), TVariant(3));
}

TEST_F(PropertyTest, AnAliasThatComesBackToItselfIsRefusedWithOneLine)
{
    Ref<IHierStorage> element = ParseStorage(R"(<widget name="child" aliases="\a=b\b=c\c=a"/>)");
    child->Load(element.Get());
    EXPECT_TRUE(child->GetProperty("a").IsNull());
    child->SetProperty("b", TVariant(1));
    // The read goes a, b, c, a and the write goes b, c, a, b. Both meet the same circle, yet
    // together they leave a single line.
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("leads back to itself"));

    // Round two widgets: the owner's alias leads into the child and back out.
    Ref<IHierStorage> rootElement = ParseStorage(R"(<widget name="root" visible="yes" aliases="\x=child/y"/>)");
    // The circle now spans two widgets: root's x leads to child/y, which leads to ../x and so back
    // to root's x. A check confined to one widget's aliases would not catch it.
    root->Load(rootElement.Get());
    Ref<IHierStorage> childElement = ParseStorage(R"(<widget name="child" aliases="\y=../x"/>)");
    child->Load(childElement.Get());
    // The first half logged the same words, so they have to go before the check below means
    // anything.
    log.ClearLines();
    EXPECT_TRUE(root->GetProperty("x").IsNull());
    root->SetProperty("x", TVariant(1));
    EXPECT_TRUE(log.Contains("leads back to itself"));
}

TEST_F(PropertyTest, InterfaceValuesReachOwnerImageAndChild)
{
    EXPECT_EQ(child->GetProperty("owner").ObjectAs<IWidget>().Get(), root.Get());
    Ref<ISurface> image = child->GetProperty("image").ObjectAs<ISurface>();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 10);
    EXPECT_EQ(image->GetPixel(3, 2), 0xFF00FF00u);

    Ref<TDecorateWidget> decorate = Create<TDecorateWidget>();
    decorate->SetName("decorate");
    Add(decorate);
    // The path ends on a widget where a property name is expected, so it reads as null, and
    // setting null leaves the decorator without a widget.
    decorate->SetProperty("widget", child->GetProperty("../child"));
    EXPECT_TRUE(decorate->GetProperty("widget").IsEmpty()) << "../child is no property: nothing to take";
    Ref<TSceneSprite> other = MakeSprite("other", 0, 0, 2, 2, 0);
    // Setting the property hands the widget over: the decorator becomes its owner, as the last
    // check shows.
    decorate->SetProperty("widget", TVariant(Ref<IWidget>(other)));
    EXPECT_EQ(decorate->GetProperty("widget").ObjectAs<IWidget>().Get(), other.Get());
    EXPECT_EQ(other->GetOwner(), decorate.Get());
}

TEST_F(PropertyTest, LoadingReadsEveryKeyWithItsDefaultAndSavingWritesOnlyWhatDiffers)
{
    Ref<TSceneSprite> loaded = LoadWidget<TSceneSprite>(R"(<widget type="scene_sprite" name="s"/>)");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetTransparentLevel(), 255);
    EXPECT_EQ(loaded->GetTimeRate(), 1.0);
    EXPECT_FALSE(loaded->GetVisible());
    // The anchor, size and colour attributes are written even though the element never gave them,
    // while the opacity of 255, the time rate of 1 and the hidden state are left out.
    EXPECT_EQ(WidgetToXmlText(loaded.Get()),
              R"(<widget name="s" type="scene_sprite" anchor_left="0" anchor_top="0" width="0" height="0" color="0"/>)");

}

TEST_F(PropertyTest, SavedWidgetLoadsBackTheSame)
{
    const char* full =
        R"(<widget name="s" type="scene_sprite" paused="yes" currenttime="-200" timetolive="100" time_rate="0.5" )"
        R"(transparentlevel="128" aliases="\x=z" redefinedparams="\z=x" extraparams="\speed=2\mode=fast" )"
        R"(visible="yes" z="3" anchor_left="1.5" anchor_top="-2" mousestop="yes" width="4" height="5" )"
        R"(color="-16777216" blend="2"><sounds><sound name="click" resourcename="snd_click"/></sounds>)"
        R"(</widget>)";
    Ref<TSceneSprite> loaded = LoadWidget<TSceneSprite>(full);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetCurrentTime(), -200);
    EXPECT_EQ(loaded->GetProperty("mode"), TVariant("fast"));
    ASSERT_NE(loaded->GetSounds(), nullptr);
    EXPECT_EQ(loaded->GetSounds()->GetCount(), 1);
    // Runs the widget after loading, so that a save writing the running clock in place of the
    // start time would give another number than -200.
    loaded->Update(1000);
    const std::string saved = WidgetToXmlText(loaded.Get());
    EXPECT_NE(saved.find(R"(currenttime="-200")"), std::string::npos) << "the start time, not the clock: " << saved;
    EXPECT_NE(saved.find(R"(extraparams="\speed=2\mode=fast")"), std::string::npos) << saved;
    Ref<TSceneSprite> reloaded = LoadWidget<TSceneSprite>(saved);
    ASSERT_TRUE(reloaded);
    // The comparison is with the first saved text, not with the source, since saving may order and
    // spell attributes in its own way. From then on the text must stay the same.
    EXPECT_EQ(WidgetToXmlText(reloaded.Get()), saved);
}

} // namespace
} // namespace glint::test
