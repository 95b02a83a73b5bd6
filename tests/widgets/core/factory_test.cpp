// Widget factories (macros, escaping, the cached template, redefined params, the way up the
// owner chain) and the XML text of a widget.
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "engine/services/params.h"
#include "widgets/core/widget_factory.h"

namespace glint::test {
namespace {

// Factories are given a template text and a set of params, and the widgets they make are checked,
// along with the log lines they leave when they cannot make one. Params go in through an ordered
// collection, and that order decides how macros expand. The first tests drive a single factory
// directly; the later ones load nested groups holding factories and ask the inner group, which
// searches itself, then its owners, then the screen. The last one saves such a tree as text and
// loads it back.
Ref<IParamCollection> Params(std::initializer_list<std::pair<const char*, TVariant>> values)
{
    Ref<IParamCollection> params = NewParams();
    for (const auto& [name, value] : values) params->SetValue(name, value);
    return params;
}

// The useMacros flag picks between two ways of working: with it the params are filled into the
// text before parsing, without it the first successful parse is kept and reused.
Ref<TWidgetFactory> MakeFactory(std::string_view name, std::string_view widgetString, bool useMacros = true)
{
    EnsureWidgetClasses();
    Ref<TWidgetFactory> factory = Create<TWidgetFactory>();
    factory->SetName(std::string(name));
    factory->SetWidgetString(widgetString);
    factory->SetUseMacros(useMacros);
    return factory;
}

// A macro is a param name between percent signs. The values end up inside quoted attributes, so
// they have to be valid there once filled in.
constexpr char kSpriteTemplate[] =
    R"(<widget type="scene_sprite" name="%text%" anchor_left="%x%" width="3" height="2" visible="yes"/>)";

class FactoryTest : public WidgetTest {};

TEST_F(FactoryTest, MacrosFillTheTemplateBeforeItIsParsed)
{
    Ref<TWidgetFactory> factory = MakeFactory("f", kSpriteTemplate);
    Ref<IWidget> widget = factory->CreateWidget(Params({{"text", TVariant("Hello")}, {"x", TVariant(10)}}).Get());
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->GetName(), "Hello");
    EXPECT_EQ(widget->GetAnchorLeft(), 10);
    EXPECT_EQ(widget->GetOwner(), nullptr) << "the caller adds it";
    // The stored flag belongs to the persistence interface, not to IWidget, hence the cast.
    auto* stored = dynamic_cast<IHierPersistObject*>(widget.Get());
    ASSERT_NE(stored, nullptr);
    EXPECT_FALSE(stored->GetStored()) << "a factory's widget is never saved with its container";
}

TEST_F(FactoryTest, ExpandMacrosReplacesEveryOccurrenceInParamOrderAndEscapesMarkup)
{
    struct Case {
        const char* what;
        const char* widgetString;
        std::vector<std::pair<const char*, TVariant>> params;
        const char* expected;
    };
    // Params are applied one after another over the whole text, which explains the two nested
    // cases. With a = "%b%" first, the pass for b still finds the inserted text and gives "y";
    // with b = "%a%" last, the pass for a is already over and "%a%" stays. Within one pass
    // inserted text is not searched again, or a value holding its own macro would never finish.
    const Case cases[] = {
        {"every occurrence", "%a%-%a%", {{"a", TVariant("x")}}, "x-x"},
        {"a value holding a later macro", "%a%", {{"a", TVariant("%b%")}, {"b", TVariant("y")}}, "y"},
        {"an earlier macro in a later value stays", "%b%", {{"a", TVariant("x")}, {"b", TVariant("%a%")}}, "%a%"},
        {"unknown macros stay", "%c% %a%", {{"a", TVariant(2.5)}}, "%c% 2.5"},
        {"names are case-exact", "%A%", {{"a", TVariant("x")}}, "%A%"},
        {"markup is escaped", "%a%", {{"a", TVariant(R"(Tom & "Jerry" <3 'x')")}},
         "Tom &amp; &quot;Jerry&quot; &lt;3 &apos;x&apos;"},
        {"booleans and integers", "%a%%b%", {{"a", TVariant(true)}, {"b", TVariant(-4)}}, "yes-4"},
        {"a value holding its own macro", "%a%%a%", {{"a", TVariant("%a%")}}, "%a%%a%"},
    };
    for (const Case& c : cases) {
        Ref<TWidgetFactory> factory = MakeFactory("f", c.widgetString);
        // Filled in the order the case lists them, since that is the order of the passes.
        Ref<IParamCollection> params = NewParams();
        for (const auto& [name, value] : c.params) params->SetValue(name, value);
        EXPECT_EQ(factory->ExpandMacros(params.Get()), c.expected) << c.what;
    }
}

TEST_F(FactoryTest, AValueWithMarkupNoLongerLosesTheWidget)
{
    Ref<TWidgetFactory> factory = MakeFactory("f", kSpriteTemplate);
    // Unescaped, the quote would end the name attribute and the & and < would break the parse.
    // Escaping is undone by the parser, so the name comes out exactly as passed in.
    Ref<IWidget> widget =
        factory->CreateWidget(Params({{"text", TVariant(R"(A & <B> "C")")}, {"x", TVariant(1)}}).Get());
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->GetName(), R"(A & <B> "C")");
}

