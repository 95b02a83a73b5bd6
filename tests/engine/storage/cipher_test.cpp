#include "engine/storage/cipher.h"

#include <gtest/gtest.h>

#include <string>

namespace glint {
namespace {

constexpr char kKey[] = "GlintOptions-15";

std::string Hex(const std::string& bytes) { return TStringFormat_HEX().Encode(bytes); }

// Computed once by known_answers/xtea_known_answers.c, a separate implementation written
// from the cipher's description.
TEST(CipherTest, MatchesKnownAnswers)
{
    struct Case {
        const char* key;
        const char* text;
        const char* hex;
    };
    const Case cases[] = {
        {kKey, "", ""},
        {kKey, "A", "D6"},
        {kKey, "hello", "FF1F5CEF8F"},
        {kKey, "ABCDEFGH", "07BE12C9CC7479BE"},
        {kKey, "ABCDEFGHIJKL", "07BE12C9CC7479BE4EF45985"},
        {kKey, "<options><SessionID>12</SessionID></options>",
         "8ABA8E93D198F8EB8DE98C7DECF27913B96C9E60E596C4307780C9A65AC8C0BF03F22088F33510D46C9C53B6"},
        {"", "ABCDEFGH", "B18FE97CB2BD0187"},
        {"0123456789abcdefIGNORED", "ABCDEFGH", "3882F24DDE6B6879"},
        {"k", "The quick brown fox", "72B5FFC8B73301E89D24C59419EFF5A0FB4BBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.text);
        const TCipher_Xtea cipher(c.key);
        EXPECT_EQ(cipher.Code(c.text, TCipher::kEncipher, TCipher::kHexFormat), c.hex);
        EXPECT_EQ(cipher.Code(c.hex, TCipher::kDecipher, TCipher::kHexFormat), c.text);
        EXPECT_EQ(Hex(XteaEncipherText(c.text, c.key)), c.hex);
    }
}

TEST(CipherTest, KeyBytesPastTheSixteenthAreIgnored)
{
    EXPECT_EQ(XteaEncipherText("ABCDEFGHIJ", "0123456789abcdef"),
              XteaEncipherText("ABCDEFGHIJ", "0123456789abcdefIGNORED"));
    // A short key is padded with zero bytes.
    EXPECT_EQ(XteaEncipherText("ABCDEFGHIJ", std::string("abc")),
              XteaEncipherText("ABCDEFGHIJ", std::string("abc\0\0", 5)));
}

// Lengths 0 to 40 cover texts without a block, every tail length and a few whole blocks.
TEST(CipherTest, RoundTripsEveryLengthInBothForms)
{
    const TCipher_Xtea cipher(kKey);
    std::string text;
    for (int n = 0; n <= 40; ++n) {
        SCOPED_TRACE(n);
        for (const int format : {TCipher::kRawFormat, TCipher::kHexFormat}) {
            const std::string coded = cipher.Code(text, TCipher::kEncipher, format);
            EXPECT_EQ(coded.size(), format == TCipher::kHexFormat ? 2 * text.size() : text.size());
            EXPECT_EQ(cipher.Code(coded, TCipher::kDecipher, format), text);
        }
        if (n >= 8) {
            EXPECT_NE(XteaEncipherText(text, kKey), text);
        }
        text += static_cast<char>(n * 37 + 11);
    }
}

TEST(CipherTest, LongTextsMatchBlockByBlockEncipherment)
{
    // 67 blocks and a tail, more than the blocks enciphered side by side at once: each block
    // must equal the encipherment of that block alone.
    std::string text;
    for (int i = 0; i < 67 * 8 + 5; ++i) text += static_cast<char>(i * 7 + i / 13);
    const std::string coded = XteaEncipherText(text, kKey);
    for (std::size_t b = 0; b + 8 <= text.size(); b += 8) {
        ASSERT_EQ(coded.substr(b, 8), XteaEncipherText(text.substr(b, 8), kKey)) << "block at " << b;
    }
    EXPECT_EQ(XteaDecipherText(coded, kKey), text);
}

TEST(CipherTest, ShortTextsAreOnlyMaskedByTheKey)
{
    const std::string a = XteaEncipherText("abcde", kKey);
    const std::string b = XteaEncipherText("abXde", kKey);
    ASSERT_EQ(a.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        if (i == 2) {
            EXPECT_NE(a[i], b[i]);
        } else {
            EXPECT_EQ(a[i], b[i]) << i;
        }
    }
    // The mask is the same for every short text: the prefix of a longer short text masks alike.
    EXPECT_EQ(XteaEncipherText("abc", kKey), a.substr(0, 3));
}

TEST(CipherTest, BlocksAreIndependentAndTheTailFollowsTheLastBlock)
{
    const std::string twice = XteaEncipherText("12345678" "12345678", kKey);
    EXPECT_EQ(twice.substr(0, 8), twice.substr(8, 8));

    const std::string block = XteaEncipherText("12345678", kKey);
    const std::string twelve = XteaEncipherText("12345678" "wxyz", kKey);
    EXPECT_EQ(twelve.substr(0, 8), block);
    // The tail is the plain tail XORed with the first four bytes of the enciphered block.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(static_cast<unsigned char>(twelve[8 + i]),
                  static_cast<unsigned char>("wxyz"[i] ^ block[i]));
    }
}

TEST(CipherTest, UnknownDirectionOrFormatGivesEmptyText)
{
    const TCipher_Xtea cipher(kKey);
    EXPECT_EQ(cipher.Code("some text", TCipher::kEncipher, 2), "");
    EXPECT_EQ(cipher.Code("some text", 3, TCipher::kHexFormat), "");
    EXPECT_EQ(cipher.Code("some text", -1, TCipher::kRawFormat), "");
}

TEST(HexFormatTest, EncodesUpperCaseDigitsHighHalfFirst)
{
    EXPECT_EQ(Hex(std::string("\x00\x0f\xa5\xff", 4)), "000FA5FF");
    EXPECT_EQ(Hex(""), "");
}

TEST(HexFormatTest, DecoderRules)
{
    struct Case {
        const char* text;
        std::string bytes;
    };
    const Case cases[] = {
        {"4142", "AB"},
        {"4142\r\n", "AB"},
        {"0x4142", "AB"},
        {"$4142", "AB"},
        {"X4142", "AB"},
        {"6a6B", "jk"},
        {"41 42\n43", "ABC"},
        {"414", "A"},               // a lone last digit is dropped
        {"4", ""},
        {"41$42", "B"},             // the first marker discards what came before
        {"4$1412", "\x14\x12"},    // ... a pending half byte too
        {"0x41x42$43", "ABC"},      // later markers are ignored
        {"4-1.4,2", "AB"},          // anything else is skipped, even inside a pair
        {"zz4g1 GH!", "A"},
        {"", ""},
        {"\xff\x80garbage", "\xab\xae"}, // the letters a, b, a, e of garbage are digits
    };
    const TStringFormat_HEX hex;
    for (const Case& c : cases) {
        EXPECT_EQ(hex.Decode(c.text), c.bytes) << '"' << c.text << '"';
    }
}

TEST(HexFormatTest, RawFormatCopiesBytes)
{
    const std::string bytes("\x00\x01zz\xff", 5);
    EXPECT_EQ(TStringFormat().Encode(bytes), bytes);
    EXPECT_EQ(TStringFormat().Decode(bytes), bytes);
}

} // namespace
} // namespace glint
