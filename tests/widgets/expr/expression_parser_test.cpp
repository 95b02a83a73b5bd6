/*
 * Checks the expression parser from its text input to its numeric result. The language itself is
 * covered by tables of short texts: RunCase compiles each one in a parser of its own, evaluates it
 * and compares the outcome, where a TExprError counts as a compile or an evaluation failure
 * depending on which call raised it. Further tests feed it overlong, deeply nested and random
 * texts. The rest keep one parser through several calls, to check what outlives a cleared or
 * failed line: the variables, the compiled lines and the separators.
 */
#include "widgets/expr/expression_parser.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/foundation/random.h"

namespace glint::expr {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// The order matters: the printing operator below uses the number of an outcome as an index into
// its names.
enum class Outcome {
    Value,         // compiles and evaluates to the value
    IsNaN,         // compiles and evaluates to NaN
    CompileFails,  // raises while compiling, and no line stays compiled
    EvaluateFails, // compiles, raises while evaluating
};

// Lets the test library print an outcome by name in a failed comparison.
std::ostream& operator<<(std::ostream& out, Outcome outcome)
{
    constexpr const char* kNames[] = {"Value", "IsNaN", "CompileFails", "EvaluateFails"};
    return out << kNames[static_cast<int>(outcome)];
}

// The value counts only for Outcome::Value; rows with another outcome leave it at 0.
struct Case {
    const char* text;
    Outcome outcome;
    float value = 0.0f;
};

// Cells a test can name: x = 2, z = 0, h = 0.5, n = -8, big = 3e38, inf = infinity,
// low = the most negative 64-bit whole number.
struct Cells {
    float x = 2.0f;
    float z = 0.0f;
    float h = 0.5f;
    float n = -8.0f;
    float big = 3e38f;
    float inf = kInf;
    // This is -2^63, a power of two, so the float holds it exactly.
    float low = -9223372036854775808.0f;

