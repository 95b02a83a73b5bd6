// "function_eval": a function whose cells are calculated by the lines of its "expression"
// element, such as "y := x * 2". The cell names of its own space are the variables; the
// lines are compiled whenever the function gets its owner, and a line that does not compile,
// or fails while it runs, leaves the function idle until it gets its owner again. Its one
// evaluator lives as long as the function, so generated variables (names no cell defines)
// keep their values from one setting-up to the next.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "widgets/functions/function.h"

namespace glint::expr {
class TExpressionParser;
}

namespace glint {

class TEvalFunction : public TFunction {
public:
    static constexpr std::string_view kTypeKey = "function_eval";

    TEvalFunction();
    ~TEvalFunction() override;

    // Takes effect at the next SetOwner.
    void SetExpression(std::string text) { m_expression = std::move(text); }
    bool IsCompiled() const { return m_compiled; }

    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;

protected:
    void DoSetOwner(IFunctionOwner* owner) override;
    void DoDetach() override;
    void DoCalculate() override;

private:
    void Compile();
    // Off and without lines; the variables stay.
    void Reset();

    std::string m_expression;
    bool m_compiled = false;
    std::unique_ptr<expr::TExpressionParser> m_parser;
    // A share of the cells the variables address, so that they live as long as the variables
    // are bound to them (until the next compile binds them anew).
    TCellMatrix m_boundCells;
    // The names bound to cells by the last compile.
    std::vector<std::string> m_cellNames;
};

} // namespace glint
