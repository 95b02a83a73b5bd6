// Custom settings files on the real engine and the real game object: each command kind as a
// table of cases, the files (missing, enciphered, malformed, outside the program folder), the
// order of the files and of their commands, and the description's "custom_settings" saved back.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/resource.h"
#include "engine/services/product.h"
#include "engine/storage/app_path.h"
#include "engine/storage/hier_storage.h"
#include "game/core/custom_settings.h"
#include "game/core/game_fixture.h"
#include "game/core/game_screen.h"
#include "widgets/core/widget.h"
#include "widgets/support/scene_sprite.h"

namespace glint::test {
namespace {

using Names = std::vector<std::string>;

// "menu": a real screen whose root holds the sprite "a" and the group "panel" with the sprites
// "label" and "other"; "logo": a scripted logo screen.
constexpr char kScreens[] =
    R"(<gamescreens>)"
    R"(<gamescreen type="ScriptedScreen" name="logo"/>)"
    R"(<gamescreen type="GameScreen" name="menu"><window><widgets>)"
    R"(<widget type="scene_sprite" name="a" visible="yes" width="10" height="10"/>)"
    R"(<widget type="group_widget" name="panel" visible="yes" anchor_left="100"><widgets>)"
    R"(<widget type="scene_sprite" name="label" visible="yes" width="20" height="20"/>)"
    R"(<widget type="scene_sprite" name="other" visible="yes" width="20" height="20"/>)"
    R"(</widgets></widget>)"
    R"(</widgets></window></gamescreen>)"
    R"(</gamescreens>)";

// These are the values before any command runs, so a test that still finds 30 or 70 knows that the
// parameter was left alone.
constexpr char kParams[] = R"(<params><param name="MusicVolume" value="30"/><param name="SoundVolume" value="70"/></params>)";

// Builds one command element. The storage is spliced in without escaping, so widget XML becomes
// real child elements of storage_string; a case that wants plain text there has to escape it, as
// "&lt;widget" does. An empty storage leaves the element out altogether.
std::string Command(std::string_view type, std::string_view attributes, std::string_view storage = "")
{
    std::string xml = "<command type=\"" + std::string(type) + "\" " + std::string(attributes);
    if (storage.empty()) return xml + "/>";
    return xml + "><storage_string>" + std::string(storage) + "</storage_string></command>";
}

// Wraps commands in the two levels the game looks for: the file's root and its "commands" element.
// The failing files further down are written by hand because they break this shape.
std::string SettingsFile(std::string_view commands)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><custom_settings_file><commands>" + std::string(commands) +
           "</commands></custom_settings_file>";
}

// The table's checks are lambdas outside the class and reach the game through a reference to this
// fixture, so whatever they use has to be public; the set-up methods can stay protected.
class CustomSettingsTest : public GameTest {
public:
    // For the table's checks.
    using EngineTest::Engine;
    using EngineTest::m_log;
    using GameTest::Game;
    using GameTest::StoredOption;

protected:
    // The widget types must be known before StartGame, because the screens and the commands create
    // scene sprites by type name.
    CustomSettingsTest() { RegisterSceneWidgets(); }

