// The calculating function kinds: sums, products, differences, quotients, a quadratic, a sine
// wave, random draws, a switch, a linear segment, chained arithmetic, thresholds, piecewise
// linear interpolation and surface sampling. A calculation that meets a floating-point fault
// stops there, leaves that result untouched and makes the function idle (see TFunction).
#pragma once

#include <span>
#include <vector>
#include <string_view>

#include "widgets/functions/function.h"

namespace glint {

class TFloatSteps;

// One result per argument column: column i (1 or more) gives result row i-1.
class TColumnFunction : public TFunction {
protected:
    void DoCalculate() override;
    // In double; stored as single into the result. False leaves the result untouched.
    virtual bool Compute(TFloatSteps& steps, std::span<const float> args, double& result) = 0;

private:
    std::vector<float> m_args;
};

// "function_sum": a0 + a1 + ...; 0 for an empty column.
class TSumFunction : public TColumnFunction {
public:
    static constexpr std::string_view kTypeKey = "function_sum";

protected:
    bool Compute(TFloatSteps& steps, std::span<const float> args, double& result) override;
};

// "function_multiply": a0 * a1 * ...; 1 for an empty column.
class TMultiplyFunction : public TColumnFunction {
public:
    static constexpr std::string_view kTypeKey = "function_multiply";

protected:
    bool Compute(TFloatSteps& steps, std::span<const float> args, double& result) override;
};

// "function_substr": a0 - a1 - a2 - ...; 0 for an empty column.
class TSubstrFunction : public TColumnFunction {
public:
    static constexpr std::string_view kTypeKey = "function_substr";

protected:
    bool Compute(TFloatSteps& steps, std::span<const float> args, double& result) override;
};

// "function_division": a0 divided by each following non-zero cell; zero divisors are skipped.
class TDivisionFunction : public TColumnFunction {
public:
    static constexpr std::string_view kTypeKey = "function_division";

protected:
    bool Compute(TFloatSteps& steps, std::span<const float> args, double& result) override;
};

// "function_polinom2": a1 * a0^2 + a2 * a0 + a3 (missing rows read 0).
class TPolinom2Function : public TColumnFunction {
public:
    static constexpr std::string_view kTypeKey = "function_polinom2";

protected:
    bool Compute(TFloatSteps& steps, std::span<const float> args, double& result) override;
};

// "function_sin": a0 * sin(pi * a3 + 2 pi * a1 / a2) + a4 + a5 + ...; untouched with fewer
// than 3 rows or a2 = 0.
class TSinFunction : public TColumnFunction {
public:
    static constexpr std::string_view kTypeKey = "function_sin";

protected:
    bool Compute(TFloatSteps& steps, std::span<const float> args, double& result) override;
};

// "function_random": r * a0 + a1 + ..., r uniform in [0, 1).
class TRandomFunction : public TColumnFunction {
public:
    static constexpr std::string_view kTypeKey = "function_random";

protected:
    bool Compute(TFloatSteps& steps, std::span<const float> args, double& result) override;
};

// "function_int_random": n + a1 + ..., n a whole number drawn from 0 to trunc(a0) - 1.
class TIntRandomFunction : public TColumnFunction {
public:
    static constexpr std::string_view kTypeKey = "function_int_random";

protected:
    bool Compute(TFloatSteps& steps, std::span<const float> args, double& result) override;
};

// "function_switch": a3 when a0 = a1, a4 when a0 > a1, a2 when a0 < a1 (5 rows or more).
class TSwitchFunction : public TColumnFunction {
public:
    static constexpr std::string_view kTypeKey = "function_switch";

protected:
    bool Compute(TFloatSteps& steps, std::span<const float> args, double& result) override;
};

// "function_linear_segment": a1 when a3 = 0, else a0 + (a1 - a0) * a2 / a3 (4 rows or more).
class TLinearSegmentFunction : public TColumnFunction {
public:
    static constexpr std::string_view kTypeKey = "function_linear_segment";

protected:
    bool Compute(TFloatSteps& steps, std::span<const float> args, double& result) override;
};

// "function_arithmetic": value column 2k+1 folded left to right by the operations of column
// 2k+2 (0 +, 1 -, 2 *, 3 /, 4 max, 5 min, 6 mod, 7 div; the operation in row j-1 applies value
// row j) into result row k.
class TArithmeticFunction : public TFunction {
public:
    static constexpr std::string_view kTypeKey = "function_arithmetic";

protected:
    void DoCalculate() override;
};

// "function_interval": input row i is mapped by the thresholds of column 2i+2 to the values of
// column 2i+3: the first value whose threshold the input does not exceed, else the last.
class TIntervalFunction : public TFunction {
public:
    static constexpr std::string_view kTypeKey = "function_interval";

protected:
    void DoCalculate() override;
};

// "function_piecewise": input 0 interpolated linearly along the points of each column pair
// (xs in column 2p+2, ascending; ys in 2p+3) into result row p.
class TPiecewiseLinearInterpolationFunction : public TFunction {
public:
    static constexpr std::string_view kTypeKey = "function_piecewise";

protected:
    void DoCalculate() override;
};

// "function_montecarlo": draws random pixels of the surface that cell (1, 0) names (see
// surface_cells.h) until one is at least as opaque as cell (1, 1) (default 1), at most
// round(cell (1, 2)) times (default 1); results: found (0/1), x, y, red, green, blue, alpha.
class TMonteCarloFunction : public TFunction {
public:
    static constexpr std::string_view kTypeKey = "function_montecarlo";

    // Draws per calculation at most; more from data would stall the frame.
    static constexpr int kMaxTries = 65536;

protected:
    void DoCalculate() override;
};

} // namespace glint