    // The parser gets the addresses and not the values, so the cells must stay in place for as
    // long as its lines are evaluated.
    void Bind(TExpressionParser& parser)
    {
        parser.AddVariable("x", &x);
        parser.AddVariable("z", &z);
        parser.AddVariable("h", &h);
        parser.AddVariable("n", &n);
        parser.AddVariable("big", &big);
        parser.AddVariable("inf", &inf);
        parser.AddVariable("low", &low);
    }
};

// Compiling and evaluating have separate try blocks, because a fault between constants must
// already show at compile time while one that depends on a cell must wait for the evaluation.
void RunCase(const Case& c)
{
    SCOPED_TRACE(c.text);
    TExpressionParser parser;
    // Set explicitly, so that "1.5" and "max(1, 2)" mean the same here whatever the parser starts
    // with.
    parser.SetDecimalSeparator('.');
    parser.SetArgSeparator(',');
    Cells cells;
    cells.Bind(parser);
    try {
        parser.AddExpressions(c.text);
    } catch (const TExprError& error) {
        EXPECT_EQ(c.outcome, Outcome::CompileFails) << error.what();
        // A failing text must leave nothing behind, not even the lines before the bad one: "1\n2
        // +\n3" ends with no lines.
        EXPECT_EQ(parser.ExpressionCount(), 0);
        return;
    }
    // The text compiled. If it should not have, the assertion leaves the function here and nothing
    // is evaluated.
    ASSERT_NE(c.outcome, Outcome::CompileFails);
    float value = 0.0f;
    try {
        value = parser.EvaluateAll();
    } catch (const TExprError& error) {
        EXPECT_EQ(c.outcome, Outcome::EvaluateFails) << error.what();
        return;
    }
    ASSERT_NE(c.outcome, Outcome::EvaluateFails) << "gave " << value;
    // NaN is unequal to itself, so it needs a check of its own; the float comparison would reject
    // it.
    if (c.outcome == Outcome::IsNaN) EXPECT_TRUE(std::isnan(value)) << value;
    else EXPECT_FLOAT_EQ(value, c.value);
}

// ---- the language ----

TEST(ExpressionParserTest, ExpressionTextGivesValueOrFailure)
{
    // Operators of equal rank group from the left, "^" included: 2 ^ 3 ^ 2 is 8 ^ 2 = 64, not 2 ^
    // 9. A sign binds tighter than "^" and "!", so -2 ^ 2 is (-2) ^ 2 = 4 and -5! is the factorial
    // of -5, which gives 1. "not" takes in the sum after it: not 0 + 1 is not 1 = 0. Two "not" in
    // a row cancel and leave the number untouched, so "not not - 1" is still -1 and "not not 2" is
    // 2, not 1.
    const Case cases[] = {
        // priorities
        {"2 + 3 * 4", Outcome::Value, 14},
        {"(2 + 3) * 4", Outcome::Value, 20},
        {"2 * 3 + 4", Outcome::Value, 10},
        {"10 - 4 - 3", Outcome::Value, 3},
        {"12 / 4 / 3", Outcome::Value, 1},
        {"2 ^ 3 ^ 2", Outcome::Value, 64},
        {"2 ^ 3 * 2", Outcome::Value, 16},
        {"2 * 3 ^ 2", Outcome::Value, 18},
        {"1 + 2 * 3 - 4", Outcome::Value, 3},
        {"2 * 3!", Outcome::Value, 12},
        {"3! * 2", Outcome::Value, 12},
        {"3 ! !", Outcome::Value, 720},
        {"1 + 2 = 3", Outcome::Value, 1},
        {"1 < 2 and 3 > 2", Outcome::Value, 1},
        {"x := 2 + 3", Outcome::Value, 5},
        {"((((x))))", Outcome::Value, 2},
        {"x * (1 + (2 * (3 - 1)))", Outcome::Value, 10},
        // unary signs
        {"-2 ^ 2", Outcome::Value, 4},
        {"2 ^ -1", Outcome::Value, 0.5f},
        {"- - 3", Outcome::Value, 3},
        {"- + - 3", Outcome::Value, 3},
        {"- - - 3", Outcome::Value, -3},
        {"2 - -3", Outcome::Value, 5},
        {"2 * -3 + 1", Outcome::Value, -5},
        {"-(2 + 3)", Outcome::Value, -5},
        {"+3", Outcome::Value, 3},
        {"max(-1, -2)", Outcome::Value, -1},
        {"-x ^ 2", Outcome::Value, 4},
        {"-5!", Outcome::Value, 1},
        {"--3", Outcome::Value, 2}, // "--" is the decrement operator, not two signs
        // runs of "not"
        {"not 1", Outcome::Value, 0},
        {"not not 1", Outcome::Value, 1},
        {"not not not 0", Outcome::Value, 1},
        {"(not not 2)", Outcome::Value, 2},
        {"not not - 1", Outcome::Value, -1},
        {"1 and not 0", Outcome::Value, 1},
        {"not 0 + 1", Outcome::Value, 0},
        // functions and brackets
        {"max(2, 3)", Outcome::Value, 3},
        {"max (2, 3)", Outcome::Value, 3},
        {"max(1, 2, 3)", Outcome::Value, 2}, // surplus arguments are ignored
        {"2 * max(x, 1) + 1", Outcome::Value, 5},
        {"if(x > 1, 10, 20)", Outcome::Value, 10},
        {"pi", Outcome::Value, std::numbers::pi_v<float>},
        {"PI * 2", Outcome::Value, 2 * std::numbers::pi_v<float>},
        {"max(2)", Outcome::CompileFails},
        {"foo(1)", Outcome::CompileFails},
        {"()", Outcome::CompileFails},
        {"max()", Outcome::CompileFails},
        {"(1", Outcome::CompileFails},
        {"1)", Outcome::CompileFails},
        {")1(", Outcome::CompileFails},
        {"2 3", Outcome::CompileFails},
        {"(1)(2)", Outcome::CompileFails},
        {"(1) 2", Outcome::CompileFails},
        {"x (1)", Outcome::CompileFails},
        {"sin x", Outcome::CompileFails},
        {"random(1)", Outcome::CompileFails},
        {"1, 2", Outcome::CompileFails},
        {"max(1, 2) 3", Outcome::CompileFails},
        {"2 sin(1)", Outcome::CompileFails},
        {"3 ! 2", Outcome::CompileFails},
        {"2 *", Outcome::CompileFails},
        {"* 2", Outcome::CompileFails},
        // numbers
        {"$ff + 1", Outcome::Value, 256},
        {"$FF", Outcome::Value, 255},
        {"$10.5", Outcome::Value, 16.5f},
        {".5 + 1.", Outcome::Value, 1.5f},
        {"1.5e2", Outcome::Value, 150},
        {"2e-1", Outcome::Value, 0.2f},
        {"2e", Outcome::CompileFails},
        {"1e39", Outcome::CompileFails},
        {"1.2.3", Outcome::CompileFails},
        {"$11112222333344445", Outcome::CompileFails},
        // strings
        {"'abc' = 'ABC'", Outcome::Value, 1},
        {"'abc' <> 'abd'", Outcome::Value, 1},
        {"'ab' < 'abc'", Outcome::Value, 1},
        {"'b' > 'abc'", Outcome::Value, 1},
        {"'b' >= 'b'", Outcome::Value, 1},
        {"'b' in 'a,b,c'", Outcome::Value, 1},
        {"'d' in 'a,b,c'", Outcome::Value, 0},
        {"pos('c', 'abc')", Outcome::Value, 3},
        {"pos('x', 'abc')", Outcome::Value, 0},
        {"pos('a', 'cba') * 2", Outcome::Value, 6},
        {"'a' + 'b'", Outcome::CompileFails},
        {"'a' + 1", Outcome::CompileFails},
        {"'a'", Outcome::CompileFails},
        {"pos(x, 'a')", Outcome::CompileFails},
        // generated variables and several lines
        {"k := k + 1", Outcome::IsNaN},
        {"q", Outcome::IsNaN},
        {"q + 1", Outcome::IsNaN},
        {"a := 5\nb := a * 2", Outcome::Value, 10},
        {"a := 5\r\nb := a * 2\r\n", Outcome::Value, 10},
        {"a := 1\rb := a + 1\rb * 3", Outcome::Value, 6},
        {"// a comment\n\n   3 + 4\n// another", Outcome::Value, 7},
        {"  \n\t\n", Outcome::Value, 0},
        {"1\n2\nmax(2)", Outcome::CompileFails},
        {"1\n2 +\n3", Outcome::CompileFails},
        // folding: constant failures fail the compile, varying ones the evaluation
        {"1 / 0", Outcome::CompileFails},
        {"x / 0", Outcome::EvaluateFails},
        {"random < 2", Outcome::Value, 1},
        // hostile texts fail quickly
        {"@#~?", Outcome::CompileFails},
        {"\x01\x02\xff\x03", Outcome::IsNaN}, // one unknown identifier ("\xff"), the rest blanks
        {"\xff\xfe", Outcome::CompileFails},     // two unknown identifiers in a row
        {"'unterminated", Outcome::CompileFails},
        {"x := := 1", Outcome::CompileFails},
        {"++ ++ x", Outcome::CompileFails},
    };
    // Each row gets a new parser, so k, q and a made by one row are unknown to the next. An
    // unknown name becomes a generated variable that holds NaN until it is assigned, hence NaN for
    // "k := k + 1" but 10 for "a := 5\nb := a * 2". The value of several lines is that of the last
    // one, and a text with only blanks gives 0.
    for (const Case& c : cases) RunCase(c);
}

TEST(ExpressionParserTest, OperatorsAndFunctionsGiveTheirResults)
{
    const float pi = std::numbers::pi_v<float>;
    // Whole number operations round first, halves to the even neighbour: 2.5 div 1 is 2, 3.5 div 1
    // is 4, 3.6! is 4! = 24 and intpower(2, 2.5) is 2 ^ 2. Conditions round too and then look at
    // the low byte, so 0.5 and 256 both count as false while 0.6 and 1.5 count as true. "not"
    // flips the lowest bit of that byte: 2 becomes 3, and 256 becomes 0 and then 1. Comparison has
    // no tolerance, so 1 and 1.0000001 differ.
    const Case cases[] = {
        {"7 div 2", Outcome::Value, 3},
        {"-7 div 2", Outcome::Value, -3},
        {"7 mod -2", Outcome::Value, 1},
        {"-7 mod 2", Outcome::Value, -1},
        {"2.5 div 1", Outcome::Value, 2},
        {"3.5 div 1", Outcome::Value, 4},
        {"3.6!", Outcome::Value, 24},
        {"0!", Outcome::Value, 1},
        {"34! > 2.9e38", Outcome::Value, 1},
        {"50%", Outcome::Value, 0.5f},
        {"1 = 1", Outcome::Value, 1},
        {"1 = 1.0000001", Outcome::Value, 0},
        {"1 <> 1.0000001", Outcome::Value, 1},
        {"2 >= 2", Outcome::Value, 1},
        {"2 <= 2", Outcome::Value, 1},
        {"2 < 2", Outcome::Value, 0},
        {"2 > 1", Outcome::Value, 1},
        {"2 in 2", Outcome::Value, 1},
        {"1 + 1 in 2", Outcome::Value, 1}, // "in" binds tighter than "+": 1 + (1 in 2)
        {"not 2", Outcome::Value, 3},
        {"not 256", Outcome::Value, 1},
        {"if(256, 1, 2)", Outcome::Value, 2},
        {"if(0.6, 1, 2)", Outcome::Value, 1},
        {"if(0.5, 1, 2)", Outcome::Value, 2},
        {"if(1.5, 1, 2)", Outcome::Value, 1},
        {"6 and 3", Outcome::Value, 2},
        {"6 or 3", Outcome::Value, 7},
        {"6 xor 3", Outcome::Value, 5},
        {"arctan2(1, 0)", Outcome::Value, pi / 2},
        {"arctan(1)", Outcome::Value, pi / 4},
        {"logN(2, 8)", Outcome::Value, 3},
        {"log10(1000)", Outcome::Value, 3},
        {"ln(exp(2))", Outcome::Value, 2},
        {"intpower(2, -2)", Outcome::Value, 0.25f},
        {"intpower(2, 2.5)", Outcome::Value, 4},
        {"(-8) ^ 3", Outcome::Value, -512},
        {"power(-8, 3)", Outcome::Value, -512},
        {"pow(4, 0.5)", Outcome::Value, 2},
        {"x ^ 0", Outcome::Value, 1},
        {"q ^ 0", Outcome::Value, 1}, // b = 0 is tested first: any base, NaN too
        {"q ^ z", Outcome::Value, 1},
        {"power(q, 0)", Outcome::Value, 1},
        {"power(q, z)", Outcome::Value, 1},
        {"1e-400", Outcome::Value, 0}, // too small for a double: 0, not an invalid number
        {"x - 1e-400", Outcome::Value, 2},
        {"z ^ 0.5", Outcome::Value, 0},
        {"max(1, 1)", Outcome::Value, 1},
        {"min(3, 2)", Outcome::Value, 2},
        {"sqr(3)", Outcome::Value, 9},
        {"sqrt(16)", Outcome::Value, 4},
        {"abs(-2.5)", Outcome::Value, 2.5f},
        {"round(2.5)", Outcome::Value, 2},
        {"round(3.5)", Outcome::Value, 4},
        {"round(-2.5)", Outcome::Value, -2},
        {"trunc(-2.7)", Outcome::Value, -2},
        {"round(1e18)", Outcome::Value, 1e18f},
        {"sin(pi / 2)", Outcome::Value, 1},
        {"cos(0)", Outcome::Value, 1},
        {"tan(pi / 4)", Outcome::Value, 1},
        {"sin(1e19)", Outcome::Value, 0},
        {"cos(-1e19)", Outcome::Value, 0},
        {"arcsin(1)", Outcome::Value, pi / 2},
        {"arccos(1)", Outcome::Value, 0},
        {"sinh(0) + cosh(0) + tanh(0)", Outcome::Value, 1},
        {"arcsinh(0) + arccosh(1) + arctanh(0)", Outcome::Value, 0},
        {"degtorad(180)", Outcome::Value, pi},
        {"radtodeg(pi)", Outcome::Value, 180},
        {"x++", Outcome::Value, 3},
        {"x--", Outcome::Value, 1},
        {"inf + 1 > 0", Outcome::Value, 1}, // infinity from an infinite operand is no fault
        {"low div 1", Outcome::Value, -9223372036854775808.0f},
        {"low mod -1", Outcome::Value, 0},
        {"-9223372036854775808 div 1", Outcome::Value, -9223372036854775808.0f},
        {"random_int(1)", Outcome::Value, 0},
        {"q * 2", Outcome::IsNaN}, // arithmetic on NaN without comparing or rounding
        {"sqrt(q) + abs(q)", Outcome::IsNaN},
    };
    // The large arguments mark edges: 34! is about 2.95e38 and still fits a float, and sin and cos
    // of 1e19 give 0 instead of failing.
    for (const Case& c : cases) RunCase(c);
}

TEST(ExpressionParserTest, FloatingPointFaultsFailTheEvaluation)
{
    // The cells keep these texts from being folded, so the fault has to come from the evaluation.
    // Some faults appear only after rounding or at the edge of a type: h = 0.5 rounds to 0 and
    // makes "x div h" a division by zero, "low div -1" would be 2^63, one more than a signed
    // 64-bit number holds, and (x * 20)! is 40!, far above the largest float of about 3.4e38. NaN
    // passes through plain arithmetic, but comparing or rounding it fails.
    const Case cases[] = {
        {"x / z", Outcome::EvaluateFails},
        {"z / z", Outcome::EvaluateFails},
        {"x div z", Outcome::EvaluateFails},
        {"x mod z", Outcome::EvaluateFails},
        {"x div h", Outcome::EvaluateFails}, // round(0.5) = 0
        {"low div -1", Outcome::EvaluateFails},
        {"ln(z)", Outcome::EvaluateFails},
        {"ln(-x)", Outcome::EvaluateFails},
        {"log10(z)", Outcome::EvaluateFails},
        {"logN(x, z)", Outcome::EvaluateFails},
        {"logN(x, -x)", Outcome::EvaluateFails},
        {"logN(x - 1, x)", Outcome::EvaluateFails}, // base 1
        {"sqrt(-x)", Outcome::EvaluateFails},
        {"arcsin(x)", Outcome::EvaluateFails},
        {"arccos(-x)", Outcome::EvaluateFails},
        {"arccosh(h)", Outcome::EvaluateFails},
        {"arctanh(x - 1)", Outcome::EvaluateFails},
        {"arctanh(x)", Outcome::EvaluateFails},
        {"power(n, h)", Outcome::EvaluateFails},
        {"n ^ h", Outcome::EvaluateFails},
        {"z ^ -1", Outcome::EvaluateFails},
        {"z ^ -h", Outcome::EvaluateFails},
        {"intpower(z, -2)", Outcome::EvaluateFails},
        {"exp(x * 50)", Outcome::EvaluateFails},
        {"sinh(x * 50)", Outcome::EvaluateFails},
        {"big * 10", Outcome::EvaluateFails},
        {"big + big", Outcome::EvaluateFails},
        {"x ^ 200", Outcome::EvaluateFails},
        {"intpower(x, 1e18)", Outcome::EvaluateFails},
        {"(x * 20)!", Outcome::EvaluateFails},
        {"(big * 1e-20)!", Outcome::EvaluateFails}, // 3e18! must not loop
        {"round(big)", Outcome::EvaluateFails},
        {"trunc(big)", Outcome::EvaluateFails},
        {"big or 1", Outcome::EvaluateFails},
        {"not big", Outcome::EvaluateFails},
        {"if(big, 1, 2)", Outcome::EvaluateFails},
        {"random_int(big)", Outcome::EvaluateFails},
        {"inf - inf", Outcome::EvaluateFails},
        {"inf * z", Outcome::EvaluateFails},
        {"inf = inf", Outcome::EvaluateFails},
        {"tan(inf)", Outcome::EvaluateFails},
        {"q > 1", Outcome::EvaluateFails}, // a never assigned generated variable is NaN
        {"q = q", Outcome::EvaluateFails},
        {"max(q, 1)", Outcome::EvaluateFails},
        {"round(q)", Outcome::EvaluateFails},
        {"if(q, 1, 2)", Outcome::EvaluateFails},
        {"q ^ 2.5", Outcome::EvaluateFails},
        // the same faults between constants fail the compile (folding evaluates them)
        {"3 / 0", Outcome::CompileFails},
        {"0 / 0", Outcome::CompileFails},
        {"7 mod 0", Outcome::CompileFails},
        {"exp(100)", Outcome::CompileFails},
        {"35!", Outcome::CompileFails},
        {"1e30 * 1e30", Outcome::CompileFails},
        {"(-8) ^ 0.5", Outcome::CompileFails},
        {"-9223372036854775808 div -1", Outcome::CompileFails},
        {"9223372036854775808 div 1", Outcome::CompileFails},
        {"arcsin(2)", Outcome::CompileFails},
        {"2 ^ 1e30", Outcome::CompileFails},
        {"1e400", Outcome::CompileFails}, // too large for a double
    };
    // The last rows repeat such faults with constants only, where folding meets them while
    // compiling: 35! is about 1e40, and 9223372036854775808 is one above the signed 64-bit range.
    for (const Case& c : cases) RunCase(c);
}

TEST(ExpressionParserTest, CompileFailuresSayWhy)
{
    // The whole message is compared, so its wording and spacing count. Unequal brackets and a bad
    // string operand come without the common prefix, and "PI++" is reported as "pi", the name as
    // the parser knows it and not as typed.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"(1", "Unequal brackets"},
        {"2 3", "Error in math expression: 2 two space limited variables/constants"},
        {"foo(1)", "Error in math expression: foo is an unknown function"},
        {"()", "Error in math expression: Empty brackets ()"},
        {"(1)(2)", "Error in math expression: Missing operand between )("},
        {"(1) 2", "Error in math expression: Missing operand between ) and constant/variable"},
        {"pi (2)", "Error in math expression: Missing operand between constant/variable and ("},
        {"max(2)", "Error in math expression: Syntax error: function or operand has too few arguments"},
        {"1, 2", "Error in math expression: Syntax error in expression 1, 2"},
        {"'a' + 'b'", "+ is not a valid string operand"},
        {"1 / 0", "Error in math expression: /: floating point division by zero"},
        {"pi := 3", "Error in math expression: pi is a constant and cannot be changed by :="},
        {"PI++", "Error in math expression: pi is a constant and cannot be changed by ++"},
        {"x := --pi", "Error in math expression: pi is a constant and cannot be changed by --"},
    };
    for (const auto& c : cases) {
        TExpressionParser parser;
        try {
            parser.AddExpressions(c.text);
            // Reached only when nothing was raised. It records the failure and lets the loop go on
            // to the next text.
            ADD_FAILURE() << c.text << " compiled";
        } catch (const TExprError& error) {
            EXPECT_STREQ(error.what(), c.message) << c.text;
        }
    }
    // A refused line leaves pi as it was for the lines after it.
    {
        // Had the refused assignment reached the constant, the second text would give 3 * 2 = 6
        // instead of 2 * pi.
        TExpressionParser parser;
        EXPECT_THROW(parser.AddExpressions("pi := 3"), TExprError);
        ASSERT_TRUE(parser.AddExpressions("pi * 2"));
        EXPECT_FLOAT_EQ(parser.EvaluateAll(), 2.0f * std::numbers::pi_v<float>);
    }
    TExpressionParser parser;
    float cell = 0.0f;
    try {
        // "max" takes two arguments and a variable none, so the one cannot stand in for the other.
        parser.AddVariable("max", &cell);
        ADD_FAILURE() << "a variable replaced max";
    } catch (const TExprError& error) {
        EXPECT_STREQ(error.what(), "Error in math expression: Cannot replace variable/function "
                                   "NFuntionArg doesn't match");
    }
}