    // The description names the given custom settings items; the screens and params above.
    void StartWith(std::string_view items)
    {
        // The description has to be on disk before the game starts, since starting it is what
        // reads the description and runs the custom settings.
        WriteDescription(R"(splashlogosgs="logo" maings="menu")",
                         "<custom_settings>" + std::string(items) + "</custom_settings>" + kParams + kScreens);
        StartGame();
    }
    // One plain file of commands, named by the description.
    void StartWithCommands(std::string_view commands)
    {
        WriteFile("data/custom/variant.xml", SettingsFile(commands));
        StartWith(R"(<custom_setting filename="data\custom\variant.xml"/>)");
    }

public:
    // Looks the screen up in the game's collection and not on the stack, so the widgets can be
    // checked while the logo is still showing. A screen of another type makes the cast throw
    // std::bad_cast and fails the test.
    TGameScreen& Menu() { return dynamic_cast<TGameScreen&>(*Game().GetGameScreens()->GetScreen(TVariant("menu"))); }
    Ref<IWidget> Find(std::string_view path) { return Menu().FindWidget(path); }
    // The names of the children of the widget at the path, in order.
    Names ChildrenOf(std::string_view path)
    {
        // A path that leads nowhere, or to a widget without a child collection, gives an empty
        // list, so the comparison fails instead of the test crashing. The empty path means the
        // root.
        Names names;
        Ref<IWidget> widget = Find(path);
        IWidgetCollection* children = widget ? widget->GetWidgets() : nullptr;
        for (int i = 0; children && i < children->GetCount(); ++i) names.push_back(children->GetWidgetByIndex(i)->GetName());
        return names;
    }
    std::string SpriteColour(std::string_view path)
    {
        Ref<IWidget> widget = Find(path);
        return widget ? widget->GetProperty("color").ToText() : "<none>";
    }
};

// --- the commands, a case each --------------------------------------------------------------

struct TCommandCase {
    // Becomes the test's name suffix, so it must be unique within the table and made of letters,
    // digits or underscores, as Google Test demands.
    const char* name;
    std::string commands;
    // Runs once the game has started, when the commands have already taken effect.
    std::function<void(CustomSettingsTest&)> check;
};

// Google Test finds this by argument lookup and prints the case's name in messages, where it would
// otherwise dump the struct's bytes.
void PrintTo(const TCommandCase& row, std::ostream* out) { *out << row.name; }

// Placed at 300,300, well clear of "a" (0 to 10) and "panel" (from 100), so a hit test inside its
// 5x5 area can find no other sprite. The colour 7 tells it apart in the checks.
const std::string kSprite =
    R"(<widget type="scene_sprite" name="extra" visible="yes" mousestop="yes" anchor_left="300" anchor_top="300" width="5" height="5" color="7"/>)";

// Each row starts a fresh game with its commands in one file. Rows about refused input also look
// at the log or at neighbouring widgets, so that a command which silently did something else would
// show.
std::vector<TCommandCase> CommandCases()
{
    return {
        {"ParamReachesTheEngineAtOnceButNotTheOptionsStore", Command("param_command", R"(paramname="MusicVolume" value="55")"),
         [](CustomSettingsTest& t) {
             EXPECT_EQ(t.Game().GetParam("MusicVolume").ToText(), "55");
             EXPECT_EQ(t.Engine().GetEngineParam("MusicVolume").ToText(), "55");
             // The new value lives in the running game and engine; the stored option keeps 30, so
             // a custom setting does not overwrite what is saved for the player.
             EXPECT_EQ(t.StoredOption("MusicVolume"), "30");
         }},
        {"ParamTheGameLacksIsCreated", Command("param_command", R"(paramname="Variant" value="winter")"),
         [](CustomSettingsTest& t) { EXPECT_EQ(t.Game().GetParam("Variant").ToText(), "winter"); }},
        {"ParamWithoutNameDoesNothing", Command("param_command", R"(value="55")"),
         [](CustomSettingsTest& t) {
             // Neither an entry under the empty name nor a change to an existing parameter may
             // come of it.
             EXPECT_TRUE(t.Game().GetParam("").IsNull());
             EXPECT_EQ(t.Engine().GetEngineParam("MusicVolume").ToText(), "30");
         }},
        {"ResourcesLoadUnderTheGroupTag",
         Command("load_resource_command", R"(groupname="winter")",
                 R"(<resources><content><resource name="snow" type="SoundGroupResource"/></content></resources>)"),
         [](CustomSettingsTest& t) {
             Ref<IResource> snow = t.Engine().GetResource("snow");
             // ASSERT leaves the lambda at once on failure, so the next line never goes through a
             // null resource.
             ASSERT_TRUE(snow);
             EXPECT_EQ(snow->GetTag(), "winter");
         }},
        {"AResourceListNamingAFileOutsideTheProgramFolderLoadsNothing",
         Command("load_resource_command", R"(groupname="winter")",
                 R"(<resources><content><resource name="snow" type="SoundGroupResource"/>)"
                 R"(<resource name="peek" type="SoundGroupResource" file="..\..\etc\passwd"/></content></resources>)"),
         [](CustomSettingsTest& t) {
             // "snow" is harmless and comes first in the list, yet it is absent too: one refused
             // file name turns down the whole list, not just its own entry.
             EXPECT_FALSE(t.Engine().GetResource("snow"));
             EXPECT_TRUE(t.m_log.Contains("outside the program folder"));
         }},
        {"AResourceListThatDoesNotParseLoadsNothing",
         Command("load_resource_command", R"(groupname="winter")", "not a list"),
         [](CustomSettingsTest& t) { EXPECT_TRUE(t.m_log.Contains("holds no element")); }},
        {"WidgetIsAddedToTheRootForAnEmptyParent", Command("add_widget_command", R"(gamescreenname="MENU")", kSprite),
         [](CustomSettingsTest& t) {
             // The screen is named "MENU" in the command and still found, so case does not matter
             // there. The new widget goes after the existing children and has the root as its
             // owner.
             EXPECT_EQ(t.ChildrenOf(""), (Names{"a", "panel", "extra"}));
             EXPECT_EQ(t.SpriteColour("extra"), "7");
             EXPECT_EQ(t.Find("extra")->GetOwner(), dynamic_cast<IWidgetOwner*>(t.Menu().GetRootWidget().Get()));
         }},
        {"WidgetIsAddedToTheParentAtThePath",
         Command("add_widget_command", R"(gamescreenname="menu" parent_widget_name="panel")", kSprite),
         [](CustomSettingsTest& t) { EXPECT_EQ(t.ChildrenOf("panel"), (Names{"label", "other", "extra"})); }},
        {"WidgetOfATakenNameReplacesThatChildWhateverItsCase",
         Command("add_widget_command", R"(gamescreenname="menu" parent_widget_name="panel")",
                 R"(<widget type="scene_sprite" name="LABEL" visible="yes" width="5" height="5" color="9"/>)"),
         [](CustomSettingsTest& t) {
             // The old child is removed and the new one added at the end, so "other" moves to the
             // front. Code that relies on the order of children has to expect this.
             EXPECT_EQ(t.ChildrenOf("panel"), (Names{"other", "LABEL"}));
             EXPECT_EQ(t.SpriteColour("panel/label"), "9");
         }},
        // A path lookup of the new widget's name would reach the parent itself or a child by its
        // index; only a direct child of that very name is replaced.
        {"WidgetNamedLikeAPathStepReplacesNothing",
         Command("add_widget_command", R"(gamescreenname="menu" parent_widget_name="panel")",
                 R"(<widget type="scene_sprite" name=".." visible="yes"/>)") +
             Command("add_widget_command", R"(gamescreenname="menu" parent_widget_name="panel")",
                     R"(<widget type="scene_sprite" name="0" visible="yes"/>)"),
         [](CustomSettingsTest& t) {
             EXPECT_EQ(t.ChildrenOf(""), (Names{"a", "panel"}));
             EXPECT_EQ(t.ChildrenOf("panel"), (Names{"label", "other", "..", "0"}));
         }},
        {"WidgetForAnUnknownScreenOrParentOrOfAnUnknownTypeIsNotAdded",
         Command("add_widget_command", R"(gamescreenname="nowhere")", kSprite) +
             Command("add_widget_command", R"(gamescreenname="menu" parent_widget_name="missing")", kSprite) +
             Command("add_widget_command", R"(gamescreenname="menu" parent_widget_name="a")", kSprite) +
             Command("add_widget_command", R"(gamescreenname="menu")", R"(<widget type="nothing" name="extra"/>)") +
             Command("add_widget_command", R"(gamescreenname="menu")", "&lt;widget"),
         [](CustomSettingsTest& t) {
             // Five commands fail here for different reasons: no such screen, no such parent, a
             // sprite as parent, an unknown widget type, and text that decodes to a broken tag.
             // The children of both groups must stay as they were.
             EXPECT_EQ(t.ChildrenOf(""), (Names{"a", "panel"}));
             EXPECT_EQ(t.ChildrenOf("panel"), (Names{"label", "other"}));
             EXPECT_TRUE(t.m_log.Contains("no screen \"nowhere\""));
             EXPECT_TRUE(t.m_log.Contains("does not parse"));
         }},
        {"PropertyOfAChildOfAChildIsSet",
         Command("widget_change_property_value_command",
                 R"(gamescreenname="menu" widgetname="panel\label" paramname="color" value="42")"),
         [](CustomSettingsTest& t) {
             // The command separates the steps with a backslash, the lookup here with a slash. The
             // sibling is checked as well, so that a change applied to the whole panel would be
             // noticed.
             EXPECT_EQ(t.SpriteColour("panel/label"), "42");
             EXPECT_NE(t.SpriteColour("panel/other"), "42");
         }},
        {"PropertyPathPiecesAreTrimmedAndEmptyOnesDropped",
         Command("widget_change_property_value_command",
                 R"(gamescreenname="menu" widgetname="\ panel \\ other " paramname="color" value="43")"),
         [](CustomSettingsTest& t) { EXPECT_EQ(t.SpriteColour("panel/other"), "43"); }},
        {"PropertyPathWithAMissingStepChangesNothingAndTheNextCommandRuns",
         Command("widget_change_property_value_command",
                 R"(gamescreenname="menu" widgetname="panel\missing" paramname="visible" value="no")") +
             Command("widget_change_property_value_command",
                     R"(gamescreenname="menu" widgetname="a\label" paramname="visible" value="no")") +
             Command("widget_change_property_value_command",
                     R"(gamescreenname="nowhere" widgetname="a" paramname="visible" value="no")") +
             Command("widget_change_property_value_command",
                     R"(gamescreenname="menu" widgetname="a" paramname="visible" value="no")"),
         [](CustomSettingsTest& t) {
             // A path that breaks off must not fall back to the last widget it reached: "panel"
             // was found before "missing" failed, and it stays visible. The final command hides
             // "a", which shows that three failures in a row did not end the run.
             EXPECT_TRUE(t.Find("panel")->GetVisible());
             EXPECT_TRUE(t.Find("panel/label")->GetVisible());
             EXPECT_FALSE(t.Find("a")->GetVisible());
         }},
        {"CommandsRunInTheOrderOfTheFile",
         Command("param_command", R"(paramname="SoundVolume" value="10")") +
             Command("param_command", R"(name="twice" paramname="SoundVolume" value="20")") +
             Command("param_command", R"(name="twice" paramname="Other" value="x")") +
             Command("unknown_command", R"(paramname="SoundVolume" value="90")"),
         [](CustomSettingsTest& t) {
             // The volume is set to 10 and then to 20, so 20 shows that the later command wins;
             // the unknown command's 90 must not get through.
             EXPECT_EQ(t.Engine().GetEngineParam("SoundVolume").ToText(), "20");
             // Two commands of one name both run.
             EXPECT_EQ(t.Game().GetParam("Other").ToText(), "x");
             EXPECT_TRUE(t.m_log.Contains("\"unknown_command\" is skipped"));
         }},
    };
}

// Adds the table's parameter to the same fixture, so the plain tests below can use
// CustomSettingsTest without one.
class CustomSettingsCommandTest : public CustomSettingsTest, public ::testing::WithParamInterface<TCommandCase> {};

TEST_P(CustomSettingsCommandTest, Runs)
{
    StartWithCommands(GetParam().commands);
    GetParam().check(*this);
}

INSTANTIATE_TEST_SUITE_P(Commands, CustomSettingsCommandTest, ::testing::ValuesIn(CommandCases()),
                         [](const ::testing::TestParamInfo<TCommandCase>& info) { return std::string(info.param.name); });

// --- the files ------------------------------------------------------------------------------

const std::string kLouder = Command("param_command", R"(paramname="SoundVolume" value="11")");

TEST_F(CustomSettingsTest, TheCommandsHaveRunWhenStartUpEndsWithTheLogoShown)
{
    // One command changes a parameter and the other changes a screen that is not showing yet, so
    // both kinds are seen to be done by the end of start-up.
    StartWithCommands(kLouder + Command("add_widget_command", R"(gamescreenname="menu")", kSprite));
    EXPECT_EQ(StackNames(), Names{"logo"});
    EXPECT_EQ(Engine().GetEngineParam("SoundVolume").ToText(), "11");
    // The added widget takes part in the screen like its own ones: it is hit and drawn.
    Scripted("logo").owner->CloseGameScreen(&Scripted("logo"), nullptr);
    // The menu follows the closed logo once loading is over; the two frames after it give the
    // sprites a chance to be drawn.
    UntilLoaded();
    Frames(2);
    EXPECT_EQ(StackNames(), Names{"menu"});
    // 302,302 lies inside the added sprite, which covers 300 to 305 both ways. The name is read
    // only after the null test, so a miss fails cleanly.
    Ref<IWidget> hit = Menu().WidgetAt({302, 302});
    EXPECT_TRUE(hit && hit->GetName() == "extra");
    EXPECT_GT(dynamic_cast<TSceneSprite&>(*Find("extra")).drawCount, 0);
}

// Ten items mix good files with failing ones. Two files can set the parameters, the first and the
// enciphered one with the right key; the others must each be passed over without ending the run.
TEST_F(CustomSettingsTest, FilesRunInOrderAndAFileThatFailsStopsNothing)
{
    WriteFile("data/custom/first.xml", SettingsFile(kLouder + Command("param_command", R"(paramname="Order" value="first")")));
    WriteEnciphered("data/custom/second.dat", SettingsFile(Command("param_command", R"(paramname="Order" value="second")")));
    // Written in the same way as second.dat and just as well formed, so the wrong key given for it
    // in the description is the sole reason for its commands not to run.
    WriteEnciphered("data/custom/third.dat", SettingsFile(Command("param_command", R"(paramname="Order" value="third")")));
    WriteFile("data/custom/broken.xml", "<custom_settings_file><commands><command type=\"param_command\"");
    WriteFile("data/custom/bare.xml", "<custom_settings_file/>");
    // This folder is the parent of the program folder, which is why the item
    // "data\..\..\outside.xml" leads to the same file as the absolute path.
    const std::filesystem::path outside = m_temp.Path() / "outside.xml";
    {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the game starts.
        std::ofstream(outside) << SettingsFile(Command("param_command", R"(paramname="Order" value="outside")"));
    }
    // The file itself lies inside the program folder, but its "commands" element points to the
    // outside file for its content. Checking the file's own path would not catch this, so the
    // attribute has to be refused separately.
    WriteFile("data/custom/fallback.xml",
              "<custom_settings_file><commands _outstorage=\"file=" + outside.string() + "\"/></custom_settings_file>");
    StartWith(std::string(R"(<custom_setting filename="data\custom\first.xml"/>)") +
              R"(<custom_setting/>)" // no file: no commands
              R"(<custom_setting filename="data\custom\missing.xml"/>)"
              R"(<custom_setting filename="data\custom\broken.xml"/>)"
              R"(<custom_setting filename="data\custom\bare.xml"/>)"
              R"(<custom_setting filename="data\custom\fallback.xml"/>)"
              R"(<custom_setting filename=")" +
              outside.string() + R"("/>)" R"(<custom_setting filename="data\..\..\outside.xml"/>)"
              R"(<custom_setting filename="data\custom\second.dat" key=")" +
              std::string(kEngineDataKey) + R"("/>)" R"(<custom_setting filename="data\custom\third.dat" key="wrong"/>)");
    // third.dat stands last and would have left "third" had it run. The refused files stand before
    // second.dat, which would overwrite their value, so their refusal is shown by the log lines
    // below.
    EXPECT_EQ(Game().GetParam("Order").ToText(), "second");
    EXPECT_EQ(Engine().GetEngineParam("SoundVolume").ToText(), "11");
    EXPECT_TRUE(m_log.Contains("cannot read data\\custom\\missing.xml"));
    EXPECT_TRUE(m_log.Contains("data\\custom\\broken.xml does not parse"));
    EXPECT_TRUE(m_log.Contains("data\\custom\\bare.xml holds no \"commands\""));
    EXPECT_TRUE(m_log.Contains("names a fall-back storage"));
    EXPECT_TRUE(m_log.Contains("refused " + outside.string() + ": it lies outside the program folder"));
    EXPECT_TRUE(m_log.Contains("refused data\\..\\..\\outside.xml"));
    // The start-up went on to the logo screen.
    EXPECT_EQ(StackNames(), Names{"logo"});
}

