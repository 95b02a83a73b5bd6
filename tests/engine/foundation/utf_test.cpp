/*
 * Checks the UTF-8 validity test and the conversions to and from UTF-16, including how malformed
 * input comes out in each direction.
 */
#include "engine/foundation/utf.h"

#include <gtest/gtest.h>

namespace glint {
namespace {

TEST(UtfTest, MalformedUtf8DecodesToTheEmptyText)
{
    struct Case {
        const char* bytes;
        bool wellFormed;
    } cases[] = {
        {"plain", true},
        {"\xC3\xA9", true},             // é
        {"\xF0\x9F\x99\x82", true},     // outside the basic plane
        {"\xC3", false},                // truncated
        {"\xC0\xAF", false},            // overlong
        {"\xED\xA0\x80", false},        // a surrogate
        {"\xF4\x90\x80\x80", false},    // past U+10FFFF
        {"a\xFF" "b", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsWellFormedUtf8(c.bytes), c.wellFormed) << c.bytes;
        // An empty result is the sign of failure, so no valid prefix may come back: "a\xFF" "b"
        // must not give "a".
        EXPECT_EQ(Utf8ToUtf16(c.bytes).empty(), !c.wellFormed) << c.bytes;
    }
}

TEST(UtfTest, RoundTripThroughUtf16)
{
    const std::string text = "A\xC3\xA9\xD0\x96\xE2\x82\xAC\xF0\x9F\x99\x82";
    const std::u16string wide = Utf8ToUtf16(text);
    // U+1F642 needs a surrogate pair: less 0x10000 it is 0xF642, whose upper bits 0x3D give 0xD83D
    // and lower ten bits 0x242 give 0xDE42.
    EXPECT_EQ(wide, (std::u16string{u'A', u'\u00E9', u'\u0416', u'\u20AC', 0xD83D, 0xDE42}));
    EXPECT_EQ(Utf16ToUtf8(wide), text);
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD800}), "\xEF\xBF\xBD"); // unpaired surrogate
}

} // namespace
} // namespace glint