// ---- hostile input ----

TEST(ExpressionParserTest, NestingBeyondTheLimitFails)
{
    // nested(2) is "((1))": the value stays 1 at each depth, and only the brackets grow.
    const auto nested = [](int depth) {
        return std::string(static_cast<std::size_t>(depth), '(') + "1" +
               std::string(static_cast<std::size_t>(depth), ')');
    };
    // chained(2) is "1 + (1 + (1))" = 3, so the value is depth + 1. Each level leaves an addition
    // open, which nested() does not.
    const auto chained = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "1 + (";
        text += "1";
        text += std::string(static_cast<std::size_t>(depth), ')');
        return text;
    };
    // The deepest text allowed and the one just above it pin the limit exactly. The string behind
    // c_str() is a temporary, but it lives until the call has returned.
    RunCase({nested(kMaxNestingDepth).c_str(), Outcome::Value, 1});
    RunCase({nested(kMaxNestingDepth + 1).c_str(), Outcome::CompileFails});
    RunCase({nested(1000).c_str(), Outcome::CompileFails});
    RunCase({chained(kMaxNestingDepth).c_str(), Outcome::Value, kMaxNestingDepth + 1});
    RunCase({chained(2000).c_str(), Outcome::CompileFails});
    // There is no bracket in this text, so a limit that counts only brackets would not stop it.
    RunCase({(std::string(100000, '-') + "1").c_str(), Outcome::CompileFails});
}