// None of the three files exists, and the items are still written back in order: a file that could
// not be read does not drop its entry from the description.
TEST_F(CustomSettingsTest, TheDescriptionKeepsItsCustomSettingsWhenSaved)
{
    StartWith(R"(<custom_setting name="plain" filename="data\a.xml"/><custom_setting filename="data\b.dat" key="k1"/>)"
              R"(<custom_setting filename="data\c.xml"/>)");
    Ref<IHierStorageRoot> saved = NewStorage("game");
    Game().Save(Query<IHierStorage>(saved).Get());
    Ref<IHierStorage> root = Query<IHierStorage>(saved);
    Ref<IHierStorage> list = root->GetChild("custom_settings", 0);
    // The lines below go through this pointer, so a missing list has to end the test here.
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetChildCount("custom_setting"), 3) << root->GetXML();
    EXPECT_EQ(list->GetChild("custom_setting", 0)->GetAttribute("filename", TVariant("")).ToText(), "data\\a.xml");
    EXPECT_EQ(list->GetChild("custom_setting", 0)->GetAttribute("name", TVariant("")).ToText(), "plain");
    EXPECT_EQ(list->GetChild("custom_setting", 1)->GetAttribute("key", TVariant("")).ToText(), "k1");
    // The third item was given no key, so asking for it returns the empty default passed in.
    EXPECT_TRUE(list->GetChild("custom_setting", 2)->GetAttribute("key", TVariant()).IsEmpty());
    // The commands come from the files, never from the description.
    EXPECT_EQ(list->GetChild("custom_setting", 0)->GetChildCount("commands"), 0);
}

