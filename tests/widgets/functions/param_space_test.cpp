/*
 * Checks how named definitions become cells addressed by column and row. Defs come from Load or
 * AddParamDef, and SetOwnerSpace then builds the cells: a static def gets storage of its own,
 * another def takes the address of a cell in the owner space. Reads and writes by position or name
 * go through those addresses, so a linked child and its owner share values. Storage is kept alive
 * by its users, which lets a link outlast a rebuild or release of the owner.
 */
#include "widgets/functions/param_space.h"

#include <gtest/gtest.h>

#include "engine/storage/hier_storage.h"
#include "function_test_support.h"
#include "support/log_capture.h"

namespace glint {
namespace {

using test::Space;
using test::StaticDef;

// The returned space has defs but no built cells yet; the caller chooses the owner with
// SetOwnerSpace.
Ref<TParamSpace> LoadSpace(const std::string& defs)
{
    Ref<TParamSpace> space = Create<TParamSpace>();
    Ref<IHierStorage> element = ParseStorage(Space(defs));
    space->Load(element.Get());
    return space;
}

TEST(ParamSpaceTest, RowsOfMinusOneFillTheColumnInDocumentOrder)
{
    // A row of -1 means the next free row of the column: b gets row 0 and c row 1, while d names
    // row 5 itself. Column 1 therefore counts 6 rows, the highest row plus one, although three
    // defs sit in it.
    Ref<TParamSpace> space = LoadSpace(StaticDef("a", 0, 0, 1) + StaticDef("b", 1, -1, 2) + StaticDef("c", 1, -1, 3) +
                                       StaticDef("d", 1, 5, 4));
    space->SetOwnerSpace(nullptr);
    EXPECT_EQ(space->GetColCount(), 2);
    EXPECT_EQ(space->GetRowCount(1), 6);
    EXPECT_EQ(space->GetParamDefs()->GetRowCount(1), 6);
    struct Expect {
        int row;
        const char* name;
        float value;
    };
    for (const Expect& e : {Expect{0, "b", 2}, Expect{1, "c", 3}, Expect{5, "d", 4}}) {
        // An assertion, since the next line dereferences the def that was found.
        ASSERT_TRUE(space->GetParamDefs()->FindDefAt(1, e.row)) << e.row;
        EXPECT_EQ(space->GetParamDefs()->FindDefAt(1, e.row)->GetName(), e.name);
        EXPECT_EQ(space->GetCell(1, e.row), e.value);
    }
    // The gap between c and d has no storage. Its address is null, a write is dropped and a read
    // gives 0, so code that takes addresses must check them for null.
    for (int row = 2; row <= 4; ++row) {
        EXPECT_EQ(space->GetCellAddress(1, row), nullptr) << row; // rows no def names
        space->SetCell(1, row, 9.0f);
        EXPECT_EQ(space->GetCell(1, row), 0.0f);
    }
    // Positions past the last row or column are answered with null or a count of 0 and are not an
    // error.
    EXPECT_FALSE(space->GetParamDefs()->FindDefAt(1, 6));
    EXPECT_FALSE(space->GetParamDefs()->FindDefAt(2, 0));
    EXPECT_EQ(space->GetParamDefs()->GetRowCount(7), 0);
}

TEST(ParamSpaceTest, LaterElementForATakenCellReloadsTheFirstDef)
{
    // On loading, an element for an occupied cell does not add a second def. It loads into the one
    // already there, so the count stays 1 and the later value 7 wins.
    Ref<TParamSpace> space = LoadSpace(StaticDef("first", 2, 1, 1) + StaticDef("second", 2, 1, 7));
    EXPECT_EQ(space->GetParamDefs()->GetCount(), 1);
    space->SetOwnerSpace(nullptr);
    EXPECT_EQ(space->GetCell(2, 1), 7.0f);
}

TEST(ParamSpaceTest, FirstDefKeepsACellThatTwoDefsName)
{
    Ref<TParamSpace> space = Create<TParamSpace>();
    // Unlike loading, AddParamDef keeps both defs even though they name one cell. The first
    // supplies the start value 1, and the second remains as another name for that cell.
    space->AddParamDef("one", 0, 0, true, "", 1.0f);
    space->AddParamDef("two", 0, 0, true, "", 2.0f);
    space->SetOwnerSpace(nullptr);
    EXPECT_EQ(space->GetParamDefs()->FindDefAt(0, 0)->GetName(), "one");
    EXPECT_EQ(space->GetCell(0, 0), 1.0f);
    EXPECT_EQ(space->GetValue("TWO"), 1.0f); // the loser's name reaches the winner's cell
}

TEST(ParamSpaceTest, StaticCellsStartAgainFromTheirValueAtEveryBuild)
{
    Ref<TParamSpace> space = LoadSpace(StaticDef("k", 0, 0, 3));
    for (int build = 0; build < 3; ++build) {
        space->SetOwnerSpace(nullptr);
        EXPECT_EQ(space->GetValue("k"), 3.0f) << build;
        // The 8 written here would show up in the next round's first check if a rebuild kept old
        // values. The upper-case name also has to reach the cell "k".
        space->SetValue("K", 8.0f);
        EXPECT_EQ(space->GetCell(0, 0), 8.0f);
    }
}

TEST(ParamSpaceTest, NamesMatchWithoutCaseAndUnknownNamesDoNothing)
{
    Ref<TParamSpace> space = LoadSpace(StaticDef("Speed", 1, 0, 2));
    space->SetOwnerSpace(nullptr);
    EXPECT_EQ(space->GetValue("speed"), 2.0f);
    // The write must not create a cell: the name still reads as 0 and has a null address
    // afterwards.
    space->SetValue("nobody", 5.0f);
    EXPECT_EQ(space->GetValue("nobody"), 0.0f);
    EXPECT_EQ(space->GetCellAddressByName("nobody"), nullptr);
}

TEST(ParamSpaceTest, DefsWithoutNameGetGeneratedKeysAndNamesStayUnique)
{
    Ref<TParamSpace> space = Create<TParamSpace>();
    // Two empty names do not clash because each def gets a key of its own. "X" is refused because
    // it equals "x" without case, and so row 3 never comes into being and the column keeps 3 rows.
    EXPECT_TRUE(space->AddParamDef("", 0, 0, true, "", 0.0f));
    EXPECT_TRUE(space->AddParamDef("", 0, 1, true, "", 0.0f));
    EXPECT_TRUE(space->AddParamDef("x", 0, 2, true, "", 0.0f));
    EXPECT_FALSE(space->AddParamDef("X", 0, 3, true, "", 0.0f));
    EXPECT_EQ(space->GetParamDefs()->GetCount(), 3);
    EXPECT_EQ(space->GetParamDefs()->GetRowCount(0), 3);
}

TEST(ParamSpaceTest, LinkedCellsFollowOutnameOrPositionOrOwnName)
{
    Ref<TParamSpace> parent = LoadSpace(StaticDef("x", 0, 0, 10) + StaticDef("speed", 1, 0, 20) +
                                        StaticDef("p12", 1, 2, 30));
    parent->SetOwnerSpace(nullptr);
    // Four ways to link: "speed" by its own name despite sitting elsewhere, "pos" by position to
    // column 1, row 2, "alias" by outname without regard to case, and "absent" to nothing.
    Ref<TParamSpace> child = LoadSpace("<paramdef name=\"speed\" col=\"0\" row=\"0\"/>"
                                       "<paramdef name=\"pos\" col=\"0\" row=\"1\" outrow=\"2\" outcol=\"1\"/>"
                                       "<paramdef name=\"alias\" col=\"0\" row=\"2\" outname=\"X\"/>"
                                       "<paramdef name=\"absent\" col=\"0\" row=\"3\"/>");
    child->SetOwnerSpace(parent.Get());
    // Addresses are compared rather than values: a link is the owner's storage itself, not a copy
    // that would need updating.
    EXPECT_EQ(child->GetCellAddress(0, 0), parent->GetCellAddress(1, 0));
    EXPECT_EQ(child->GetCellAddress(0, 1), parent->GetCellAddress(1, 2));
    EXPECT_EQ(child->GetCellAddress(0, 2), parent->GetCellAddress(0, 0));
    EXPECT_EQ(child->GetCellAddress(0, 3), nullptr); // the owner has no such cell
    // Writing through the child's "pos" changes the owner's p12 from 30 to 31.
    child->SetCell(0, 1, 31.0f);
    EXPECT_EQ(parent->GetValue("p12"), 31.0f);
    // Without an owner space a linked cell has no storage.
    child->SetOwnerSpace(nullptr);
    EXPECT_EQ(child->GetCellAddress(0, 0), nullptr);
}

TEST(ParamSpaceTest, LinksStayCurrentWhenTheOwnerIsRebuiltWithTheSameLayout)
{
    Ref<TParamSpace> parent = LoadSpace(StaticDef("v", 0, 0, 1));
    parent->SetOwnerSpace(nullptr);
    Ref<TParamSpace> child = LoadSpace("<paramdef name=\"v\" col=\"0\" row=\"0\"/>");
    child->SetOwnerSpace(parent.Get());
    parent->SetOwnerSpace(nullptr); // rebuilt: the value starts again, the cell stays
    // The child was not rebuilt, yet its write reaches the parent. This works because a rebuild
    // with an unchanged layout reuses the same cells.
    child->SetCell(0, 0, 5.0f);
    EXPECT_EQ(parent->GetValue("v"), 5.0f);
}

TEST(ParamSpaceTest, LinksNeverDangleWhenTheOwnerChangesLayoutOrReleasesItsCells)
{
    // Under the sanitizers a dangling link would be a use after free here.
    Ref<TParamSpace> parent = LoadSpace(StaticDef("v", 0, 0, 1));
    parent->SetOwnerSpace(nullptr);
    Ref<TParamSpace> child = LoadSpace("<paramdef name=\"v\" col=\"0\" row=\"0\"/>");
    child->SetOwnerSpace(parent.Get());

    parent->AddParamDef("w", 3, 3, true, "", 2.0f); // a new layout: new static cells
    parent->SetOwnerSpace(nullptr);
    // The 6 goes to the old storage, which the child keeps alive, while the parent's new cell
    // holds its static 1. The two are out of step, but the memory is still valid.
    child->SetCell(0, 0, 6.0f);
    EXPECT_EQ(parent->GetValue("v"), 1.0f); // the child still addresses the old cell
    child->SetOwnerSpace(parent.Get());     // until it is rebuilt itself
    child->SetCell(0, 0, 7.0f);
    EXPECT_EQ(parent->GetValue("v"), 7.0f);

    // After the parent lets go of its cells, the child is what keeps the storage alive, so a value
    // written through the link can still be read back.
    parent->ReleaseCells();
    child->SetCell(0, 0, 8.0f);
    EXPECT_EQ(child->GetCell(0, 0), 8.0f);
    parent.Reset(); // the child holds the owner space and its cells
    EXPECT_EQ(child->GetCell(0, 0), 8.0f);
}

TEST(ParamSpaceTest, SpaceCannotBeItsOwnOwner)
{
    test::TLogCapture log;
    Ref<TParamSpace> space = LoadSpace("<paramdef name=\"v\" col=\"0\" row=\"0\"/>");
    // The request is refused and the owner stays null, so "v" is treated as a linked cell without
    // an owner and gets no storage. Accepting it would make the cell look for its storage in
    // itself.
    space->SetOwnerSpace(space.Get());
    EXPECT_EQ(space->GetOwnerSpace(), nullptr);
    EXPECT_EQ(space->GetCellAddress(0, 0), nullptr);
    EXPECT_TRUE(log.Contains("own owner space"));
}

TEST(ParamSpaceTest, BuildCellsCopiesStaticValuesIntoNewStorage)
{
    Ref<TParamSpace> parent = LoadSpace(StaticDef("v", 0, 0, 1));
    parent->SetOwnerSpace(nullptr);
    Ref<TParamSpace> space = LoadSpace(StaticDef("s", 0, 0, 4) + "<paramdef name=\"v\" col=\"1\" row=\"0\"/>");
    space->SetOwnerSpace(parent.Get());
    // The 9 differs from the static 4, which lets the copy show whether it took the current value
    // or the def's start value.
    space->SetCell(0, 0, 9.0f);

    TCellMatrix copy;
    // The static cell gets fresh storage holding the current 9, so changing the copy leaves the
    // space alone. The linked cell is not duplicated: it points at the parent's cell, as the
    // space's own does.
    space->BuildCells(copy);
    ASSERT_EQ(copy.GetColCount(), 2);
    ASSERT_NE(copy.GetAddress(0, 0), nullptr);
    EXPECT_NE(copy.GetAddress(0, 0), space->GetCellAddress(0, 0));
    EXPECT_EQ(*copy.GetAddress(0, 0), 9.0f);
    EXPECT_EQ(copy.GetAddress(1, 0), parent->GetCellAddress(0, 0));
    // Storage built into an outside matrix is given back through the same space, which leaves the
    // matrix without columns.
    space->FreeCells(copy);
    EXPECT_EQ(copy.GetColCount(), 0);
}

TEST(ParamSpaceTest, DefsOutsideTheCellBoundsGetNoCell)
{
    test::TLogCapture log;
    // The limits are exclusive: kMaxParamCols and kMaxParamRows themselves are already outside. A
    // column of -2 is refused too.
    Ref<TParamSpace> space = LoadSpace(StaticDef("far", kMaxParamCols, 0, 1) + StaticDef("deep", 0, kMaxParamRows, 1) +
                                       StaticDef("left", -2, 0, 1) + StaticDef("ok", 1, 1, 5));
    space->SetOwnerSpace(nullptr);
    // The two columns come from "ok" at (1, 1). Column 0 exists but has no rows, because "deep"
    // was its one candidate and got no cell.
    EXPECT_EQ(space->GetColCount(), 2);
    EXPECT_EQ(space->GetRowCount(0), 0);
    EXPECT_EQ(space->GetValue("ok"), 5.0f);
    EXPECT_EQ(space->GetCellAddressByName("far"), nullptr);
    EXPECT_TRUE(log.Contains("\"far\""));
    EXPECT_TRUE(log.Contains("\"deep\""));
}

TEST(ParamSpaceTest, SpaceHoldsAtMostTheCellBound)
{
    test::TLogCapture log;
    Ref<TParamSpace> space = Create<TParamSpace>();
    // A def in the last row stretches its column to kMaxParamRows rows, and the unnamed rows count
    // towards the limit. This is the number of such columns that fit.
    const int fullColumns = static_cast<int>(kMaxParamCells / kMaxParamRows);
    // The loop includes fullColumns itself, so it tries one column too many; that last def must be
    // turned away with a message and leave the column count as it was.
    for (int col = 0; col <= fullColumns; ++col)
        space->AddParamDef("c" + std::to_string(col), col, kMaxParamRows - 1, false, "", 0.0f);
    EXPECT_EQ(space->GetColCount(), fullColumns);
    EXPECT_TRUE(log.Contains("more than"));
}

TEST(ParamSpaceTest, SavesWhereEachDefSitsAndWhatItLinksTo)
{
    // Covers the forms a saved def can take: static with its value, linked by position and linked
    // by name. 0.1 has no exact float form and must still be written as "0.1", not with trailing
    // digits.
    Ref<TParamSpace> space = LoadSpace(StaticDef("s", 2, 3, 1.5f) + StaticDef("tenth", 2, 4, 0.1f) +
                                       "<paramdef name=\"l\" col=\"1\" row=\"0\" outrow=\"4\"/>" +
                                       "<paramdef name=\"n\" col=\"1\" row=\"1\"/>");
    Ref<IHierStorageRoot> root = NewStorage("paramspace");
    space->Save(Query<IHierStorage>(root).Get());
    const std::string xml = root->SaveToText();
    EXPECT_NE(xml.find("<paramdef name=\"s\" row=\"3\" col=\"2\" static=\"yes\" value=\"1.5\"/>"), std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<paramdef name=\"tenth\" row=\"4\" col=\"2\" static=\"yes\" value=\"0.1\"/>"),
              std::string::npos)
        << xml;
    // "l" was given an outrow alone, and the missing outcol is written out as 0.
    EXPECT_NE(xml.find("<paramdef name=\"l\" row=\"0\" col=\"1\" outrow=\"4\" outcol=\"0\"/>"), std::string::npos)
        << xml;
    // Neither outrow nor outcol given: it links by its own name, and says so.
    EXPECT_NE(xml.find("<paramdef name=\"n\" row=\"1\" col=\"1\" outname=\"n\"/>"), std::string::npos) << xml;
}

// What was saved loads back into the same cells with the same links.
TEST(ParamSpaceTest, SavedDefsLoadBackInPlaceAndLinkedAlike)
{
    // The owner's cells sit at other positions than the defs that link to them, so a reloaded def
    // that lost its link data could not match by chance.
    Ref<TParamSpace> owner = LoadSpace(StaticDef("n", 0, 0, 1) + StaticDef("far", 3, 2, 2));
    owner->SetOwnerSpace(nullptr);
    Ref<TParamSpace> space = LoadSpace(StaticDef("s", 1, 5, 3) +
                                       "<paramdef name=\"pos\" col=\"1\" row=\"2\" outrow=\"2\" outcol=\"3\"/>" +
                                       "<paramdef name=\"n\" col=\"0\" row=\"3\"/>");
    Ref<IHierStorageRoot> root = NewStorage("paramspace");
    space->Save(Query<IHierStorage>(root).Get());
    Ref<TParamSpace> back = Create<TParamSpace>();
    back->Load(Query<IHierStorage>(root).Get());
    // Both spaces are built against the same owner, which makes the addresses of their links
    // comparable with the owner's cells.
    for (TParamSpace* s : {space.Get(), back.Get()}) s->SetOwnerSpace(owner.Get());
    for (const char* name : {"s", "pos", "n"}) {
        Ref<IParamDef> before = space->GetParamDefs()->GetDefByName(name);
        Ref<IParamDef> after = back->GetParamDefs()->GetDefByName(name);
        // Must hold before the next lines read the def's position through it.
        ASSERT_TRUE(after) << name;
        EXPECT_EQ(after->GetCol(), before->GetCol()) << name;
        EXPECT_EQ(after->GetRow(), before->GetRow()) << name;
    }
    EXPECT_EQ(back->GetCellAddressByName("pos"), owner->GetCellAddress(3, 2));
    EXPECT_EQ(back->GetCellAddressByName("n"), owner->GetCellAddress(0, 0));
    // "s" is static and takes its 3 from the saved value, not from the owner.
    EXPECT_EQ(back->GetValue("s"), 3.0f);
}

// A later element for a taken cell may rename the def there: the new name finds it, unless
// another def has that name already.
TEST(ParamSpaceTest, DefReloadedUnderANewNameIsFoundByIt)
{
    test::TLogCapture log;
    // The second element finds "old" at (1, 0), replaces its value with 2 and renames it. From
    // then on the old name leads nowhere.
    Ref<TParamSpace> space = LoadSpace(StaticDef("old", 1, 0, 1) + StaticDef("new", 1, 0, 2));
    space->SetOwnerSpace(nullptr);
    EXPECT_EQ(space->GetValue("new"), 2.0f);
    EXPECT_FALSE(space->GetParamDefs()->GetDefByName("old"));
    // A rename that succeeds is silent, so the message expected at the end must come from the
    // second space.
    EXPECT_TRUE(log.Lines().empty());

    // The third element is meant for the cell of "a" but carries the name "b", which the def at
    // (1, 1) already has. The value 3 is taken over, the rename is not, and "b" keeps its own 2.
    Ref<TParamSpace> taken = LoadSpace(StaticDef("a", 1, 0, 1) + StaticDef("b", 1, 1, 2) + StaticDef("b", 1, 0, 3));
    taken->SetOwnerSpace(nullptr);
    EXPECT_EQ(taken->GetValue("a"), 3.0f) << "reloaded, and kept its name";
    EXPECT_EQ(taken->GetValue("b"), 2.0f);
    EXPECT_EQ(taken->GetParamDefs()->FindDefAt(1, 0)->GetName(), "a");
    EXPECT_TRUE(log.Contains("cannot be renamed"));
}

} // namespace
} // namespace glint
