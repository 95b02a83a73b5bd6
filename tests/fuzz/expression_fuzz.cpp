// Expression texts of "function_eval" come from data files: any text must compile or fail
// with TExprError, and a compiled text must evaluate or fail with TExprError, quickly.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "widgets/expr/expression_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace glint::expr;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    float cells[] = {2.0f, 0.0f, -1.5f, 3e38f, 0.5f};
    TExpressionParser parser;
    parser.SetDecimalSeparator('.');
    parser.SetArgSeparator(',');
    parser.AddVariable("x", &cells[0]);
    parser.AddVariable("zero", &cells[1]);
    parser.AddVariable("n", &cells[2]);
    parser.AddVariable("big", &cells[3]);
    parser.AddVariable("t", &cells[4]);
    try {
        if (!parser.AddExpressions(text)) return 0;
    } catch (const TExprError&) {
        return 0;
    }
    for (int round = 0; round < 3; ++round) {
        try {
            (void)parser.EvaluateAll();
        } catch (const TExprError&) {
            // an operation failed; the next round starts from the cells as they were left
        }
    }
    return 0;
}
