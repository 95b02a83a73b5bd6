/*
 * Pins down how parameter text is cut at a separator, turned into name and value pairs and
 * searched by name, and how UTF-8 text is compared and upper-cased. The splitting and pair tables
 * share several inputs, so a row of one shows the pieces that the matching row of the other then
 * cuts at "=". Whole vectors are compared, so the order and the number of results matter as well.
 */
#include "engine/foundation/text.h"

#include <gtest/gtest.h>

namespace glint {
namespace {

struct SplitCase {
    const char* text;
    std::vector<std::string> pieces;
};

class SplitParamsTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitParamsTest, GivesThePieces)
{
    // The text is streamed on failure because the generated test names are bare row numbers.
    EXPECT_EQ(SplitParams(GetParam().text, '\\'), GetParam().pieces) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitParamsTest,
    ::testing::Values(
        SplitCase{"a=1\\b=2", {"a=1", "b=2"}},
        SplitCase{"  a=1\\b=2 \t", {"a=1", "b=2"}},
        SplitCase{"a = 1 \\ b = 2", {"a = 1 ", " b = 2"}},
        SplitCase{"", {}},
        SplitCase{"   ", {}},
        SplitCase{"\\\\a\\\\b\\", {"a", "b"}},
        SplitCase{"x={a\\b}\\y=1", {"x={a\\b}", "y=1"}},
        // Only the first brace group of a piece protects its separators.
        SplitCase{"x={a\\b}{c\\d}\\y=1", {"x={a\\b}{c", "d}", "y=1"}},
        // An unmatched brace protects nothing.
        SplitCase{"x={a\\b", {"x={a", "b"}},
        SplitCase{"r={n=k\\s={p=S\\p=P}}\\m=1", {"r={n=k\\s={p=S\\p=P}}", "m=1"}}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(SplitParamsTest, OtherSeparators)
{
    // Leading, doubled and trailing separators yield no empty pieces: "/a//b" gives two, not four.
    EXPECT_EQ(SplitParams("/a//b", '/'), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(SplitParams("p1;p2;", ';'), (std::vector<std::string>{"p1", "p2"}));
}

struct PairsCase {
    const char* text;
    std::vector<TTextPair> pairs;
};

class ParsePairsTest : public ::testing::TestWithParam<PairsCase> {};

TEST_P(ParsePairsTest, GivesThePairs)
{
    // A piece is cut at its first "=", so "a=b=c" gives "a" and "b=c", and a piece without one
    // gives no pair. Spaces next to the "=" go, and one enclosing brace pair is taken off the
    // value: "{{a}}" becomes "{a}", while the unclosed "{a" stays.
    EXPECT_EQ(ParsePairs(GetParam().text), GetParam().pairs) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParsePairsTest,
    ::testing::Values(
        PairsCase{"a=1\\b=2", {{"a", "1"}, {"b", "2"}}},
        PairsCase{" a=1\\b=2 ", {{"a", "1"}, {"b", "2"}}},
        PairsCase{"a = 1 \\ b = 2", {{"a", "1 "}, {" b", "2"}}},
        PairsCase{"x={a\\b}\\y=1", {{"x", "a\\b"}, {"y", "1"}}},
        PairsCase{"x={a\\b}{c\\d}\\y=1", {{"x", "{a\\b}{c"}, {"y", "1"}}},
        PairsCase{"x={{a}}", {{"x", "{a}"}}},
        PairsCase{"x={a", {{"x", "{a"}}},
        PairsCase{"novalue\\a=b=c", {{"a", "b=c"}}},
        PairsCase{"", {}},
        PairsCase{"name=kingdom\\max_records=10\\record_structure={param=Score\\param=Player\\param=Level}",
                  {{"name", "kingdom"},
                   {"max_records", "10"},
                   {"record_structure", "param=Score\\param=Player\\param=Level"}}}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(FindParamTest, NamesMatchWithoutRegardToCase)
{
    EXPECT_EQ(FindParam("File=x.dat\\cryptkey=k", "file"), "x.dat");
    EXPECT_EQ(FindParam("CRYPTKEY=k", "cryptkey"), "k");
    EXPECT_EQ(FindParam("a=1\\a=2", "A"), "1"); // the first pair wins
    EXPECT_EQ(FindParam("a=1", "b"), std::nullopt);
    EXPECT_EQ(FindParam("", "a"), std::nullopt);
    // Letters beyond ASCII fold too.
    EXPECT_EQ(FindParam("\xC3\xA9t\xC3\xA9=1", "\xC3\x89T\xC3\x89"), "1");
}

TEST(TextCaseTest, AsciiFoldingLeavesOtherLettersAlone)
{
    EXPECT_TRUE(SameTextAscii("Widget", "WIDGET"));
    EXPECT_FALSE(SameTextAscii("\xC3\xA1", "\xC3\x81")); // á and Á
    EXPECT_TRUE(SameText("\xC3\xA1", "\xC3\x81"));
    EXPECT_TRUE(SameText("\xD0\xB6", "\xD0\x96")); // ж and Ж
    // Case is folded before comparing: by raw bytes 'a' (0x61) would sort after 'A' (0x41) and
    // turn the result round.
    EXPECT_LT(CompareTextAscii("abc", "ABD"), 0);
    EXPECT_GT(CompareTextAscii("b", "A"), 0);
    EXPECT_LT(CompareTextAscii("ab", "ABC"), 0);
    // The capital, U+0178, lies outside Latin-1.
    EXPECT_EQ(UpperText("\xC3\xBF"), "\xC5\xB8"); // ÿ -> Ÿ
}

} // namespace
} // namespace glint