TEST(ExpressionParserTest, LongTextsFail)
{
    // Grows by two characters for as long as the result still fits into a line, so one more "+1"
    // must cross the limit.
    std::string sum = "1";
    while (sum.size() + 2 <= kMaxLineLength) sum += "+1";
    // The text alternates between ones and plus signs: "1+1+1" has 5 characters and (5 + 1) / 2 =
    // 3 ones, which is also its sum.
    RunCase({sum.c_str(), Outcome::Value, static_cast<float>((sum.size() + 1) / 2)});
    RunCase({(sum + "+1").c_str(), Outcome::CompileFails});

    // Each line is far below the line limit, so what fails here is the length of the whole text.
    std::string lines;
    while (lines.size() <= kMaxTextLength) lines += "a := 1\n";
    RunCase({lines.c_str(), Outcome::CompileFails});
    // A single name of about a million characters, with no operator or line break to split it.
    RunCase({std::string(1 << 20, 'x').c_str(), Outcome::CompileFails});
}

// Random texts, over all bytes and over the characters of the language, compile or fail and
// evaluate or fail, and never do anything else.
TEST(ExpressionParserTest, GarbageFailsCleanly)
{
    // The fixed seed gives the same random numbers on each run, so a failing round can be
    // repeated.
    std::mt19937 generator(1234);
    const std::string alphabet = "0123456789+-*/^()!%,.:=<>$'_ abcdefimnotxzpq";
    std::uniform_int_distribution<int> length(0, 40);
    // Starts at 1, so the byte rounds contain no zero character.
    std::uniform_int_distribution<int> byte(1, 255);
    std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
    int compiled = 0;
    // One parser serves all rounds, so variables generated by earlier texts and cells they changed
    // stay in play for later ones.
    TExpressionParser parser;
    Cells cells;
    cells.Bind(parser);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int size = length(generator);
        // One round in four draws from the byte range. The others use characters of the language,
        // which have a better chance of compiling.
        for (int i = 0; i < size; ++i)
            text += round % 4 == 0 ? static_cast<char>(byte(generator))
                                   : alphabet[letter(generator)];
        // Compiled lines add up from call to call, so without this a later round would evaluate
        // the lines of earlier ones as well.
        parser.ClearExpressions();
        try {
            parser.AddExpressions(text);
            // Counted before the evaluation, so a text that compiles and then fails to evaluate
            // still counts.
            ++compiled;
            parser.EvaluateAll();
        } catch (const TExprError&) {
        }
    }
    // Without this the test would also pass if the parser refused each text it was given.
    EXPECT_GT(compiled, 100); // the search did reach evaluation
}