TEST_F(FactoryTest, WithoutMacrosTheTemplateIsParsedOnceAndRedefinedParamsSetProperties)
{
    Ref<TWidgetFactory> factory = MakeFactory(
        "f", R"(<widget type="scene_sprite" name="s" width="3" height="2"/>)", false);
    // Each pair starts with a backslash and reads property=param, so anchor_left takes the value
    // of px, here 40, and z asks for a param that is not passed.
    Ref<IHierStorage> element = ParseStorage(R"(<widgetfactory redefinedparams="\anchor_left=px\z=missing"/>)");
    // The element repeats the template and the macro switch, so that loading the redefined pairs
    // leaves the factory with the same two settings as before.
    element->SetChildContent("widgetstring", TVariant(factory->GetWidgetString()));
    element->SetAttribute("usemacros", TVariant("no"));
    factory->Load(element.Get());
    Ref<IWidget> first = factory->CreateWidget(Params({{"px", TVariant(40)}}).Get());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetAnchorLeft(), 40);
    EXPECT_EQ(first->GetZ(), 0) << "a param the caller lacks gives an empty value, which does not convert";
    factory->SetWidgetString(R"(<widget type="scene_sprite" name="changed"/>)");
    Ref<IWidget> second = factory->CreateWidget(nullptr);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetName(), "s") << "the first parse stays in use";
    // Only the parsed template is shared; each call still makes a new widget.
    EXPECT_NE(first.Get(), second.Get());
}

TEST_F(FactoryTest, FailuresGiveNothing)
{
    struct Case {
        const char* what;
        const char* widgetString;
        const char* logged;
    };
    // The cases fail at successive stages: parsing, finding an element, looking up its type, and
    // finally a type that is registered but makes something other than a widget.
    const Case cases[] = {
        {"a template that does not parse", "<widget type=", "does not parse"},
        {"no element", "just text", "holds no widget element"},
        {"an unknown type", R"(<widget type="nothing_of_that_name"/>)", "is not a widget kind"},
        {"a type that is no widget", R"(<widget type="WidgetFactory"/>)", "is not a widget kind"},
    };
    // Both modes are run because they reach the parser by different routes and must fail alike.
    for (const bool useMacros : {true, false}) {
        for (const Case& c : cases) {
            // Without this a message left by an earlier case, or by the other mode, could satisfy
            // the check.
            log.ClearLines();
            Ref<TWidgetFactory> factory = MakeFactory("f", c.widgetString, useMacros);
            EXPECT_FALSE(factory->CreateWidget(nullptr)) << c.what;
            EXPECT_TRUE(log.Contains(c.logged)) << c.what;
        }
    }
    // Only a successful parse is kept. Were the failure kept too, the corrected text set below
    // would never be read.
    Ref<TWidgetFactory> broken = MakeFactory("f", "<widget", false);
    EXPECT_FALSE(broken->CreateWidget(nullptr));
    broken->SetWidgetString(R"(<widget type="scene_sprite" name="fixed"/>)");
    Ref<IWidget> fixed = broken->CreateWidget(nullptr);
    ASSERT_TRUE(fixed) << "a template that failed to parse is parsed again";
    EXPECT_EQ(fixed->GetName(), "fixed");
}

