/*
 * Checks the conversions between text, floating-point numbers, integers and variants. Parsing
 * gives an empty optional when the whole text does not form a number, and formatting uses a
 * decimal point whatever the locale. The rounding functions come in pairs: one clamps to the
 * integer limits and turns NaN into 0, the other gives no value. The variant tests build on the
 * same rules and add object references, whose counts must balance.
 */
#include "engine/foundation/convert.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>

#include <gtest/gtest.h>

#include "engine/foundation/variant.h"
#include "support/comma_locale.h"

namespace glint {
namespace {

TEST(ParseIntegerTest, DecimalAndHexadecimalForms)
{
    // A leading blank or plus sign is accepted, but trailing text, even one blank, is not.
    // Hexadecimal may fill all 32 bits and is reinterpreted as signed, so $FFFFFFFF is -1, while
    // nine digits are refused. Decimal must fit the signed range.
    struct Case {
        const char* text;
        std::optional<int32_t> value;
    } cases[] = {
        {"12", 12},           {" 12", 12},        {"12px", std::nullopt}, {"12 ", std::nullopt},
        {"-7", -7},           {"+7", 7},          {"$1F", 31},            {"0x1F", 31},
        {"x1f", 31},          {"X1F", 31},        {"$FF00FF00", static_cast<int32_t>(0xFF00FF00u)},
        {"$FFFFFFFF", -1},    {"$123456789", std::nullopt},               {"", std::nullopt},
        {"$", std::nullopt},  {"-", std::nullopt}, {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int32_t>::min()},             {"2147483648", std::nullopt},
        {"1.5", std::nullopt}, {"$G", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseInteger(c.text), c.value) << c.text;
}

TEST(ParseFloatTest, PointWhateverTheLocale)
{
    // A locale with a decimal comma must change neither the reading nor the writing.
    test::TCommaDecimalLocale comma;
    // Without the comma locale in force, the checks below would pass without testing anything.
    ASSERT_TRUE(comma.Active()) << test::TCommaDecimalLocale::kMissingHint;
    // Blanks are allowed on both sides here, unlike for integers. The limit applies to the final
    // value, not the exponent alone: 0.01e311 is 1e309, above the largest double, and 123456e-330
    // is about 1.2e-325, which rounds to 0.
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"2.5", 2.5}, {"0.5", 0.5}, {" -1.25 ", -1.25}, {"1.5E-5", 1.5e-5}, {".5", 0.5},
        {"3", 3.0},   {"", std::nullopt}, {"abc", std::nullopt}, {"2,5", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e", std::nullopt},
        // too small for a double is 0; too large is no number
        {"1e-400", 0.0}, {"-1e-400", 0.0}, {"0.00012e-99999999999999999999", 0.0}, {"1e400", std::nullopt},
        {"123456e-330", 0.0}, {"0.01e311", std::nullopt}, {"1e99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseFloat(c.text), c.value) << c.text;
    for (double value : {2.5, -0.125, 1.5e-5, 1e20, 1.0 / 3.0}) {
        const std::string text = FormatFloat(value);
        EXPECT_EQ(text.find(','), std::string::npos) << text;
        ASSERT_TRUE(ParseFloat(text).has_value()) << text;
        // Fifteen digits cannot restore every double, 1/3 for example, so the round trip is
        // compared with a tolerance relative to the value.
        EXPECT_NEAR(*ParseFloat(text), value, std::fabs(value) * 1e-14) << text;
    }
    EXPECT_EQ(FormatFloat(2.5), "2.5");
    EXPECT_EQ(FormatFloat(1.5e-5), "1.5E-5");
}

TEST(FormatFloatTest, GeneralFormWithFifteenDigits)
{
    EXPECT_EQ(FormatFloat(3), "3");
    EXPECT_EQ(FormatFloat(0.25), "0.25");
    // Fixed notation reaches down to 0.0001; smaller values switch to an exponent with a capital
    // E, without padding zeros.
    EXPECT_EQ(FormatFloat(1.5e-5), "1.5E-5");
    EXPECT_EQ(FormatFloat(0.0001), "0.0001");
    // The exponent carries no plus sign.
    EXPECT_EQ(FormatFloat(1e20), "1E20");
    EXPECT_EQ(FormatFloat(-2.75), "-2.75");
    EXPECT_EQ(FormatFloat(0.1), "0.1");
    EXPECT_EQ(FormatFloat(1.0 / 3.0), "0.333333333333333");
}

TEST(RoundHalfEvenTest, HalvesGoToTheEvenNeighbourAndLimitsSaturate)
{
    // 0.49999999999999994 is the largest double below 0.5; adding 0.5 and taking the floor would
    // wrongly give 1. At the limits, 2147483646.5 and -2147483647.5 are true ties whose even
    // neighbours still fit in 32 bits.
    struct Case {
        double value;
        int32_t rounded;
    } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3},
        {0.49999999999999994, 0}, {2147483646.5, 2147483646}, {-2147483647.5, -2147483648},
        {1e12, std::numeric_limits<int32_t>::max()}, {-1e12, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
    // The checked form reports overflow as no value, where the plain form gives the maximum for
    // the same input.
    EXPECT_EQ(RoundHalfEvenChecked(1e12), std::nullopt);
    EXPECT_EQ(RoundHalfEvenChecked(std::nan("")), std::nullopt);
    EXPECT_EQ(RoundHalfEvenChecked(-3.5), -4);
}

TEST(RoundHalfEvenTest, SixtyFourBitAndWholeDoubleResultsKeepTheTieRule)
{
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
    // 4294967296.5 and 4294967297.5 are ties beyond 32 bits, going to the even neighbours ...296
    // and ...298. 9007199254740993 is 2^53 + 1, which no double holds, so the literal is already
    // ...992 before the call.
    struct Case {
        double value;
        int64_t rounded;
    } cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {4294967296.5, 4294967296}, {4294967297.5, 4294967298},
        {9007199254740993.0, 9007199254740992}, {1e19, kMax64}, {-1e19, kMin64}, {kInf, kMax64}, {-kInf, kMin64},
        {-9223372036854775808.0, kMin64}, {kNan, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundHalfEven64(c.value), c.rounded) << c.value;

    // Near 1e15 a double still holds halves exactly, so these are real ties: 1e15 + 1.5 goes to
    // 1e15 + 2 because 1e15 + 1 is odd. Values beyond the integer range and infinity come back
    // unchanged.
    for (const auto& [value, whole] : std::initializer_list<std::pair<double, double>>{
             {0.5, 0.0}, {1.5, 2.0}, {-2.5, -2.0}, {1e15 + 0.5, 1e15}, {1e15 + 1.5, 1e15 + 2}, {1e300, 1e300}, {kInf, kInf}})
        EXPECT_EQ(RoundHalfEvenToDouble(value), whole) << value;
    // NaN is unequal to itself, so it cannot go in the table above.
    EXPECT_TRUE(std::isnan(RoundHalfEvenToDouble(kNan)));
}

TEST(TruncAndFloorTest, SaturateOrAnswerNothingOutsideTheRange)
{
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // Range is judged after the fraction is cut: -2147483648.9 truncates to the minimum and is
    // accepted, while -2147483649.0 is not. Floor rounds downwards, so it differs from truncation
    // for negative fractions: -2.7 gives -3, not -2.
    struct Case {
        double value;
        int32_t trunc;
        int32_t floor;
        std::optional<int32_t> truncChecked;
    } cases[] = {
        {2.7, 2, 2, 2},          {-2.7, -2, -3, -2},   {2.5, 2, 2, 2},      {-0.5, 0, -1, 0},
        {2147483647.9, kMax, kMax, kMax}, {-2147483648.9, kMin, kMin, kMin}, {-2147483649.0, kMin, kMin, std::nullopt},
        {1e12, kMax, kMax, std::nullopt}, {kNan, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TruncSaturate(c.value), c.trunc) << c.value;
        EXPECT_EQ(FloorSaturate(c.value), c.floor) << c.value;
        EXPECT_EQ(TruncChecked(c.value), c.truncChecked) << c.value;
    }
    // -2^63 is exactly the smallest 64-bit integer, but 2^63 is one more than the largest, so only
    // the negative bound converts.
    EXPECT_EQ(Trunc64Checked(-9223372036854775808.0), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(Trunc64Checked(9223372036854775808.0), std::nullopt);
    EXPECT_EQ(Trunc64Checked(-4294967296.75), -4294967296);
    EXPECT_EQ(Trunc64Checked(kNan), std::nullopt);
}

TEST(VariantTest, ConversionsAnswerNoValueWhereTheTextDoesNotConvert)
{
    EXPECT_EQ(TVariant("12").ToInt(), 12);
    EXPECT_EQ(TVariant("twelve").ToInt(), std::nullopt);
    EXPECT_EQ(TVariant().ToInt(), std::nullopt);
    EXPECT_EQ(TVariant::Null().ToInt(), std::nullopt);
    EXPECT_EQ(TVariant(2.5).ToInt(), 2);
    // A float outside the 32-bit range gives no value instead of being clamped.
    EXPECT_EQ(TVariant(1e30).ToInt(), std::nullopt);
    EXPECT_EQ(TVariant("0.5").ToFloat(), 0.5);
    EXPECT_EQ(TVariant("yes").ToBool(), true);
    // Boolean words are matched with exact case, unlike collection keys.
    EXPECT_EQ(TVariant("Yes").ToBool(), std::nullopt);
    EXPECT_EQ(TVariant(12).ToText(), "12");
    EXPECT_EQ(TVariant(true).ToText(), "yes");
    EXPECT_EQ(TVariant(0.25).ToText(), "0.25");
    // Null has a text form, the empty string, although it has no integer form.
    EXPECT_EQ(TVariant::Null().ToText(), "");
    EXPECT_FALSE(TVariant("5") == TVariant(5)); // a text is a key, an integer a position
}

TEST(VariantTest, InterfaceValuesHoldAReferenceAndConvertToNothingElse)
{
    class INumbered : public virtual TAbstractObject {};
    class TNumbered : public INumbered {};
    Ref<TNumbered> object = Create<TNumbered>();
    {
        const TVariant value{Ref<INumbered>(object)};
        EXPECT_TRUE(value.IsObject());
        // One reference is held by the local variable and one by the variant; the temporary used
        // to build the variant has already released its own.
        EXPECT_EQ(object->GetRefCount(), 2);
        const TVariant copy = value;
        EXPECT_EQ(object->GetRefCount(), 3);
        EXPECT_EQ(copy, value);
        EXPECT_EQ(value.ObjectAs<INumbered>().Get(), object.Get());
        // The value was stored through the interface, yet the more derived class can still be
        // recovered from it.
        EXPECT_FALSE(value.ObjectAs<TNumbered>() == nullptr);
        EXPECT_EQ(value.ToText(), "");
        EXPECT_EQ(value.ToInt(), std::nullopt);
        EXPECT_EQ(value.ToFloat(), std::nullopt);
        EXPECT_EQ(value.ToBool(), std::nullopt);
        // Asking a number for an object gives null.
        EXPECT_EQ(TVariant(5).ObjectAs<INumbered>(), nullptr);
    }
    // Both variants left scope with the block, so only the local reference remains.
    EXPECT_EQ(object->GetRefCount(), 1) << "every reference given back";
    EXPECT_TRUE(TVariant(Ref<INumbered>()).IsEmpty()) << "no object: the empty value";
}

} // namespace
} // namespace glint