// ---- the evaluator object ----

TEST(ExpressionParserTest, VariablesAreReadAndWrittenThroughTheirCells)
{
    TExpressionParser parser;
    float in = 3.0f;
    float out = 0.0f;
    parser.AddVariable("Src", &in); // names are matched without regard to case
    parser.AddVariable("DST", &out);
    // With Src = 3 the first line stores 3 * 2 + 1 = 7, then the second raises Src to 4. The lines
    // run in order, and the result is that of the last one.
    ASSERT_TRUE(parser.AddExpressions("dst := SRC * 2 + 1\nsrc++"));
    EXPECT_FLOAT_EQ(parser.EvaluateAll(), 4.0f);
    EXPECT_FLOAT_EQ(out, 7.0f);
    EXPECT_FLOAT_EQ(in, 4.0f);
    in = 10.0f;
    // The same compiled lines read the cell anew: 10 * 2 + 1 = 21, then 11.
    parser.EvaluateAll();
    EXPECT_FLOAT_EQ(out, 21.0f);
    EXPECT_FLOAT_EQ(in, 11.0f);
}

TEST(ExpressionParserTest, GeneratedVariablesKeepTheirValues)
{
    TExpressionParser parser;
    ASSERT_TRUE(parser.AddExpressions("g := 5"));
    parser.EvaluateAll();
    // Clearing removes the lines but not the variables, so g is still 5 for the next one, and the
    // line numbers start at 0 again.
    parser.ClearExpressions();
    EXPECT_EQ(parser.ExpressionCount(), 0);
    EXPECT_EQ(parser.AddExpression("g * 2"), 0);
    EXPECT_FLOAT_EQ(parser.EvaluateAll(), 10.0f);

    // A counter that keeps counting from one evaluation to the next.
    ASSERT_TRUE(parser.AddExpressions("c := 0"));
    // c has to be set by an evaluation. Compiling "c := 0" alone would leave it NaN, and adding 1
    // to NaN stays NaN.
    parser.EvaluateAll();
    parser.ClearExpressions();
    ASSERT_TRUE(parser.AddExpressions("c := c + 1"));
    for (int i = 0; i < 3; ++i) parser.EvaluateAll();
    // Evaluating a single line has its side effects too: three runs brought c to 3, and this one
    // makes it 4.
    EXPECT_FLOAT_EQ(parser.Evaluate(0), 4.0f);
}