// Two nested groups whose factories overlap on purpose: spark exists in both, only_outer just in
// the outer one, and the inner broken names a type nobody registered while the outer one works.
// SPARK differs from the inner spark only in case.
constexpr char kGroups[] = R"(<widget type="group_widget" name="outer" visible="yes">
  <widgetfactories>
    <widgetfactory type="WidgetFactory" name="spark"><widgetstring>
      <widget type="scene_sprite" name="outer_spark"/></widgetstring></widgetfactory>
    <widgetfactory type="WidgetFactory" name="only_outer"><widgetstring>
      <widget type="scene_sprite" name="from_outer"/></widgetstring></widgetfactory>
    <widgetfactory type="WidgetFactory" name="broken"><widgetstring>
      <widget type="scene_sprite" name="outer_broken"/></widgetstring></widgetfactory>
  </widgetfactories>
  <widgets>
    <widget type="group_widget" name="inner" visible="yes">
      <widgetfactories>
        <widgetfactory type="WidgetFactory" name="spark"><widgetstring>
          <widget type="scene_sprite" name="inner_spark"/></widgetstring></widgetfactory>
        <widgetfactory type="WidgetFactory" name="SPARK"><widgetstring>
          <widget type="scene_sprite" name="twin"/></widgetstring></widgetfactory>
        <widgetfactory type="WidgetFactory" name="broken"><widgetstring>
          <widget type="no_such_kind"/></widgetstring></widgetfactory>
      </widgetfactories>
    </widget>
  </widgets>
</widget>)";

TEST_F(FactoryTest, TheNearestFactoryOnTheWayUpMakesTheWidget)
{
    Ref<IWidget> outer = LoadWidget(kGroups);
    ASSERT_TRUE(outer);
    // Factory names are compared without regard to case, so SPARK clashes with spark and is
    // reported.
    EXPECT_TRUE(log.Contains("another factory has that name"));
    // Being added gives outer an owner, which is what lets a search climb past it to the screen.
    Add(outer);
    // The raw pointer stays valid after the temporary reference is gone because outer, held by the
    // test, keeps inner among its children.
    auto* inner = dynamic_cast<IWidgetOwner*>(outer->FindWidget("inner").Get());
    ASSERT_NE(inner, nullptr);
    struct Case {
        const char* factory;
        const char* made;
    };
    // The broken case shows that a factory found but unable to make its widget does not end the
    // search: inner's fails and the outer one of that name is tried.
    const Case cases[] = {{"spark", "inner_spark"}, {"only_outer", "from_outer"}, {"broken", "outer_broken"}};
    for (const Case& c : cases) {
        Ref<IWidget> made = inner->CreateWidgetFromFactory(c.factory, nullptr);
        ASSERT_TRUE(made) << c.factory;
        EXPECT_EQ(made->GetName(), c.made) << c.factory;
    }
    EXPECT_FALSE(inner->CreateWidgetFromFactory("nobody_knows", nullptr));
    // The list holds this one name only, so the three requests met inside the groups never reached
    // the screen.
    EXPECT_EQ(screen->factoryRequests, std::vector<std::string>{"nobody_knows"}) << "asked up to the screen";
}

TEST_F(FactoryTest, WidgetToXmlTextSavesTheTreeAndItsFactoriesButNotTheFactoriesWidgets)
{
    Ref<IWidget> outer = LoadWidget(kGroups);
    ASSERT_TRUE(outer);
    Add(outer);
    auto* inner = dynamic_cast<TGroupWidget*>(outer->FindWidget("inner").Get());
    ASSERT_NE(inner, nullptr);
    Ref<IWidget> spark = inner->CreateWidgetFromFactory("spark", nullptr);
    // The factory's widget is now a live child of inner, so the save below has to leave it out by
    // its stored flag.
    ASSERT_TRUE(inner->GetWidgets()->AddWidget(spark));
    const std::string text = WidgetToXmlText(outer.Get());
    // The name is searched from both ends; equal positions mean it occurs once. A saved live child
    // would add a second occurrence besides the one in the template.
    const std::size_t first = text.find(R"(name="inner_spark")");
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_EQ(first, text.rfind(R"(name="inner_spark")")) << "only the template holds it: " << text;
    EXPECT_NE(text.find(R"(<widget name="inner" type="group_widget")"), std::string::npos) << text;
    Ref<IWidget> reloaded = LoadWidget(text);
    ASSERT_TRUE(reloaded);
    // Saving the reloaded tree must give the same text, so neither templates nor nesting may
    // change on the way through.
    EXPECT_EQ(WidgetToXmlText(reloaded.Get()), text);
    EXPECT_EQ(WidgetToXmlText(nullptr), "");
}

} // namespace
} // namespace glint::test
