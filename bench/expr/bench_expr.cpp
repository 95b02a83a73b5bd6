// The expression evaluator beside muparser on the same expressions, each compiled once and
// evaluated in the loop: <case>/glint and <case>/muparser, items processed = evaluations.
#include <benchmark/benchmark.h>

#include <muParser.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "widgets/expr/expression_parser.h"

namespace {

// Ten operators over eight variables.
constexpr const char* kArith10 = "a + b * c - d / e + f * g - h + a * b - c";
// The same formula in each parser's syntax: a function if(...) here, the ?: operator for muparser.
// With a = 0.75 the first branch is the one taken, sin(1.5) * sqrt(2.25), about 1.496.
constexpr const char* kFuncsGlint = "if(a > 0.5, sin(b) * sqrt(c), sqrt(b + c))";
constexpr const char* kFuncsMuparser = "(a > 0.5) ? sin(b) * sqrt(c) : sqrt(b + c)";
// Three assignments, each using earlier results: lines with := here, a comma list with = for
// muparser. With the values below, u = 3, v = 11.25 and w is about 4.854.
constexpr const char* kMultilineGlint = "u := a * 2 + b\nv := u * u + c\nw := sqrt(v) + u / 2";
constexpr const char* kMultilineMuparser = "u = a * 2 + b, v = u * u + c, w = sqrt(v) + u / 2";

constexpr std::array<const char*, 11> kNames = {"a", "b", "c", "d", "e", "f", "g", "h",
                                                "u", "v", "w"};
// Matched to kNames by index, so both arrays must change together. The values are exact in float
// as well as double, so both parsers start from equal inputs. u, v and w start at zero because the
// multiline case assigns them before reading them.
constexpr std::array<double, 11> kValues = {0.75, 1.5, 2.25, 3.0, 4.0, 0.5, 1.25, 2.0, 0, 0, 0};

void RunGlint(benchmark::State& state, const char* text)
{
    glint::expr::TExpressionParser parser;
    // Set explicitly because the texts write 0.5 with a point and separate arguments with commas.
    parser.SetDecimalSeparator('.');
    parser.SetArgSeparator(',');
    // The parser is given the addresses of these cells, so they must stay in place until the last
    // evaluation.
    std::array<float, kNames.size()> cells{};
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        cells[i] = static_cast<float>(kValues[i]);
        parser.AddVariable(kNames[i], &cells[i]);
    }
    // After SkipWithError the timed loop below makes no iterations, so no return is needed here.
    if (!parser.AddExpressions(text)) state.SkipWithError("nothing compiled");
    state.counters["value"] = parser.EvaluateAll(); // the two evaluators must agree
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser.EvaluateAll());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void RunMuparser(benchmark::State& state, const char* text)
{
    mu::Parser parser;
    // Doubles, muparser's default value type, against floats on the other side; the two "value"
    // counters can therefore differ in the last digits.
    std::array<double, kNames.size()> cells{};
    // muparser reports errors by throwing, and a syntax error may surface only at the first Eval,
    // so that call belongs inside the try as well. It also keeps parsing out of the timed loop.
    try {
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            cells[i] = kValues[i];
            parser.DefineVar(kNames[i], &cells[i]);
        }
        parser.SetExpr(text);
        state.counters["value"] = parser.Eval(); // compiles to bytecode on first use
    } catch (const mu::Parser::exception_type& error) {
        state.SkipWithError(error.GetMsg().c_str());
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser.Eval());
        // Makes the compiler assume that the cells may have changed, so no evaluation can be
        // reused for the next pass.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// By hand this comes to 0.75 + 3.375 - 0.75 + 0.625 - 2 + 1.125 - 2.25 = 0.875, a check for the
// "value" counter.
void Arith10Glint(benchmark::State& state) { RunGlint(state, kArith10); }
void Arith10Muparser(benchmark::State& state) { RunMuparser(state, kArith10); }
void FuncsGlint(benchmark::State& state) { RunGlint(state, kFuncsGlint); }
void FuncsMuparser(benchmark::State& state) { RunMuparser(state, kFuncsMuparser); }
void MultilineGlint(benchmark::State& state) { RunGlint(state, kMultilineGlint); }
void MultilineMuparser(benchmark::State& state) { RunMuparser(state, kMultilineMuparser); }

BENCHMARK(Arith10Glint)->Name("arith10/glint");
BENCHMARK(Arith10Muparser)->Name("arith10/muparser");
BENCHMARK(FuncsGlint)->Name("funcs/glint");
BENCHMARK(FuncsMuparser)->Name("funcs/muparser");
BENCHMARK(MultilineGlint)->Name("multiline/glint");
BENCHMARK(MultilineMuparser)->Name("multiline/muparser");

} // namespace