TEST(ExpressionParserTest, FailedLineLeavesNoGeneratedVariable)
{
    TExpressionParser parser;
    // The first line compiles and makes "kept"; the second fails after "fresh" was read. Both
    // lines are dropped, but only the failing line takes back the variable it made.
    EXPECT_THROW(parser.AddExpressions("kept + 1\nfresh 3"), TExprError);
    EXPECT_EQ(parser.FindWord("fresh"), nullptr);
    EXPECT_NE(parser.FindWord("kept"), nullptr); // made by a line that did compile
    EXPECT_THROW(parser.AddExpression("other 3"), TExprError);
    EXPECT_EQ(parser.FindWord("other"), nullptr);
}

TEST(ExpressionParserTest, AddExpressionAnswersIndexAndText)
{
    TExpressionParser parser;
    // A blank line answers -1, adds nothing and takes no number, so the next line still gets 0.
    EXPECT_EQ(parser.AddExpression("   "), -1);
    EXPECT_EQ(parser.GetExpressionText(), "");
    EXPECT_EQ(parser.AddExpression("1 + 1"), 0);
    EXPECT_EQ(parser.AddExpression(" 2 * 3 "), 1);
    // The text answered is that of the line added last, without the blanks around it.
    EXPECT_EQ(parser.GetExpressionText(), "2 * 3");
    EXPECT_FLOAT_EQ(parser.Evaluate(0), 2.0f);
    EXPECT_FLOAT_EQ(parser.Evaluate(1), 6.0f);
    // -1 is what a blank line answered, and it can be passed on here: it gives NaN. Index 2 is
    // past the two lines and raises.
    EXPECT_TRUE(std::isnan(parser.Evaluate(-1)));
    EXPECT_THROW(parser.Evaluate(2), TExprError);
    // False means that no line was compiled, which is not an error for comments and blanks.
    EXPECT_FALSE(parser.AddExpressions("// nothing\n\n"));
    parser.ClearExpressions();
    EXPECT_EQ(parser.GetExpressionText(), "");
    EXPECT_FLOAT_EQ(parser.EvaluateAll(), 0.0f);
}

