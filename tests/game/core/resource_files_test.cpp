// Resource files and cursors as the game description holds them: their attributes, loading and
// saving, and the selection of the current cursor.
#include <gtest/gtest.h>

#include "engine/foundation/registry.h"
#include "engine/storage/hier_storage.h"
#include "game/core/cursors.h"
#include "game/core/resource_files.h"
#include "widgets/core/widget.h"
#include "widgets/support/scene_sprite.h"

namespace glint::test {
namespace {

// The parsed element itself goes to Load, so the XML must have the object's own element as its
// root. The storage reference lives only until the function returns; the tests then work on the
// object alone.
template <class T>
Ref<T> LoadedFrom(std::string_view xml)
{
    Ref<T> object = Create<T>();
    Ref<IHierStorage> element = ParseStorage(xml);
    object->Load(element.Get());
    return object;
}

// Save writes into the element it is given, so the caller names that root element through tag. The
// returned text can go straight into LoadedFrom, which is how the round trips below are made.
template <class T>
std::string SavedXml(T& object, std::string_view tag)
{
    Ref<IHierStorageRoot> root = NewStorage(tag);
    object.Save(Query<IHierStorage>(root).Get());
    return Query<IHierStorage>(root)->GetXML();
}

// The value is compared whole and with case: "SYNCH", "later" and an empty value give Asynch, just
// as a missing attribute does.
TEST(ResourceFileTest, LoadModeIsSynchOnlyWhenItSaysSoExactly)
{
    struct Case {
        const char* attribute;
        TLoadMode mode;
    };
    for (const Case& c : {Case{"", TLoadMode::Asynch}, Case{R"(loadmode="synch")", TLoadMode::Synch},
                          Case{R"(loadmode="asynch")", TLoadMode::Asynch}, Case{R"(loadmode="later")", TLoadMode::Asynch},
                          Case{R"(loadmode="SYNCH")", TLoadMode::Asynch}, Case{R"(loadmode="")", TLoadMode::Asynch}}) {
        // The attribute text is spliced in before the closing slash, so the second case reads
        // loadmode="synch" after the file name, and the first case leaves the attribute out
        // altogether. The raw string holds one backslash, the same as the escaped one expected
        // below.
        Ref<TResourceFile> file =
            LoadedFrom<TResourceFile>(std::string(R"(<resourcefile name="shell" filename="data\x.xml" )") + c.attribute + "/>");
        EXPECT_EQ(file->GetLoadMode(), c.mode) << c.attribute;
        EXPECT_EQ(file->GetFileName(), "data\\x.xml");
        EXPECT_EQ(file->GetName(), "shell");
    }
}

TEST(ResourceFileTest, SavesFileNameAndLoadModeAlwaysAndLoadsBackTheSame)
{
    Ref<TResourceFile> file = Create<TResourceFile>();
    file->SetName("common");
    // Neither value has been set yet. Both attributes must still be written, with the defaults ""
    // and "asynch".
    const std::string empty = SavedXml(*file, "resourcefile");
    EXPECT_NE(empty.find(R"(filename="")"), std::string::npos) << empty;
    EXPECT_NE(empty.find(R"(loadmode="asynch")"), std::string::npos) << empty;

    file->SetFileName("data\\images\\common.xml");
    file->SetLoadMode(TLoadMode::Synch);
    Ref<TResourceFile> back = LoadedFrom<TResourceFile>(SavedXml(*file, "resourcefile"));
    EXPECT_EQ(back->GetName(), "common");
    EXPECT_EQ(back->GetFileName(), "data\\images\\common.xml");
    EXPECT_EQ(back->GetLoadMode(), TLoadMode::Synch);
}

// Names are compared without case and the first one wins: "A" is refused after "a", so two files
// remain, "a" still has file name "one", and "b" moves up to index 1.
TEST(ResourceFileTest, TheCollectionKeepsOneFileOfEachName)
{
    Ref<TResourceFileCollection> files = LoadedFrom<TResourceFileCollection>(
        R"(<resourcefiles><resourcefile name="a" filename="one"/><resourcefile name="A" filename="two"/>)"
        R"(<resourcefile name="b" filename="three" loadmode="synch"/></resourcefiles>)");
    ASSERT_EQ(files->GetCount(), 2);
    // A text variant looks a file up by name, an integer variant by its position from zero.
    EXPECT_EQ(files->GetResourceFile(TVariant("a"))->GetFileName(), "one");
    EXPECT_EQ(files->GetResourceFile(TVariant(1))->GetLoadMode(), TLoadMode::Synch);
    Ref<TResourceFile> extra = Create<TResourceFile>();
    extra->SetName("B");
    // "B" clashes with the "b" already loaded. A null file is refused with the same false result.
    EXPECT_FALSE(files->AddResourceFile(extra));
    EXPECT_FALSE(files->AddResourceFile(nullptr));
}

class CursorsTest : public ::testing::Test {
protected:
    // The scene widget types are registered before a test parses kCursors, because the looks there
    // are made from the type key "scene_sprite".
    CursorsTest() { RegisterSceneWidgets(); }
    // Each cursor covers one case: a full hot spot with a look marked visible, a negative x with
    // no y, no look at all, and a look whose type is not a widget.
    static constexpr char kCursors[] =
        R"(<cursors default_cursor_name="busy">)"
        R"(<cursor name="pointer" hotspotx="14" hotspoty="14">)"
        R"(<widget type="scene_sprite" visible="yes" width="48" height="48"/></cursor>)"
        R"(<cursor name="busy" hotspotx="-3"><widget type="scene_sprite" width="8" height="8"/></cursor>)"
        R"(<cursor name="bare"/>)"
        R"(<cursor name="odd"><widget type="Sound"/></cursor>)"
        R"(</cursors>)";
    // The cursor is used without a null check, so the name must be in the collection. A null
    // result then means that the cursor exists but has no look.
    Ref<IWidget> Look(TCursorCollection& cursors, std::string_view name)
    {
        return cursors.GetCursor(TVariant(name))->GetWidget();
    }
};

TEST_F(CursorsTest, LoadsHotSpotsAndLooksHiddenUntilSelected)
{
    Ref<TCursorCollection> cursors = LoadedFrom<TCursorCollection>(kCursors);
    ASSERT_EQ(cursors->GetCount(), 4);
    EXPECT_EQ(cursors->GetCursor(TVariant("pointer"))->GetHotSpot(), (TPoint{14, 14}));
    // Only hotspotx is given for "busy"; the missing y reads as 0.
    EXPECT_EQ(cursors->GetCursor(TVariant("busy"))->GetHotSpot(), (TPoint{-3, 0}));
    EXPECT_EQ(cursors->GetCursor(TVariant("bare"))->GetHotSpot(), (TPoint{0, 0}));
    ASSERT_TRUE(Look(*cursors, "pointer"));
    // The XML marks this look visible="yes", yet loading hides it, since a look is shown by
    // selection alone.
    EXPECT_FALSE(Look(*cursors, "pointer")->GetVisible());
    EXPECT_FALSE(Look(*cursors, "bare"));
    EXPECT_FALSE(Look(*cursors, "odd")); // not a widget
    // Loading makes no cursor current, even though the document names a default.
    EXPECT_FALSE(cursors->GetCurrentCursor());
}

TEST_F(CursorsTest, SelectionShowsTheNewLookAndAnUnknownNameChangesNothing)
{
    Ref<TCursorCollection> cursors = LoadedFrom<TCursorCollection>(kCursors);
    // The lookup ignores case, while the current cursor reports its name as it was loaded.
    EXPECT_TRUE(cursors->SelectCursor("POINTER"));
    EXPECT_EQ(cursors->GetCurrentCursor()->GetName(), "pointer");
    EXPECT_TRUE(Look(*cursors, "pointer")->GetVisible());

    // The name must be found before the old look is hidden; otherwise a wrong name would leave no
    // cursor on the screen.
    EXPECT_FALSE(cursors->SelectCursor("nothing"));
    EXPECT_EQ(cursors->GetCurrentCursor()->GetName(), "pointer");
    EXPECT_TRUE(Look(*cursors, "pointer")->GetVisible());

    EXPECT_TRUE(cursors->SelectCursor("busy"));
    EXPECT_FALSE(Look(*cursors, "pointer")->GetVisible());
    EXPECT_TRUE(Look(*cursors, "busy")->GetVisible());
    EXPECT_TRUE(cursors->SelectCursor("busy")); // again: shown again
    EXPECT_TRUE(Look(*cursors, "busy")->GetVisible());

    EXPECT_TRUE(cursors->SelectCursor("bare")); // a cursor without a look can be current
    // The previous look is hidden even when the new cursor has none to show in its place.
    EXPECT_FALSE(Look(*cursors, "busy")->GetVisible());
}

// The stored name counts only if a cursor has it: "gone" gives "a", the first of two, and with no
// cursors at all the result is the empty string.
TEST_F(CursorsTest, TheDefaultNameFallsBackToTheFirstCursorThenToNothing)
{
    struct Case {
        const char* xml;
        const char* expected;
    };
    for (const Case& c : {Case{kCursors, "busy"},
                          Case{R"(<cursors default_cursor_name="gone"><cursor name="a"/><cursor name="b"/></cursors>)", "a"},
                          Case{R"(<cursors><cursor name="a"/></cursors>)", "a"},
                          Case{R"(<cursors default_cursor_name="gone"/>)", ""}}) {
        Ref<TCursorCollection> cursors = LoadedFrom<TCursorCollection>(c.xml);
        EXPECT_EQ(cursors->GetDefaultCursorName(), c.expected) << c.xml;
    }
}

TEST_F(CursorsTest, SavingWritesHotSpotsOnlyWhenSetAndLoadsBackTheSame)
{
    Ref<TCursorCollection> cursors = LoadedFrom<TCursorCollection>(kCursors);
    const std::string xml = SavedXml(*cursors, "cursors");
    EXPECT_NE(xml.find(R"(default_cursor_name="busy")"), std::string::npos) << xml;
    // "bare" and "odd" sit at (0, 0) and write neither coordinate, so no zero x may appear
    // anywhere in the text.
    EXPECT_EQ(xml.find("hotspotx=\"0\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("hotspoty=\"0\""), std::string::npos) << xml; // busy has x -3, so both go
    Ref<TCursorCollection> back = LoadedFrom<TCursorCollection>(xml);
    // A cursor without a usable look is still saved as a cursor, so "odd" and "bare" both count
    // among the four.
    ASSERT_EQ(back->GetCount(), 4);
    EXPECT_FALSE(Look(*back, "odd"));
    EXPECT_EQ(back->GetCursor(TVariant("pointer"))->GetHotSpot(), (TPoint{14, 14}));
    EXPECT_EQ(back->GetCursor(TVariant("busy"))->GetHotSpot(), (TPoint{-3, 0}));
    ASSERT_TRUE(Look(*back, "pointer"));
    EXPECT_EQ(Look(*back, "pointer")->GetWidth(), 48);
    EXPECT_EQ(back->GetDefaultCursorName(), "busy");

    Ref<TCursorCollection> none = Create<TCursorCollection>();
    // The default name is written even when it is empty, unlike the hot spots.
    EXPECT_NE(SavedXml(*none, "cursors").find(R"(default_cursor_name="")"), std::string::npos);
}

} // namespace
} // namespace glint::test
