#include "widgets/functions/eval_function.h"

#include "widgets/expr/expression_parser.h"

namespace glint {

TEvalFunction::TEvalFunction() = default;
TEvalFunction::~TEvalFunction() = default;

void TEvalFunction::LoadFromStorage(IHierStorage* element)
{
    TFunction::LoadFromStorage(element);
    m_expression = element ? element->GetChildText("expression").ToText() : std::string();
}

void TEvalFunction::SaveToStorage(IHierStorage* element)
{
    TFunction::SaveToStorage(element);
    if (element && !m_expression.empty()) element->SetChildText("expression", TVariant(m_expression));
}

void TEvalFunction::DoSetOwner(IFunctionOwner* owner)
{
    TFunction::DoSetOwner(owner);
    Compile();
}

void TEvalFunction::DoDetach()
{
    Reset();
    TFunction::DoDetach();
}

void TEvalFunction::Reset()
{
    m_compiled = false;
    // A fresh evaluator for each compile: no word of an earlier one can address old cells.
    m_parser.reset();
    m_boundCells.Clear();
}

void TEvalFunction::Compile()
{
    Reset();
    m_compiled = true;
    m_parser = std::make_unique<expr::TExpressionParser>();
    m_parser->SetDecimalSeparator('.');
    m_parser->SetArgSeparator(',');
    m_boundCells = Space().GetCells();
    IParamDefCollection& defs = *Space().GetParamDefs();
    std::string name;
    try {
        for (int i = 0; i < defs.GetCount(); ++i) {
            Ref<IParamDef> def = defs.GetDefByIndex(i);
            if (!def) continue;
            name = def->GetName();
            if (name.empty()) continue; // no line can name it
            m_parser->AddVariable(name, Space().GetCellAddressByName(name));
        }
    } catch (const TEngineError& error) {
        Reset();
        Fail("cell \"" + name + "\" cannot be a variable: " + error.what());
        return;
    }
    try {
        (void)m_parser->AddExpressions(m_expression);
    } catch (const TEngineError& error) {
        Reset();
        Fail(std::string("the expression does not compile: ") + error.what());
    }
}

void TEvalFunction::DoCalculate()
{
    if (!m_compiled || !m_parser) return;
    try {
        (void)m_parser->EvaluateAll();
    } catch (const TEngineError& error) {
        Reset();
        Fail(std::string("the expression failed: ") + error.what());
    }
}

} // namespace glint