TEST(ExpressionParserTest, FailingTextDropsEveryLine)
{
    TExpressionParser parser;
    // This line was added by an earlier call that succeeded. The failure below drops it as well,
    // so the count is 0 and not 1.
    ASSERT_EQ(parser.AddExpression("1"), 0);
    EXPECT_THROW(parser.AddExpressions("2\n3\n4 +"), TExprError);
    EXPECT_EQ(parser.ExpressionCount(), 0);
}

TEST(ExpressionParserTest, EvaluationStopsAtTheFailingOperation)
{
    TExpressionParser parser;
    float a = 0.0f;
    float b = 0.0f;
    float divisor = 0.0f;
    parser.AddVariable("a", &a);
    parser.AddVariable("b", &b);
    parser.AddVariable("d", &divisor);
    // The division depends on d, so folding leaves it alone and the text compiles although d is 0
    // at the moment.
    ASSERT_TRUE(parser.AddExpressions("a := 1\nb := 1 / d\na := 2"));
    EXPECT_THROW(parser.EvaluateAll(), TExprError);
    // The first line has run and is not undone. The second stopped before storing, so b keeps its
    // 0, and the third, which would have made a 2, was not reached.
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 0.0f);
    divisor = 4.0f;
    // The fault leaves the compiled lines usable: with d = 4 the same lines give b = 0.25, and the
    // result is the last line's 2.
    EXPECT_FLOAT_EQ(parser.EvaluateAll(), 2.0f);
    EXPECT_FLOAT_EQ(b, 0.25f);
}

TEST(ExpressionParserTest, WithoutFoldingConstantFaultsFailTheEvaluation)
{
    TExpressionParser parser;
    // With folding on, "1 / 0" fails in AddExpressions; with it off, the same fault waits until
    // the evaluation.
    parser.SetOptimize(false);
    ASSERT_TRUE(parser.AddExpressions("1 / 0"));
    EXPECT_THROW(parser.EvaluateAll(), TExprError);
    parser.ClearExpressions();
    // String functions and comparisons must work without folding too: pos gives 2 and the equality
    // 1, together 3.
    ASSERT_TRUE(parser.AddExpressions("pos('b', 'abc') + ('x' = 'x')"));
    EXPECT_FLOAT_EQ(parser.EvaluateAll(), 3.0f);
}

TEST(ExpressionParserTest, ReplacingAWordRepointsCompiledLines)
{
    TExpressionParser parser;
    ASSERT_TRUE(parser.AddExpressions("w * 2"));
    // Nothing has assigned w yet, so the generated variable is NaN.
    EXPECT_TRUE(std::isnan(parser.EvaluateAll()));
    float cell = 4.0f;
    // The line is not compiled again. Its reference to w must move from the generated variable to
    // the cell, giving 4 * 2 = 8, and the "W" below replaces the same word once more.
    parser.AddVariable("w", &cell);
    EXPECT_FLOAT_EQ(parser.EvaluateAll(), 8.0f);
    float other = 5.0f;
    parser.AddVariable("W", &other);
    EXPECT_FLOAT_EQ(parser.EvaluateAll(), 10.0f);

    // A variable cannot take the place of a function of another argument count, nor an
    // operand in use the place of a function of none.
    float spare = 1.0f;
    EXPECT_THROW(parser.AddVariable("max", &spare), TExprError);
    EXPECT_NE(dynamic_cast<const TFunction*>(parser.FindWord("max")), nullptr);
    // The compiled line uses w as an operand, so a function cannot replace it although it takes no
    // arguments either.
    EXPECT_THROW(parser.AddWord(std::make_unique<TVaryingFunction>("w", "", nullptr, 0, 0, false)),
                 TExprError);
    EXPECT_FLOAT_EQ(parser.EvaluateAll(), 10.0f);

    // A variable without storage is known, but a line that names it does not compile, and a
    // variable in use cannot lose its storage.
    parser.AddVariable("v", nullptr);
    EXPECT_NE(parser.FindWord("v"), nullptr);
    // Reading, assigning and standing alone are each tried, since all three need the storage.
    for (const char* line : {"v + 1", "v := 3", "v"}) {
        try {
            parser.AddExpression(line);
            ADD_FAILURE() << line << " compiled";
        } catch (const TExprError& error) {
            EXPECT_NE(std::string(error.what()).find("variable v has no storage"), std::string::npos) << error.what();
        }
    }
    // The line "w * 2" still reads through this variable, so taking its cell away has to be
    // refused.
    EXPECT_THROW(parser.AddVariable("w", nullptr), TExprError);
    // A failing AddExpression removes only its own line, unlike AddExpressions, so "w * 2" is
    // still there.
    EXPECT_EQ(parser.ExpressionCount(), 1);
    EXPECT_FLOAT_EQ(parser.EvaluateAll(), 10.0f);
}