// The element is left out entirely when there is nothing to list, so saving does not add an empty
// one to such a description.
TEST_F(CustomSettingsTest, ADescriptionWithoutCustomSettingsSavesNone)
{
    WriteDescription(R"(maings="menu")", kScreens);
    StartGame();
    Ref<IHierStorageRoot> saved = NewStorage("game");
    Game().Save(Query<IHierStorage>(saved).Get());
    EXPECT_EQ(Query<IHierStorage>(saved)->GetChildCount("custom_settings"), 0);
}

// --- the program folder ---------------------------------------------------------------------

TEST_F(CustomSettingsTest, OnlyPathsInsideTheProgramFolderAndItsArchivesPass)
{
    std::filesystem::create_directories(m_app / "data" / "custom");
    // A link that sits in the program folder but leads to /etc. The row using it is spelled like
    // an inside path, so comparing the text alone would let it pass; the check has to follow
    // links.
    std::filesystem::create_symlink("/etc", m_app / "data" / "custom" / "escape");
    struct Row {
        std::string path;
        bool inside;
    };
    // The climbing rows mark the border: from "data", one ".." still ends in the program folder
    // and passes, two leave it. Case and slash direction make no difference, a leading backslash
    // counts as the root, and an absolute path passes if it points into the folder.
    const std::vector<Row> rows = {
        {"data\\custom\\variant.xml", true},
        {"data/custom/variant.xml", true},
        {"DATA\\Custom\\variant.xml", true},
        {"data\\pack\\inside_an_archive.xml", true}, // a missing folder may be an archive
        {"%apppath%data\\variant.xml", true},
        {"res:builtin\\variant.xml", true},
        {"data\\..\\variant.xml", true},
        {"..\\variant.xml", false},
        {"data\\..\\..\\variant.xml", false},
        {"/etc/passwd", false},
        {"\\etc\\passwd", false},
        {"data\\custom\\escape\\passwd", false},
        {(m_app / "data" / "x.xml").string(), true},
    };
    for (const Row& row : rows) EXPECT_EQ(IsInsideProgramFolder(row.path), row.inside) << row.path;
}

} // namespace
} // namespace glint::test
