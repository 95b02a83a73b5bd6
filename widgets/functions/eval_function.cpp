#include "widgets/functions/eval_function.h"

#include <algorithm>

#include "engine/foundation/text.h"
#include "widgets/expr/expression_parser.h"

namespace glint {

TEvalFunction::TEvalFunction() : m_parser(std::make_unique<expr::TExpressionParser>())
{
    m_parser->SetDecimalSeparator('.');
    m_parser->SetArgSeparator(',');
}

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
    m_parser->ClearExpressions();
}

void TEvalFunction::Compile()
{
    Reset();
    m_compiled = true;
    IParamDefCollection& defs = *Space().GetParamDefs();
    std::vector<std::string> bound;
    std::string name;
    try {
        // A def without storage (a linked cell without owner) is a variable that no line may
        // name; only such a line fails, not the whole function.
        for (int i = 0; i < defs.GetCount(); ++i) {
            Ref<IParamDef> def = defs.GetDefByIndex(i);
            if (!def) continue;
            name = def->GetName();
            if (name.empty()) continue; // no line can name it
            m_parser->AddVariable(name, Space().GetCellAddressByName(name));
            bound.push_back(UpperAscii(name));
        }
        // Names of cells that are gone would still address the old cells: they keep no storage.
        for (const std::string& old : m_cellNames) {
            name = old;
            if (std::find(bound.begin(), bound.end(), old) == bound.end()) m_parser->AddVariable(old, nullptr);
        }
    } catch (const TEngineError& error) {
        Reset();
        Fail("cell \"" + name + "\" cannot be a variable: " + error.what());
        return;
    }
    m_cellNames = std::move(bound);
    m_boundCells = Space().GetCells();
    try {
        (void)m_parser->AddExpressions(m_expression);
    } catch (const TEngineError& error) {
        Reset();
        Fail(std::string("the expression does not compile: ") + error.what());
    }
}

void TEvalFunction::DoCalculate()
{
    if (!m_compiled) return;
    try {
        (void)m_parser->EvaluateAll();
    } catch (const TEngineError& error) {
        Reset();
        Fail(std::string("the expression failed: ") + error.what());
    }
}

} // namespace glint