TEST(ExpressionParserTest, FunctionsTakeAtMostSixArguments)
{
    // Only the constructor is tested. The null function is not called, and the fourth argument is
    // the number of arguments being checked.
    EXPECT_NO_THROW(TFunction("six", "", nullptr, 6, 0, false));
    EXPECT_THROW(TFunction("seven", "", nullptr, 7, 0, false), TExprError);
}

TEST(ExpressionParserTest, SeparatorsGiveWayToEachOther)
{
    TExpressionParser parser;
    parser.SetDecimalSeparator('.');
    parser.SetArgSeparator(',');
    // The comma was the argument separator. The decimal separator takes it over and the argument
    // separator moves to ";", so that the two never coincide.
    parser.SetDecimalSeparator(',');
    EXPECT_EQ(parser.GetArgSeparator(), ';');
    // Reads as max of 1.5 and 1. If the comma still separated arguments, it would be 1, 5 and 1.
    ASSERT_TRUE(parser.AddExpressions("max(1,5; 1)"));
    EXPECT_FLOAT_EQ(parser.EvaluateAll(), 1.5f);
    parser.ClearExpressions();

    // The same the other way round: the comma goes back to the arguments, and the decimal
    // separator falls back to ".".
    parser.SetArgSeparator(',');
    EXPECT_EQ(parser.GetDecimalSeparator(), '.');
    ASSERT_TRUE(parser.AddExpressions("max(1.5, 2)"));
    EXPECT_FLOAT_EQ(parser.EvaluateAll(), 2.0f);
    parser.ClearExpressions();

    parser.SetArgSeparator(';');
    // The list inside a string is still split at commas, whatever separates the arguments: 2 from
    // max plus 1 from "in" makes 3.
    ASSERT_TRUE(parser.AddExpressions("max(1.5; 2) + ('b' in 'a,b')"));
    EXPECT_FLOAT_EQ(parser.EvaluateAll(), 3.0f);
    // The comma now has neither role, so a text written for the old setting is refused.
    EXPECT_THROW(parser.AddExpressions("max(1.5, 2)"), TExprError);
}

TEST(ExpressionParserTest, MaxAndMinGiveTheFirstOfEqualArguments)
{
    TExpressionParser parser;
    // -0 and 0 compare as equal, so the sign bit is the only way to see which of the two came
    // back. In both calls -0 stands first and must be the one returned.
    ASSERT_TRUE(parser.AddExpressions("max(-0, 0)"));
    EXPECT_TRUE(std::signbit(parser.EvaluateAll()));
    parser.ClearExpressions();
    ASSERT_TRUE(parser.AddExpressions("min(-0, 0)"));
    EXPECT_TRUE(std::signbit(parser.EvaluateAll()));
}

TEST(ExpressionParserTest, RandomFunctionsDrawFromTheProgramGenerator)
{
    TExpressionParser parser;
    // low starts at the top of the expected range and high at the bottom, so that the draws pull
    // them apart.
    float low = 1.0f, high = 0.0f, sum = 0.0f, squares = 0.0f;
    float whole = 0.0f, uniform = 0.0f, normal = 0.0f;
    parser.AddVariable("w", &whole);
    parser.AddVariable("u", &uniform);
    parser.AddVariable("g", &normal);
    ASSERT_TRUE(parser.AddExpressions("w := random_int(5)\nu := random\ng := randg(10, 2)"));
    // Seeding the generator that the functions draw from makes the statistics below the same on
    // each run.
    Randomize(99);
    constexpr int kDraws = 4000;
    bool wholeOnly = true;
    for (int i = 0; i < kDraws; ++i) {
        parser.EvaluateAll();
        // Once false it stays false, so a single draw outside 0 to 4 or with a fraction is caught
        // at the end.
        wholeOnly = wholeOnly && whole == std::trunc(whole) && whole >= 0 && whole <= 4;
        low = std::min(low, uniform);
        high = std::max(high, uniform);
        sum += normal;
        squares += normal * normal;
    }
    EXPECT_TRUE(wholeOnly);
    EXPECT_GE(low, 0.0f);
    // Strictly less: 0 may be drawn, 1 may not.
    EXPECT_LT(high, 1.0f);
    const float mean = sum / kDraws;
    // The variance is the mean of the squares minus the square of the mean, here about 104 - 100 =
    // 4, which gives a deviation of 2.
    const float deviation = std::sqrt(squares / kDraws - mean * mean);
    // With 4000 draws of deviation 2 the mean itself varies by about 2 / 63 = 0.03, so 0.2 leaves
    // ample room for chance but not for a wrong parameter.
    EXPECT_NEAR(mean, 10.0f, 0.2f);
    EXPECT_NEAR(deviation, 2.0f, 0.2f);
}

} // namespace
} // namespace glint::expr
