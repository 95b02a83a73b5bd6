/*
 * Drives the calculation functions, created by type name from columns of float cells, and checks
 * the numbers they leave in their result cells. Two parameterised tests carry most of the load:
 * one compares results, the other checks that a fault keeps the result cell, makes the function
 * idle and logs a single line. Column 0 holds the result cells, preset to a marker, and the
 * columns after it hold the inputs, so a result that still equals the marker was not written.
 * Separate tests cover double precision between steps, random ranges and pixel sampling through a
 * surface bound to a cell.
 */
#include "widgets/functions/basic_functions.h"

#include <cmath>
#include <limits>
#include <ostream>

#include <gtest/gtest.h>

#include "engine/foundation/random.h"
#include "engine/surface/surface.h"
#include "function_test_support.h"
#include "support/log_capture.h"
#include "widgets/functions/surface_cells.h"

namespace glint {
namespace {

using test::Columns;
using test::MakeFunction;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Result cells start with this, so that an untouched result shows.
constexpr float kU = 777.0f;

// The number of cells in column 0 sets how many results the function has, so results must have the
// same length as that column.
struct Case {
    const char* what;
    const char* type;
    Columns cells; // column 0 holds the results' starting values
    std::vector<float> results;
};

// GoogleTest prints a failing parameter through this operator, which gives the type and
// description in place of raw bytes.
std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.type << ": " << c.what; }

class FunctionKindTest : public ::testing::TestWithParam<Case> {};

TEST_P(FunctionKindTest, CellsGiveResults)
{
    const Case& c = GetParam();
    Ref<IFunction> function = MakeFunction(c.type, c.cells);
    ASSERT_TRUE(function);
    function->Calculate();
    // Fatal on purpose: the loop below reads by index up to the expected count.
    ASSERT_EQ(function->GetResultCount(), static_cast<int>(c.results.size()));
    for (std::size_t i = 0; i < c.results.size(); ++i) {
        const float got = function->GetResult(static_cast<int>(i));
        // NaN compares unequal to itself, so an expected NaN needs its own check. The other values
        // are compared with GoogleTest's tolerance of 4 units in the last place.
        if (std::isnan(c.results[i])) EXPECT_TRUE(std::isnan(got)) << "result " << i << " is " << got;
        else EXPECT_FLOAT_EQ(got, c.results[i]) << "result " << i;
    }
}

// Here result i is computed from column i + 1. An empty column gives 0, except for the product,
// which gives 1. For the quadratic the rows are x, a, b, c: 3, 2, 4, 5 gives 18 + 12 + 5 = 35, and
// missing coefficients count as 0. Tests are named by index because the descriptions contain
// spaces, which GoogleTest does not accept in names.
INSTANTIATE_TEST_SUITE_P(
    Sums, FunctionKindTest,
    ::testing::Values(
        Case{"one result per argument column", "function_sum", {{kU, kU, kU}, {1, 2, 3}, {}, {-1.5f}}, {6, 0, -1.5f}},
        Case{"NaN carries through", "function_sum", {{kU}, {kNaN, 1}}, {kNaN}},
        Case{"infinity carries through", "function_sum", {{kU}, {kInf, 1}}, {kInf}},
        Case{"product", "function_multiply", {{kU, kU, kU}, {2, 3, 4}, {}, {5}}, {24, 1, 5}},
        Case{"difference", "function_substr", {{kU, kU, kU}, {10, 3, 2}, {}, {4}}, {5, 0, 4}},
        Case{"zero divisors are skipped", "function_division", {{kU, kU, kU}, {8, 0, 2}, {}, {3}}, {4, 0, 3}},
        Case{"a lone dividend", "function_division", {{kU}, {8}}, {8}},
        Case{"quadratic", "function_polinom2", {{kU}, {3, 2, 4, 5}}, {2 * 9 + 4 * 3 + 5}},
        Case{"quadratic of missing rows", "function_polinom2", {{kU}, {3, 2}}, {18}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Sine rows are amplitude, position, period, phase in units of pi, then offsets: 2 * sin(2 * pi *
// 250 / 1000) = 2, and a phase of 1 flips it to -2. The switch compares row 0 with row 1 and picks
// row 2 for less, row 3 for equal, row 4 for greater. The segment goes from 10 towards 20 by 25
// out of 100, which gives 12.5.
INSTANTIATE_TEST_SUITE_P(
    Shapes, FunctionKindTest,
    ::testing::Values(
        Case{"a quarter period", "function_sin", {{kU}, {2, 250, 1000}}, {2}},
        Case{"phase of pi", "function_sin", {{kU}, {2, 250, 1000, 1}}, {-2}},
        Case{"offsets added", "function_sin", {{kU}, {2, 0, 1000, 0, 5, 1}}, {6}},
        Case{"a zero period leaves the result", "function_sin", {{kU}, {2, 250, 0}}, {kU}},
        Case{"two rows leave the result", "function_sin", {{kU}, {2, 250}}, {kU}},
        Case{"equal", "function_switch", {{kU}, {5, 5, 10, 20, 30}}, {20}},
        Case{"greater", "function_switch", {{kU}, {6, 5, 10, 20, 30}}, {30}},
        Case{"less", "function_switch", {{kU}, {4, 5, 10, 20, 30}}, {10}},
        Case{"four rows leave the result", "function_switch", {{kU}, {4, 5, 10, 20}}, {kU}},
        Case{"NaN matches no branch", "function_switch", {{kU}, {kNaN, 5, 10, 20, 30}}, {kU}},
        Case{"a point inside", "function_linear_segment", {{kU}, {10, 20, 25, 100}}, {12.5f}},
        Case{"zero length gives the end", "function_linear_segment", {{kU}, {10, 20, 25, 0}}, {20}},
        Case{"three rows leave the result", "function_linear_segment", {{kU}, {10, 20, 25}}, {kU}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Columns come in pairs, values then operation codes, one pair per result. Codes run strictly left
// to right: 10, 3, 2 with codes 2, 1 is 10 * 3 - 2 = 28. The codes are 0 add, 1 subtract, 2
// multiply, 3 divide, 4 maximum, 5 minimum, 6 whole remainder, 7 whole quotient. The last two
// round towards zero, so -7 and 3 give -1 and -2.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, FunctionKindTest,
    ::testing::Values(
        Case{"operation j-1 applies value j", "function_arithmetic", {{kU}, {10, 3, 2}, {2, 1}}, {28}},
        Case{"every operation", "function_arithmetic",
             {{kU, kU, kU, kU}, {1, 2}, {0}, {7, 2}, {3}, {-7, 3}, {6}, {-7, 3}, {7}},
             {3, 3.5f, -1, -2}},
        Case{"max and min", "function_arithmetic", {{kU, kU}, {1, 5, 3}, {4, 5}, {2, -1}, {5}}, {3, -1}},
        Case{"an unknown operation leaves the value", "function_arithmetic", {{kU}, {4, 9}, {8.5f}}, {4}},
        Case{"operations are truncated", "function_arithmetic", {{kU}, {4, 9}, {1.9f}}, {-5}},
        Case{"values without operations stay", "function_arithmetic", {{kU}, {4, 9, 1}}, {4}},
        Case{"an empty value column", "function_arithmetic", {{kU}, {}, {5}}, {0}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The interval function takes one input row per result, each with its own pair of threshold and
// value columns. Inputs 5 and 10 both give the value paired with threshold 10, and 25 gives the
// last value. The piecewise function shares a single input between its pairs: 15 lies halfway from
// (10, 100) to (20, 0), giving 50, and halfway from (0, 3) to (30, 6), giving 4.5.
INSTANTIATE_TEST_SUITE_P(
    Tables, FunctionKindTest,
    ::testing::Values(
        Case{"inside", "function_interval", {{kU}, {5}, {0, 10, 20}, {1, 2, 3}}, {2}},
        Case{"the last threshold only counts", "function_interval", {{kU}, {25}, {0, 10, 20}, {1, 2, 3}}, {3}},
        Case{"on a threshold", "function_interval", {{kU}, {10}, {0, 10, 20}, {1, 2, 3}}, {2}},
        Case{"an input without its columns gives 0", "function_interval", {{kU, kU}, {5, 5}, {0, 10}, {1, 2}}, {2, 0}},
        Case{"halfway", "function_piecewise", {{kU}, {5}, {0, 10}, {0, 100}}, {50}},
        Case{"at the last point", "function_piecewise", {{kU}, {10}, {0, 10}, {0, 100}}, {100}},
        Case{"below the first point: the last value", "function_piecewise", {{kU}, {-1}, {0, 10}, {0, 100}}, {100}},
        Case{"second segment and a second pair", "function_piecewise",
             {{kU, kU}, {15}, {0, 10, 20}, {0, 100, 0}, {0, 30}, {3, 6}},
             {50, 4.5f}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Faults: the calculation stops, the result stays, the function goes idle and says so once.
struct FaultCase {
    const char* type;
    Columns cells;
    // A fragment that the logged line must contain, not the whole message.
    const char* why;
};

class FunctionFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FunctionFaultTest, FaultLeavesTheResultAndMakesTheFunctionIdle)
{
    const FaultCase& c = GetParam();
    // Must exist before the function is created and run, since the test counts the lines logged
    // from here on.
    test::TLogCapture log;
    Ref<IFunction> function = MakeFunction(c.type, c.cells);
    ASSERT_TRUE(function);
    function->SetName("mover");
    function->Calculate();
    EXPECT_EQ(function->GetResult(0), kU);
    auto* own = dynamic_cast<TFunction*>(function.Get());
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->IsIdle());
    // Fatal, because the messages below read the first captured line.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("\"mover\"")) << log.Lines()[0];
    EXPECT_TRUE(log.Contains(c.why)) << log.Lines()[0];

    function->Calculate(); // idle: nothing, and no second line
    EXPECT_EQ(log.Lines().size(), 1u);
    function->SetOwner(nullptr); // set up again: it calculates (and fails) again
    EXPECT_FALSE(own->IsIdle());
}

// Overflow here means that finite inputs give a result too big for its type: 3e38 + 3e38 fits a
// double but not a float, whose limit is about 3.4e38. Likewise NaN is a fault when it arises from
// inputs that are not NaN, such as infinity minus infinity; a NaN input to the sum passes through
// instead. Whole operations truncate first, so a divisor of 0.5 becomes 0. Dividing -2^63 by -1
// would need 2^63, one more than a signed 64-bit integer holds, and the remainder fails for the
// same reason.
INSTANTIATE_TEST_SUITE_P(
    Faults, FunctionFaultTest,
    ::testing::Values(FaultCase{"function_sum", {{kU}, {3e38f, 3e38f}}, "overflow"},
                      FaultCase{"function_multiply", {{kU}, {1e30f, 1e30f}}, "overflow"},
                      FaultCase{"function_sum", {{kU}, {kInf, -kInf}}, "NaN"},
                      FaultCase{"function_sin", {{kU}, {1, kInf, 1000}}, "NaN"},
                      FaultCase{"function_sin", {{kU}, {3e38f, 0, 1000, 0.5f, 3e38f}}, "overflow"},
                      FaultCase{"function_linear_segment", {{kU}, {0, 3e38f, 3e38f, 1e-3f}}, "overflow"},
                      FaultCase{"function_int_random", {{kU}, {1e20f}}, "integer range"},
                      FaultCase{"function_int_random", {{kU}, {kNaN}}, "integer range"},
                      FaultCase{"function_arithmetic", {{kU}, {1, 0}, {3}}, "division by zero"},
                      FaultCase{"function_arithmetic", {{kU}, {1, 0.5f}, {6}}, "whole division by zero"},
                      FaultCase{"function_arithmetic", {{kU}, {1, 0}, {7}}, "whole division by zero"},
                      FaultCase{"function_arithmetic", {{kU}, {1e30f, 2}, {6}}, "integer range"},
                      FaultCase{"function_arithmetic", {{kU}, {-9223372036854775808.0f, -1}, {7}}, "overflow"},
                      FaultCase{"function_arithmetic", {{kU}, {-9223372036854775808.0f, -1}, {6}}, "overflow"},
                      FaultCase{"function_piecewise", {{kU}, {5}, {0, 10}, {kInf, kInf}}, "NaN"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The steps between cells run in double; only the result is stored as single. Compared
// exactly: at 2^24 one step of a float is 2.
TEST(FunctionKindTest, StepsRunInDoubleAndOnlyTheResultIsSingle)
{
    // Squaring 2^100 gives 2^200, beyond a float but not a double, and multiplying by the exact
    // 2^-100 brings it back.
    const float big = std::ldexp(1.0f, 100);
    struct Exact {
        const char* what;
        const char* type;
        Columns cells;
        float result;
    } cases[] = {
        {"2^24 + 1 + 1", "function_sum", {{kU}, {16777216, 1, 1}}, 16777218.0f},
        {"2^24 - -1 - -1", "function_substr", {{kU}, {16777216, -1, -1}}, 16777218.0f},
        {"a product beyond single on the way", "function_multiply", {{kU}, {big, big, 1.0f / big}}, big},
        {"x^2 - 4096 x at x = 4097", "function_polinom2", {{kU}, {4097, 1, -4096, 0}}, 4097.0f},
        {"a quarter period after 10,000 turns", "function_sin", {{kU}, {1, 10000250, 1000}}, 1.0f},
        {"2^24 + 1 + 1 by operations", "function_arithmetic", {{kU}, {16777216, 1, 1}, {0, 0}}, 16777218.0f},
        {"a sum beyond single on the way", "function_arithmetic", {{kU}, {3e38f, 3e38f, 3e38f}, {0, 1}}, 3e38f},
    };
    for (const Exact& c : cases) {
        Ref<IFunction> function = MakeFunction(c.type, c.cells);
        function->Calculate();
        // The usual float tolerance would hide the difference: steps in single would leave 2^24 +
        // 1 + 1 at 16777216, a neighbour of the expected 16777218.
        EXPECT_EQ(function->GetResult(0), c.result) << c.what;
    }
}

// Columns are calculated in order and each result is stored before the next column starts, so 1 +
// 2 = 3 survives the overflow in the second column.
TEST(FunctionKindTest, FaultInALaterColumnKeepsTheEarlierResults)
{
    test::TLogCapture log;
    Ref<IFunction> function = MakeFunction("function_sum", {{kU, kU}, {1, 2}, {3e38f, 3e38f}});
    function->Calculate();
    EXPECT_EQ(function->GetResult(0), 3.0f);
    EXPECT_EQ(function->GetResult(1), kU);
}

TEST(FunctionKindTest, RandomDrawsStayInTheirRange)
{
    Randomize(1234);
    Ref<IFunction> real = MakeFunction("function_random", {{kU}, {10, 5}});
    // Row 0 is the size of the range and row 1 an offset added to the draw, 0 if missing: 3 and
    // 100 give 100, 101 or 102.
    Ref<IFunction> whole = MakeFunction("function_int_random", {{kU, kU}, {3, 100}, {0.5f}});
    bool seen[3] = {};
    for (int i = 0; i < 200; ++i) {
        real->Calculate();
        const float r = real->GetResult(0);
        EXPECT_GE(r, 5.0f);
        EXPECT_LT(r, 15.0f);
        whole->Calculate();
        const float n = whole->GetResult(0) - 100.0f;
        // Fatal, because n is used as an index into the three flags.
        ASSERT_TRUE(n == 0.0f || n == 1.0f || n == 2.0f) << n;
        seen[static_cast<int>(n)] = true;
        EXPECT_EQ(whole->GetResult(1), 0.0f); // trunc(0.5) = 0 draws nothing but 0
    }
    // With even draws, the chance that 200 of them miss one of three values is about 2 in 10^35.
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

class MonteCarloTest : public ::testing::Test {
protected:
    // The surface member is initialised before this body runs, so it can be sized and then bound.
    // The handle is a float because it travels to the function in an ordinary cell.
    MonteCarloTest()
    {
        m_surface->SetSize(4, 2);
        m_surface->SetHasAlpha(true);
        m_handle = BindSurfaceCell(m_surface);
    }
    // Runs before the members are destroyed, so the handle is released while the fixture still
    // holds the surface.
    ~MonteCarloTest() override { ReleaseSurfaceCell(m_handle); }

    Ref<TSurface> m_surface = Create<TSurface>();
    float m_handle = 0.0f;
};

TEST_F(MonteCarloTest, FindsAnOpaqueEnoughPixel)
{
    // The alpha byte is 0xC8 = 200, equal to the threshold in row 1, so the comparison must
    // include equality. With 10000 tries over 8 pixels, a miss is practically impossible.
    m_surface->SetPixel(3, 1, 0xC8102030u);
    Ref<IFunction> function = MakeFunction("function_montecarlo", {{kU, kU, kU, kU, kU, kU, kU}, {m_handle, 200, 10000}});
    function->Calculate();
    // In order: found flag, x, y, red, green, blue, alpha.
    const float expected[] = {1, 3, 1, 0x10, 0x20, 0x30, 0xC8};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(function->GetResult(i), expected[i]) << i;
}

TEST_F(MonteCarloTest, StopsAtTheRulesBeforeSampling)
{
    m_surface->SetPixel(0, 0, 0x10FFFFFFu); // never opaque enough for the threshold below
    struct Stop {
        const char* what;
        Columns cells;
        float result0;
    };
    // The rows are handle, alpha threshold and number of tries. The NaN case uses threshold 0,
    // which any pixel would meet, so a flag of 0 shows that no pixel was drawn. The 1e30 case
    // could not finish in practice if the count were taken literally.
    const Stop stops[] = {
        {"no surface in the cell", {{kU, kU}, {0}}, 0},
        {"a released handle", {{kU, kU}, {m_handle + 1}}, 0},
        {"no input column", {{kU, kU}}, 0},
        {"no pixel is opaque enough", {{kU, kU}, {m_handle, 255, 50}}, 0},
        {"a NaN count of tries draws nothing", {{kU, kU}, {m_handle, 0, kNaN}}, 0},
        {"huge counts of tries are bounded", {{kU, kU}, {m_handle, 255, 1e30f}}, 0},
    };
    for (const Stop& stop : stops) {
        Ref<IFunction> function = MakeFunction("function_montecarlo", stop.cells);
        function->Calculate();
        EXPECT_EQ(function->GetResult(0), stop.result0) << stop.what;
        // When nothing is found, the flag is written but the x cell keeps its starting value.
        EXPECT_EQ(function->GetResult(1), kU) << stop.what;
    }
    // The handle is valid but column 0 is empty, so the check is simply that the call returns.
    Ref<IFunction> noResults = MakeFunction("function_montecarlo", {{}, {m_handle}});
    noResults->Calculate(); // nothing to write into: nothing happens
}

} // namespace
} // namespace glint
