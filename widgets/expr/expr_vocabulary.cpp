// Every operator and function of the expression language, with the checks that stand in for
// the floating-point unit's faults: an operation computes in double (or long double) from
// single operands, stores a single result, and fails where the unit would have raised an
// invalid operation, a division by zero or an overflow. NaN operands otherwise pass through.
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "engine/foundation/convert.h"
#include "engine/foundation/random.h"
#include "widgets/expr/expression_parser.h"

namespace glint::expr {

namespace {

// Store recognises an overflow by the infinity that narrowing a too large double to float gives;
// IEEE types guarantee that outcome.
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559,
              "the overflow checks rely on IEEE infinities");

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// 2^63 is exact in single precision, while the largest int64_t value is not, so the range tests
// use it as an excluded upper bound.
constexpr float kTwoTo63 = 9223372036854775808.0f;

// Operands are reached through addresses, so a routine sees the value its argument holds at the
// moment it runs. The index must stay below the argument count the word is registered with.
inline float Arg(const TExprNode& node, int index) { return *node.args[static_cast<std::size_t>(index)]; }

// Called by Store only for a NaN or infinite result. NaN from numbers is an invalid operation, as
// for the root of -1; infinity from finite operands is an overflow. An infinite operand may give
// an infinite result, but infinity less infinity gives NaN without a NaN operand and fails.
[[gnu::cold]] TEvalStatus Classify(float result, float a, float b)
{
    const bool nanOperand = std::isnan(a) || std::isnan(b);
    if (std::isnan(result)) return nanOperand ? TEvalStatus::Ok : TEvalStatus::InvalidOperation;
    return nanOperand || std::isinf(a) || std::isinf(b) ? TEvalStatus::Ok : TEvalStatus::Overflow;
}

// The result as single precision; fails for NaN from non-NaN operands and for an infinite
// (or too large) result from finite ones.
template <typename Wide>
inline TEvalStatus Store(TExprNode& node, Wide value, float a, float b = 0.0f)
{
    // The check needs the narrowed value: 1e30 * 1e30 is a finite 1e60 in double and becomes
    // infinite only here.
    const float single = static_cast<float>(value);
    node.result = single;
    if (std::isfinite(single)) [[likely]]
        return TEvalStatus::Ok;
    return Classify(single, a, b);
}

// For failures found before there is a value to store. NaN replaces whatever the node held from an
// earlier run, so a stale number cannot pass for the new result.
inline TEvalStatus Fails(TExprNode& node, TEvalStatus status)
{
    node.result = std::numeric_limits<float>::quiet_NaN();
    return status;
}

// To the nearest whole number, halves to even, in the 64-bit range; false for NaN and beyond.
// Below 2^31 the program's rounding helper rounds; every float from there on is whole.
inline bool RoundToInt64(float x, int64_t& out)
{
    // This bound also keeps the cast to int32_t defined. NaN compares false here and is then
    // refused by the range test further down.
    if (std::fabs(x) < 2147483648.0f) {
        // Booleans and counters are whole already and need no rounding (nor its library call).
        const auto whole = static_cast<int32_t>(x);
        // 7 survives the cast unchanged and is taken as it is; 2.5 is cut to 2, differs, and goes
        // to the helper, which gives 2, while 3.5 gives 4.
        out = static_cast<float>(whole) == x ? whole : RoundHalfEvenChecked(x).value_or(0);
        return true;
    }
    // Written as a negated condition so that NaN, for which both comparisons are false, is refused
    // together with the values out of range.
    if (!(x >= -kTwoTo63 && x < kTwoTo63)) return false;
    out = RoundHalfEven64(x);
    return true;
}

// Toward zero, in the 64-bit range; false for NaN and beyond.
inline bool TruncToInt64(float x, int64_t& out)
{
    const std::optional<int64_t> whole = Trunc64Checked(x);
    if (!whole) return false;
    out = *whole;
    return true;
}

// No overflow check is needed, since even 2^63 lies far inside the single range. Digits can be
// lost, though: 16777217 is stored as 16777216.
inline TEvalStatus StoreWhole(TExprNode& node, int64_t value)
{
    node.result = static_cast<float>(value);
    return TEvalStatus::Ok;
}

// Truth is the number 1 or 0, so a comparison can be an operand of arithmetic or the condition of
// If.
inline TEvalStatus StoreTruth(TExprNode& node, bool value)
{
    node.result = value ? 1.0f : 0.0f;
    return TEvalStatus::Ok;
}

// ---- operators ----

TEvalStatus Factorial(TExprNode& node)
{
    const float x = Arg(node, 0);
    int64_t n = 0;
    // A fractional argument is rounded, not refused: 4.5 becomes 4 and gives 24.
    if (!RoundToInt64(x, n)) return Fails(node, TEvalStatus::InvalidOperation);
    // 34! is the largest factorial single precision holds; no loop runs beyond it.
    if (n > 34) {
        // Unlike Fails, this leaves infinity in the node, as Store does on an overflow.
        node.result = kInfinity;
        return TEvalStatus::Overflow;
    }
    long double product = 1.0L;
    // For 0, 1 and negative numbers the loop does not run and the result is 1.
    for (int64_t k = 2; k <= n; ++k) product *= static_cast<long double>(k);
    return Store(node, product, x);
}

// Writes back through args[0], so the operand must be the variable's own cell and not a copy. The
// new value is also the node's result. At 16777216 adding 1 rounds back to the same single value,
// so a counter stops there.
TEvalStatus Increment(TExprNode& node)
{
    float* storage = node.args[0];
    const TEvalStatus status = Store(node, static_cast<double>(*storage) + 1.0, *storage);
    if (status == TEvalStatus::Ok) *storage = node.result;
    return status;
}

// Works through args[0] as Increment does; here the value sticks at -16777216.
TEvalStatus Decrement(TExprNode& node)
{
    float* storage = node.args[0];
    const TEvalStatus status = Store(node, static_cast<double>(*storage) - 1.0, *storage);
    if (status == TEvalStatus::Ok) *storage = node.result;
    return status;
}

// The product is formed in double and rounded once on storing: 50 gives 0.5.
TEvalStatus Percent(TExprNode& node)
{
    const float x = Arg(node, 0);
    return Store(node, static_cast<double>(x) * 0.01, x);
}

// A change of sign cannot overflow or lose digits, so Store is not needed; infinity and NaN pass
// through.
TEvalStatus Negate(TExprNode& node)
{
    node.result = -Arg(node, 0);
    return TEvalStatus::Ok;
}

TEvalStatus UnaryPlus(TExprNode& node)
{
    node.result = Arg(node, 0);
    return TEvalStatus::Ok;
}

// a to the whole power n by repeated squaring.
TEvalStatus IntegerPowerOf(TExprNode& node, float a, int64_t n, float b)
{
    // Tested before the base is looked at, so a zero, infinite or NaN base also gives 1.
    if (n == 0) {
        node.result = 1.0f;
        return TEvalStatus::Ok;
    }
    // The magnitude of the most negative n does not fit int64_t; it does fit uint64_t.
    uint64_t m = n < 0 ? static_cast<uint64_t>(-(n + 1)) + 1u : static_cast<uint64_t>(n);
    // Each set bit of m multiplies the matching square into power. For 2 to the power 5, binary
    // 101, the lowest bit makes power 2, base goes on to 4 and then 16, and the highest bit makes
    // power 32.
    long double base = a;
    long double power = 1.0L;
    for (;;) {
        if (m & 1u) power *= base;
        m >>= 1;
        if (m == 0) break;
        base *= base;
    }
    // The loop worked with the magnitude of n, so a negative power is inverted at the end: 2 to
    // the power -3 is 1 / 8 = 0.125.
    if (n < 0) {
        // Comes from a base of 0 or from a power too small to represent. Inverting it would give
        // infinity, which Store would report as an overflow for a finite base.
        if (power == 0.0L) return Fails(node, TEvalStatus::DivisionByZero);
        // Must be caught before the inversion, which would turn the infinity into 0, a result
        // Store accepts.
        if (std::isinf(power) && std::isfinite(a)) return Fails(node, TEvalStatus::Overflow);
        power = 1.0L / power;
    }
    return Store(node, power, a, b);
}

// Settles the special operands in order, then sends a whole exponent to repeated squaring and any
// other through exp(b * ln a). So -2 to the power 3 gives -8, while -8 to the power 0.5 has no
// real value and fails.
TEvalStatus RealPowerOf(TExprNode& node, float a, float b)
{
    // The rules test b = 0 first, so any base to the power 0 is 1, NaN too; every later rule
    // compares a, and a comparison with NaN is an invalid operation.
    if (std::isnan(b)) return Fails(node, TEvalStatus::InvalidOperation);
    if (b == 0.0f) {
        node.result = 1.0f;
        return TEvalStatus::Ok;
    }
    if (std::isnan(a)) return Fails(node, TEvalStatus::InvalidOperation);
    // Settled here because the logarithm further down has no finite value for 0.
    if (a == 0.0f && b > 0.0f) {
        node.result = 0.0f;
        return TEvalStatus::Ok;
    }
    // The bounds keep the cast defined, as an infinite b equals its own trunc and would pass the
    // first test. A whole exponent beyond them takes the logarithm path, where a negative base
    // fails.
    if (b == std::trunc(b) && b >= -2147483648.0f && b < 2147483648.0f)
        return IntegerPowerOf(node, a, static_cast<int64_t>(b), b);
    if (a < 0.0f) return Fails(node, TEvalStatus::InvalidOperation);
    // Reached with a negative exponent that is fractional or below -2^31; 0 to the power -0.5
    // would be 1 / 0.
    if (a == 0.0f) return Fails(node, TEvalStatus::DivisionByZero);
    const long double power = std::exp(static_cast<long double>(b) * std::log(static_cast<long double>(a)));
    return Store(node, power, a, b);
}

TEvalStatus RealPower(TExprNode& node) { return RealPowerOf(node, Arg(node, 0), Arg(node, 1)); }

// Rounds the exponent instead of using it as a real number: 2 and 2.5 give 2 squared, 4, where
// RealPower gives about 5.657.
TEvalStatus IntegerPower(TExprNode& node)
{
    const float a = Arg(node, 0);
    const float b = Arg(node, 1);
    int64_t n = 0;
    if (!RoundToInt64(b, n)) return Fails(node, TEvalStatus::InvalidOperation);
    return IntegerPowerOf(node, a, n, b);
}

// The product of two singles is exact in double, so the only rounding is the one in Store.
TEvalStatus Multiply(TExprNode& node)
{
    const float a = Arg(node, 0);
    const float b = Arg(node, 1);
    return Store(node, static_cast<double>(a) * static_cast<double>(b), a, b);
}

TEvalStatus Divide(TExprNode& node)
{
    const float a = Arg(node, 0);
    const float b = Arg(node, 1);
    // Without this test the division would give infinity or NaN, and Store would report an
    // overflow or an invalid operation instead.
    if (b == 0.0f) return Fails(node, TEvalStatus::DivisionByZero);
    return Store(node, static_cast<double>(a) / static_cast<double>(b), a, b);
}

// Both operands are rounded first, then the quotient is cut toward zero: 7.6 and 3 become 8 / 3
// and give 2, while -7 and 2 give -3.
TEvalStatus WholeDivide(TExprNode& node)
{
    int64_t a = 0;
    int64_t b = 0;
    if (!RoundToInt64(Arg(node, 0), a) || !RoundToInt64(Arg(node, 1), b))
        return Fails(node, TEvalStatus::InvalidOperation);
    // Tested after rounding, so a divisor of 0.4 fails as well.
    if (b == 0) return Fails(node, TEvalStatus::IntegerDivisionByZero);
    // The quotient would be 2^63, one more than int64_t holds, and the division itself would be
    // undefined.
    if (a == std::numeric_limits<int64_t>::min() && b == -1)
        return Fails(node, TEvalStatus::IntegerOverflow);
    return StoreWhole(node, a / b);
}

// Rounds its operands as WholeDivide does. The remainder takes the sign of the dividend: -7 and 3
// give -1.
TEvalStatus WholeModulo(TExprNode& node)
{
    int64_t a = 0;
    int64_t b = 0;
    if (!RoundToInt64(Arg(node, 0), a) || !RoundToInt64(Arg(node, 1), b))
        return Fails(node, TEvalStatus::InvalidOperation);
    if (b == 0) return Fails(node, TEvalStatus::IntegerDivisionByZero);
    // The remainder by -1 is 0; computing it would overflow for the most negative a.
    return StoreWhole(node, b == -1 ? 0 : a % b);
}

TEvalStatus Add(TExprNode& node)
{
    const float a = Arg(node, 0);
    const float b = Arg(node, 1);
    return Store(node, static_cast<double>(a) + static_cast<double>(b), a, b);
}

// Infinity less infinity is NaN from operands that are not NaN, so Store reports an invalid
// operation.
TEvalStatus Subtract(TExprNode& node)
{
    const float a = Arg(node, 0);
    const float b = Arg(node, 1);
    return Store(node, static_cast<double>(a) - static_cast<double>(b), a, b);
}

// ---- comparisons and logic ----

constexpr double kTolerance = 1e-30;

// A plain comparison with NaN would quietly be false; the routines that call this fail instead.
inline bool EitherNaN(float a, float b) { return std::isnan(a) || std::isnan(b); }

// Compares exactly, without the tolerance of GreaterEqual: 5e-31 counts as greater than 0.
TEvalStatus Greater(TExprNode& node)
{
    const float a = Arg(node, 0);
    const float b = Arg(node, 1);
    if (EitherNaN(a, b)) return Fails(node, TEvalStatus::InvalidOperation);
    return StoreTruth(node, a > b);
}

// The tolerance matters only close to zero: -5e-31 passes as at least 0, while near 1 adding 1e-30
// does not change a double at all.
TEvalStatus GreaterEqual(TExprNode& node)
{
    const float a = Arg(node, 0);
    const float b = Arg(node, 1);
    if (EitherNaN(a, b)) return Fails(node, TEvalStatus::InvalidOperation);
    return StoreTruth(node, static_cast<double>(a) + kTolerance >= static_cast<double>(b));
}

// The operands change sides so that the tolerance again widens the range that counts as true.
TEvalStatus LessEqual(TExprNode& node)
{
    const float a = Arg(node, 0);
    const float b = Arg(node, 1);
    if (EitherNaN(a, b)) return Fails(node, TEvalStatus::InvalidOperation);
    return StoreTruth(node, static_cast<double>(b) + kTolerance >= static_cast<double>(a));
}

TEvalStatus Less(TExprNode& node)
{
    const float a = Arg(node, 0);
    const float b = Arg(node, 1);
    if (EitherNaN(a, b)) return Fails(node, TEvalStatus::InvalidOperation);
    return StoreTruth(node, a < b);
}

// The difference of the operands; NaN (a NaN operand, or infinity less infinity) fails.
inline bool Difference(const TExprNode& node, double& difference)
{
    difference = static_cast<double>(Arg(node, 0)) - static_cast<double>(Arg(node, 1));
    return !std::isnan(difference);
}

// Neighbouring singles around 1 lie about 1e-7 apart, far more than the tolerance, so they are
// unequal; 0 and 5e-31 are not.
TEvalStatus NotEqual(TExprNode& node)
{
    double d = 0;
    if (!Difference(node, d)) return Fails(node, TEvalStatus::InvalidOperation);
    return StoreTruth(node, std::fabs(d) > kTolerance);
}

// Infinity fails against itself here, because the test needs the difference, whereas GreaterEqual
// accepts that pair.
TEvalStatus Equal(TExprNode& node)
{
    double d = 0;
    if (!Difference(node, d)) return Fails(node, TEvalStatus::InvalidOperation);
    return StoreTruth(node, std::fabs(d) < kTolerance);
}

// The operand is rounded and cut to its low byte, then the lowest bit is flipped: 0 gives 1, 1
// gives 0, and 256, whose low byte is 0, gives 1.
TEvalStatus Not(TExprNode& node)
{
    int64_t x = 0;
    if (!RoundToInt64(Arg(node, 0), x)) return Fails(node, TEvalStatus::InvalidOperation);
    return StoreWhole(node, (x & 255) ^ 1);
}

// Works on all 64 bits of the rounded operands: 6 and 3 give 2 with And, 7 with Or and 5 with Xor.
// Comparisons yield only 1 and 0, and for those the bitwise result is the logical one.
template <typename Op>
TEvalStatus Bitwise(TExprNode& node, Op op)
{
    int64_t a = 0;
    int64_t b = 0;
    if (!RoundToInt64(Arg(node, 0), a) || !RoundToInt64(Arg(node, 1), b))
        return Fails(node, TEvalStatus::InvalidOperation);
    return StoreWhole(node, op(a, b));
}

TEvalStatus Or(TExprNode& node) { return Bitwise(node, [](int64_t a, int64_t b) { return a | b; }); }
TEvalStatus And(TExprNode& node) { return Bitwise(node, [](int64_t a, int64_t b) { return a & b; }); }
TEvalStatus Xor(TExprNode& node) { return Bitwise(node, [](int64_t a, int64_t b) { return a ^ b; }); }

// The right operand is stored through args[0], which must be the target's own cell, and also
// becomes the node's result, so an assignment can serve as an operand. NaN and infinity are stored
// without failing.
TEvalStatus Assign(TExprNode& node)
{
    const float value = Arg(node, 1);
    *node.args[0] = value;
    node.result = value;
    return TEvalStatus::Ok;
}

// ---- named functions ----

TEvalStatus RandomValue(TExprNode& node)
{
    // A draw just below 1 would round up to 1 in single precision.
    node.result = std::fmin(static_cast<float>(RandomFloat()), std::nextafter(1.0f, 0.0f));
    return TEvalStatus::Ok;
}

// The limit is cut toward zero and then clamped to the range 0 to 2^31 - 1, so that the cast to
// int32_t cannot overflow: 6.9 asks for Random(6) and -5 for Random(0).
TEvalStatus RandomWhole(TExprNode& node)
{
    int64_t n = 0;
    if (!TruncToInt64(Arg(node, 0), n)) return Fails(node, TEvalStatus::InvalidOperation);
    const int64_t limit = std::numeric_limits<int32_t>::max();
    node.result = static_cast<float>(Random(static_cast<int32_t>(n > limit ? limit : n < 0 ? 0 : n)));
    return TEvalStatus::Ok;
}

// The polar method: a point is drawn in the square from -1 to 1 until it falls inside the unit
// circle, and its u coordinate is scaled into a normal deviate. Each call uses at least two draws.
TEvalStatus RandomNormal(TExprNode& node)
{
    const float mean = Arg(node, 0);
    const float deviation = Arg(node, 1);
    double u = 0;
    double s = 0;
    // s = 0 (both draws exactly one half) has no logarithm; it is drawn again like s >= 1.
    do {
        u = 2.0 * RandomFloat() - 1.0;
        const double v = 2.0 * RandomFloat() - 1.0;
        s = u * u + v * v;
    } while (s >= 1.0 || s == 0.0);
    // With u = 0.6 and v = 0, s is 0.36 and the deviate about 1.43; a mean of 10 and a deviation
    // of 2 then give about 12.86.
    const double value = std::sqrt(-2.0 * std::log(s) / s) * u * deviation + mean;
    return Store(node, value, mean, deviation);
}

// Results too large for single precision fail in Store: 88 still fits, 89 gives about 4.5e38 and
// is an overflow.
TEvalStatus Exp(TExprNode& node)
{
    const float x = Arg(node, 0);
    return Store(node, std::exp(static_cast<double>(x)), x);
}

// Picks between two operands by the low byte of the rounded condition: 0.5 rounds to 0 and is
// false, and so is 256. The chosen value is copied unchecked, NaN included.
TEvalStatus If(TExprNode& node)
{
    int64_t condition = 0;
    if (!RoundToInt64(Arg(node, 0), condition)) return Fails(node, TEvalStatus::InvalidOperation);
    node.result = (condition & 255) != 0 ? Arg(node, 1) : Arg(node, 2);
    return TEvalStatus::Ok;
}

// The function is a template argument, so each instance is a plain routine that a word can hold. A
// function signals an argument outside its domain by returning NaN, which Store turns into an
// invalid operation.
template <double (*Function)(double)>
TEvalStatus Unary(TExprNode& node)
{
    const float x = Arg(node, 0);
    return Store(node, Function(static_cast<double>(x)), x);
}

double Square(double x) { return x * x; }
double Tangent(double x) { return std::tan(x); }
// The angle of a point on the unit circle; at 1 the root is 0 and atan2 still gives pi / 2 without
// a division. Beyond 1 or -1 the root is NaN and the call fails.
double ArcSine(double x) { return std::atan2(x, std::sqrt(1.0 - x * x)); }
// With the coordinates swapped the angle runs from 0 to pi: -1 gives atan2(0, -1), which is pi.
double ArcCosine(double x) { return std::atan2(std::sqrt(1.0 - x * x), x); }
double ArcTangent(double x) { return std::atan(x); }
double HyperbolicSine(double x) { return std::sinh(x); }
double HyperbolicCosine(double x) { return std::cosh(x); }
double HyperbolicTangent(double x) { return std::tanh(x); }
double AreaSine(double x) { return std::asinh(x); }
// Below 1 the result is NaN, reported as an invalid operation.
double AreaCosine(double x) { return std::acosh(x); }
// At 1 and -1 the result is infinite, which Store reports as an overflow; beyond them it is NaN,
// an invalid operation.
double AreaTangent(double x) { return std::atanh(x); }
double DegreesToRadians(double x) { return x * std::numbers::pi / 180.0; }
double RadiansToDegrees(double x) { return x * 180.0 / std::numbers::pi; }

// The square root rounded to single precision is the same whether it is taken in single or in
// double precision, so the faster single instruction serves.
TEvalStatus SquareRoot(TExprNode& node)
{
    const float x = Arg(node, 0);
    return Store(node, std::sqrt(x), x);
}

// Clearing the sign cannot fail, so infinity and NaN pass through without Store.
TEvalStatus Abs(TExprNode& node)
{
    node.result = std::fabs(Arg(node, 0));
    return TEvalStatus::Ok;
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. NaN and values outside the 64-bit
// range fail.
TEvalStatus Round(TExprNode& node)
{
    int64_t x = 0;
    if (!RoundToInt64(Arg(node, 0), x)) return Fails(node, TEvalStatus::InvalidOperation);
    return StoreWhole(node, x);
}

// Cuts toward zero, so -2.7 gives -2.
TEvalStatus Trunc(TExprNode& node)
{
    int64_t x = 0;
    if (!TruncToInt64(Arg(node, 0), x)) return Fails(node, TEvalStatus::InvalidOperation);
    return StoreWhole(node, x);
}

template <double (*Logarithm)(double)>
TEvalStatus Log(TExprNode& node)
{
    const float x = Arg(node, 0);
    // The logarithm of 0 is minus infinity, which Store would report as an overflow; a negative
    // argument gives NaN and is left to Store.
    if (x == 0.0f) return Fails(node, TEvalStatus::DivisionByZero);
    return Store(node, Logarithm(static_cast<double>(x)), x);
}

double NaturalLog(double x) { return std::log(x); }
double CommonLog(double x) { return std::log10(x); }

// Logarithm of the second argument to the base of the first.
TEvalStatus LogN(TExprNode& node)
{
    const float base = Arg(node, 0);
    const float x = Arg(node, 1);
    if (base == 0.0f || x == 0.0f) return Fails(node, TEvalStatus::DivisionByZero);
    const double logBase = std::log(static_cast<double>(base));
    // A base of 1 has the logarithm 0 and would divide by it.
    if (logBase == 0.0) return Fails(node, TEvalStatus::DivisionByZero);
    // For base 2 and argument 8 this is about 2.079 / 0.693 = 3. A negative base or argument makes
    // the quotient NaN, an invalid operation.
    return Store(node, std::log(static_cast<double>(x)) / logBase, base, x);
}

TEvalStatus IntPower(TExprNode& node) { return IntegerPower(node); }

TEvalStatus Max(TExprNode& node)
{
    const float a = Arg(node, 0);
    const float b = Arg(node, 1);
    if (EitherNaN(a, b)) return Fails(node, TEvalStatus::InvalidOperation);
    node.result = a >= b ? a : b;
    return TEvalStatus::Ok;
}

TEvalStatus Min(TExprNode& node)
{
    const float a = Arg(node, 0);
    const float b = Arg(node, 1);
    if (EitherNaN(a, b)) return Fails(node, TEvalStatus::InvalidOperation);
    node.result = a > b ? b : a;
    return TEvalStatus::Ok;
}

// The argument reduction of sine and cosine gives up from 2^63 on; the result there is 0.
template <double (*Function)(double)>
TEvalStatus Periodic(TExprNode& node)
{
    const float x = Arg(node, 0);
    // Infinity takes this branch too and gives 0; NaN compares false and passes through Store.
    if (std::fabs(x) >= kTwoTo63) {
        node.result = 0.0f;
        return TEvalStatus::Ok;
    }
    return Store(node, Function(static_cast<double>(x)), x);
}

double Sine(double x) { return std::sin(x); }
double Cosine(double x) { return std::cos(x); }

// The ordinate comes first. The signs of both arguments choose the quadrant: 1 and -1 give 3 pi /
// 4, about 2.356. Two zeros give 0 and no failure.
TEvalStatus ArcTangent2(TExprNode& node)
{
    const float y = Arg(node, 0);
    const float x = Arg(node, 1);
    return Store(node, std::atan2(static_cast<double>(y), static_cast<double>(x)), y, x);
}

// Position (from 1) of the first text in the second; 0 when absent.
float Pos(std::string_view needle, std::string_view text)
{
    // find would report an empty text at offset 0, which would come out as position 1.
    if (needle.empty()) return 0.0f;
    const auto at = text.find(needle);
    // Offsets count bytes from 0, so "bc" in "abcd" is found at 1 and gives 2.
    return at == std::string_view::npos ? 0.0f : static_cast<float>(at + 1);
}

} // namespace

// Fills the parser's vocabulary. The local helpers fix the word class and the operator flag for
// each kind, so an entry gives only its name, description, routine, argument count and, for
// operators, a priority. The argument count must match the indices its routine passes to Arg.
void TCustomExpressionParser::DefineWords()
{
    auto operation = [this](std::string_view name, std::string_view description,
                            ExprRoutine routine, int argCount, int priority) {
        m_words.Insert(std::make_unique<TFunction>(name, description, routine, argCount,
                                                   priority, true));
    };
    // For operators whose routine writes through args[0] and so changes a variable.
    auto storing = [this](std::string_view name, std::string_view description, ExprRoutine routine,
                          int argCount, int priority) {
        m_words.Insert(std::make_unique<TStoringOperator>(name, description, routine, argCount, priority));
    };
    auto logic = [this](std::string_view name, std::string_view description, ExprRoutine routine,
                        int argCount, int priority) {
        m_words.Insert(std::make_unique<TBooleanFunction>(name, description, routine, argCount,
                                                          priority, true));
    };
    auto function = [this](std::string_view name, std::string_view description,
                           ExprRoutine routine, int argCount) {
        m_words.Insert(
            std::make_unique<TFunction>(name, description, routine, argCount, 0, false));
    };
    // For functions that give a new value on each call even when the arguments stay the same; they
    // get a word class of their own.
    auto varying = [this](std::string_view name, std::string_view description,
                          ExprRoutine routine, int argCount) {
        m_words.Insert(
            std::make_unique<TVaryingFunction>(name, description, routine, argCount, 0, false));
    };

    m_words.Insert(std::make_unique<TLeftBracket>());
    m_words.Insert(std::make_unique<TRightBracket>());
    m_words.Insert(std::make_unique<TComma>(m_argSeparator));
    m_words.Insert(std::make_unique<TConstant>("pi", std::numbers::pi_v<float>, "the number pi"));
    varying("random", "uniform random number in [0, 1)", RandomValue, 0);
    varying("random_int", "random whole number from 0 below the argument", RandomWhole, 1);

    operation("!", "factorial", Factorial, 1, 10);
    storing("++", "increment", Increment, 1, 5);
    storing("--", "decrement", Decrement, 1, 5);
    operation("%", "percent", Percent, 1, 10);
    // The @ sets the names of the unary signs apart from the binary - and + registered further
    // down.
    operation("-@", "unary minus", Negate, 1, 10);
    operation("+@", "unary plus", UnaryPlus, 1, 10);
    operation("^", "power", RealPower, 2, 20);
    operation("^@", "whole power", IntegerPower, 2, 20);
    operation("*", "multiplication", Multiply, 2, 30);
    operation("/", "division", Divide, 2, 30);
    operation("div", "whole division", WholeDivide, 2, 30);
    operation("mod", "remainder", WholeModulo, 2, 30);
    operation("+", "addition", Add, 2, 40);
    operation("-", "subtraction", Subtract, 2, 40);
    logic(">", "greater", Greater, 2, 50);
    logic(">=", "greater or equal", GreaterEqual, 2, 50);
    logic("<=", "less or equal", LessEqual, 2, 50);
    logic("<", "less", Less, 2, 50);
    logic("<>", "not equal", NotEqual, 2, 50);
    logic("=", "equal", Equal, 2, 50);
    // Between numbers this is the same test as =, with a single value on the right; the search
    // through a comma-separated list exists for texts only.
    logic("in", "equal", Equal, 2, 10);
    logic("not", "logical not", Not, 1, 60);
    logic("or", "bitwise or", Or, 2, 70);
    logic("and", "bitwise and", And, 2, 70);
    logic("xor", "bitwise exclusive or", Xor, 2, 70);
    // Carries the highest priority number of the table, 200, against 5 for ++ and 30 for
    // multiplication.
    storing(":=", "assignment", Assign, 2, 200);

    function("exp", "e to the power x", Exp, 1);
    function("if", "the second argument when the first is true, else the third", If, 3);
    varying("randg", "normally distributed random number", RandomNormal, 2);
    function("sqr", "square", Unary<Square>, 1);
    function("sqrt", "square root", SquareRoot, 1);
    function("abs", "absolute value", Abs, 1);
    function("round", "nearest whole number", Round, 1);
    function("trunc", "whole part", Trunc, 1);
    function("ln", "natural logarithm", Log<NaturalLog>, 1);
    function("log10", "logarithm to base 10", Log<CommonLog>, 1);
    // TExprWord keeps names in lower case, so this word is called logn.
    function("logN", "logarithm of the second argument to the base of the first", LogN, 2);
    function("power", "real power", RealPower, 2);
    function("pow", "real power", RealPower, 2);
    // Differs from power by rounding its second argument first.
    function("intpower", "whole power", IntPower, 2);
    function("max", "the greater argument", Max, 2);
    function("min", "the smaller argument", Min, 2);
    function("sin", "sine", Periodic<Sine>, 1);
    function("cos", "cosine", Periodic<Cosine>, 1);
    function("tan", "tangent", Unary<Tangent>, 1);
    function("arcsin", "inverse sine", Unary<ArcSine>, 1);
    function("arccos", "inverse cosine", Unary<ArcCosine>, 1);
    function("arctan2", "angle of the point (second, first)", ArcTangent2, 2);
    function("arctan", "inverse tangent", Unary<ArcTangent>, 1);
    function("sinh", "hyperbolic sine", Unary<HyperbolicSine>, 1);
    function("cosh", "hyperbolic cosine", Unary<HyperbolicCosine>, 1);
    function("tanh", "hyperbolic tangent", Unary<HyperbolicTangent>, 1);
    function("arcsinh", "inverse hyperbolic sine", Unary<AreaSine>, 1);
    function("arccosh", "inverse hyperbolic cosine", Unary<AreaCosine>, 1);
    function("arctanh", "inverse hyperbolic tangent", Unary<AreaTangent>, 1);
    function("degtorad", "degrees to radians", Unary<DegreesToRadians>, 1);
    function("radtodeg", "radians to degrees", Unary<RadiansToDegrees>, 1);
    AddStringFunction("pos", "position of the first text in the second", Pos);
}

} // namespace glint::expr
