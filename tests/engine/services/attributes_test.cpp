/*
 * Checks that attribute readers and writers convert between attribute text and typed values in the
 * same way while the locale uses a decimal comma. The fixture holds that locale for the length of
 * a test. The first test reads one parsed element, where the last argument is the fallback for
 * absent or unconvertible text; the second writes into a new element and compares the stored text.
 */
#include "engine/services/attributes.h"

#include <gtest/gtest.h>

#include "engine/storage/hier_storage.h"
#include "support/comma_locale.h"

namespace glint {
namespace {

// Numbers in data are read and written with "." whatever the locale of the player.
class GermanNumbers : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test passes under a locale
    // that would prove nothing.
    void SetUp() override { ASSERT_TRUE(m_comma.Active()) << test::TCommaDecimalLocale::kMissingHint; }
    test::TCommaDecimalLocale m_comma;
};

Ref<IHierStorage> Element(const char* xml) { return ParseStorage(xml); }

TEST_F(GermanNumbers, ReadersTable)
{
    Ref<IHierStorage> e = Element(
        "<e yes=\"yes\" Yes=\"Yes\" no=\"no\" blank=\" 12\" px=\"12px\" hex=\"$1F\" ox=\"0x1F\" x=\"x1F\""
        " f=\"2.5\" comma=\"2,5\" exp=\"1.5E-5\" green=\"$FF00FF00\" black=\"-16777216\" mode=\"b\""
        " modeB=\"B\" empty=\"\"/>");
    EXPECT_TRUE(ReadBoolAttr(e.Get(), "yes", false));
    EXPECT_FALSE(ReadBoolAttr(e.Get(), "Yes", false)); // exact case: not a boolean
    EXPECT_FALSE(ReadBoolAttr(e.Get(), "no", true));
    EXPECT_TRUE(ReadBoolAttr(e.Get(), "absent", true));
    EXPECT_EQ(ReadIntAttr(e.Get(), "blank", 0), 12);
    // Trailing letters spoil the whole number: a partial parse would give 12, not the fallback.
    EXPECT_EQ(ReadIntAttr(e.Get(), "px", -1), -1);
    // Three hex prefixes are accepted, and each gives 1 * 16 + 15 = 31.
    EXPECT_EQ(ReadIntAttr(e.Get(), "hex", 0), 31);
    EXPECT_EQ(ReadIntAttr(e.Get(), "ox", 0), 31);
    EXPECT_EQ(ReadIntAttr(e.Get(), "x", 0), 31);
    EXPECT_EQ(ReadFloatAttr(e.Get(), "f", 0), 2.5);
    EXPECT_EQ(ReadFloatAttr(e.Get(), "comma", -1), -1);
    EXPECT_EQ(ReadFloatAttr(e.Get(), "exp", 0), 1.5e-5);
    EXPECT_EQ(ReadColorAttr(e.Get(), "green", 0), 0xFF00FF00u);
    // Colours are unsigned 32-bit values, so negative text wraps: 4294967296 - 16777216 =
    // 4278190080, which is 0xFF000000.
    EXPECT_EQ(ReadColorAttr(e.Get(), "black", 0), 0xFF000000u);
    // Empty entries in the list take no index, so a is 0 and b is 1.
    EXPECT_EQ(ReadEnumAttr(e.Get(), "mode", "/a//b", -1), 1);
    EXPECT_EQ(ReadEnumAttr(e.Get(), "modeB", "/a//b", -1), -1);
    EXPECT_EQ(ReadEnumAttr(e.Get(), "empty", "/a//b", 7), 7);
    EXPECT_EQ(ReadTextAttr(nullptr, "x", "dflt"), "dflt");
    EXPECT_EQ(ReadIntAttr(nullptr, "x", 9), 9);
}

TEST_F(GermanNumbers, WritersTableAndTheWriteFlag)
{
    Ref<IHierStorageRoot> root = NewStorage("e");
    Ref<IHierStorage> e = Query<IHierStorage>(root);
    WriteFloatAttr(e.Get(), "f", 2.5, true);
    WriteFloatAttr(e.Get(), "small", 1.5e-5, true);
    WriteFloatAttr(e.Get(), "whole", 3, true);
    WriteColorAttr(e.Get(), "black", 0xFF000000u, true);
    WriteBoolAttr(e.Get(), "b", true, true);
    WriteIntAttr(e.Get(), "skipped", 5, false);
    WriteEnumAttr(e.Get(), "mode", "/copyrect/fillcolor", 1, true);
    // The list has indexes 0 and 1, so 2 names no entry and leaves no attribute.
    WriteEnumAttr(e.Get(), "none", "/copyrect/fillcolor", 2, true);
    EXPECT_EQ(e->GetAttribute("f", TVariant("")).ToText(), "2.5");
    EXPECT_EQ(e->GetAttribute("small", TVariant("")).ToText(), "1.5E-5");
    EXPECT_EQ(e->GetAttribute("whole", TVariant("")).ToText(), "3");
    EXPECT_EQ(e->GetAttribute("black", TVariant("")).ToText(), "-16777216");
    EXPECT_EQ(ReadColorAttr(e.Get(), "black", 0), 0xFF000000u);
    EXPECT_EQ(e->GetAttribute("b", TVariant("")).ToText(), "yes");
    EXPECT_EQ(e->GetAttribute("mode", TVariant("")).ToText(), "fillcolor");
    EXPECT_EQ(e->GetAttributeCount(), 6);
    WriteTextAttr(nullptr, "x", "y", true); // no element: nothing, no fault
}

} // namespace
} // namespace glint
