/*
 * Implements the words an expression is built from and the collection that owns them by lower-case
 * name. A word carries a routine that takes a node and leaves its value in node.result; constants
 * and variables share CopyValue. Text functions take another path: their routine goes back through
 * node.word to the word itself, whose Compute reads two bound operand words as text. For that they
 * are copied for each use and bound before they run.
 */
#include "widgets/expr/expr_word.h"

#include <limits>

namespace glint::expr {

namespace {

// The cast is unchecked, so only TSimpleStringFunction and classes derived from it may carry this
// routine.
TEvalStatus RunStringFunction(TExprNode& node)
{
    node.result = static_cast<const TSimpleStringFunction*>(node.word)->Compute();
    return TEvalStatus::Ok;
}

float StringEqual(std::string_view a, std::string_view b) { return a == b ? 1.0f : 0.0f; }
float StringNotEqual(std::string_view a, std::string_view b) { return a != b ? 1.0f : 0.0f; }
// std::string_view compares bytes as unsigned char, a prefix before the longer text.
float StringLess(std::string_view a, std::string_view b) { return a < b ? 1.0f : 0.0f; }
float StringGreater(std::string_view a, std::string_view b) { return a > b ? 1.0f : 0.0f; }
float StringLessEqual(std::string_view a, std::string_view b) { return a <= b ? 1.0f : 0.0f; }
float StringGreaterEqual(std::string_view a, std::string_view b) { return a >= b ? 1.0f : 0.0f; }

// The left text equals one item of the right text split at every comma.
float StringIn(std::string_view item, std::string_view list)
{
    // For "b" in "a,b" the first piece is "a", start moves to 2, and the last piece "b" matches.
    // Blanks count: "a, b" holds " b", not "b". An empty list still has one empty piece.
    std::string_view::size_type start = 0;
    for (;;) {
        const auto comma = list.find(',', start);
        const std::string_view piece = list.substr(start, comma == std::string_view::npos
                                                              ? std::string_view::npos
                                                              : comma - start);
        if (piece == item) return 1.0f;
        if (comma == std::string_view::npos) return 0.0f;
        // After a trailing comma start equals the length, which find and substr accept; the last
        // piece is then empty.
        start = comma + 1;
    }
}

// Null for any other name; TLogicalStringOper relies on that to refuse it.
StringRoutine StringOperatorRoutine(std::string_view name)
{
    if (name == "=") return StringEqual;
    if (name == "<>") return StringNotEqual;
    if (name == "<") return StringLess;
    if (name == ">") return StringGreater;
    if (name == "<=") return StringLessEqual;
    if (name == ">=") return StringGreaterEqual;
    if (name == "in") return StringIn;
    return nullptr;
}

} // namespace

// Reads through the address at each run, so a later change of the value behind args[0] is seen.
// NaN is copied without failing.
TEvalStatus CopyValue(TExprNode& node)
{
    node.result = *node.args[0];
    return TEvalStatus::Ok;
}

// Changes only A to Z, whatever the locale; bytes of other characters stay as they are.
std::string LowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    return out;
}

TExprWord::TExprWord(std::string_view name, ExprRoutine routine)
    : m_name(LowerAscii(name)), m_routine(routine)
{
}

// A constant without a value holds NaN.
TFloatTypeConstant::TFloatTypeConstant(std::string_view name, std::optional<float> value)
    : TExprWord(name, CopyValue),
      m_value(value.value_or(std::numeric_limits<float>::quiet_NaN()))
{
}

TConstant::TConstant(std::string_view name, float value, std::string_view description)
    : TFloatTypeConstant(name, value), m_description(description)
{
}

// Keeps the address and not the number, so the cell must outlive its use through this word.
TFloatTypeVariable::TFloatTypeVariable(std::string_view name, float* cell)
    : TExprWord(name, CopyValue), m_cell(cell)
{
}

TStringConstant::TStringConstant(std::string_view token, std::string value)
    : TExprWord(token, CopyValue), m_value(std::move(value))
{
}

TFunction::TFunction(std::string_view name, std::string_view description, ExprRoutine routine,
                     int argCount, int priority, bool isOperator)
    : TExprWord(name, routine),
      m_description(description),
      m_argCount(argCount),
      m_priority(priority),
      m_isOperator(isOperator)
{
    // Thrown from the constructor, so no word with more than kMaxArgs arguments can exist.
    if (argCount > kMaxArgs) throw TExprError("Too many arguments");
}

// Registered with no arguments, because the operands are words bound by BindOperands and not
// numbers in the node.
TSimpleStringFunction::TSimpleStringFunction(std::string_view name, std::string_view description,
                                             StringRoutine routine)
    : TFunction(name, description, RunStringFunction, 0, 0, false), m_stringRoutine(routine)
{
}

// An operand that is missing counts as fixed, so a word not yet bound does not vary.
bool TSimpleStringFunction::CanVary() const
{
    return (m_first && m_first->CanVary()) || (m_second && m_second->CanVary());
}

void TSimpleStringFunction::BindOperands(TExprWord* first, TExprWord* second)
{
    m_first = first;
    m_second = second;
    m_instance = true;
}

// The registered word stays unbound and serves as a pattern. Binding it directly would let a
// second use in an expression replace the operands of the first.
std::unique_ptr<TSimpleStringFunction> TSimpleStringFunction::MakeInstance(TExprWord* first,
                                                                           TExprWord* second) const
{
    auto instance = std::make_unique<TSimpleStringFunction>(GetName(), Description(),
                                                            m_stringRoutine);
    instance->BindOperands(first, second);
    return instance;
}

// Repeated here so that the copy keeps this class; the inherited version would build a plain
// TSimpleStringFunction.
std::unique_ptr<TSimpleStringFunction> TVaryingStringFunction::MakeInstance(
    TExprWord* first, TExprWord* second) const
{
    auto instance = std::make_unique<TVaryingStringFunction>(GetName(), Description(),
                                                             StringRoutineOf());
    instance->BindOperands(first, second);
    return instance;
}

// Without a routine the value is 0, and a missing operand is read as empty text.
float TSimpleStringFunction::Compute() const
{
    if (!m_stringRoutine) return 0.0f;
    const std::string_view first = m_first ? m_first->AsString() : std::string_view();
    const std::string_view second = m_second ? m_second->AsString() : std::string_view();
    return m_stringRoutine(first, second);
}

TLogicalStringOper::TLogicalStringOper(std::string_view operatorName, TExprWord* left,
                                       TExprWord* right)
    : TSimpleStringFunction(operatorName, "comparison of two texts",
                            StringOperatorRoutine(operatorName))
{
    // The base class has already taken the null routine by now; throwing here keeps such a word
    // from coming into being.
    if (!StringOperatorRoutine(operatorName))
        throw TExprError(std::string(operatorName) + " is not a valid string operand");
    BindOperands(left, right);
}

// The collection keeps ownership, so the pointer is good only while the word stays in it.
TExprWord* TSortedCollection::Find(std::string_view name) const
{
    const auto it = m_words.find(LowerAscii(name));
    return it == m_words.end() ? nullptr : it->second.get();
}

// The first word of a name wins: a duplicate returns false, and the word passed in is destroyed.
bool TSortedCollection::Insert(std::unique_ptr<TExprWord> word)
{
    if (!word) return false;
    // The name is copied before the word is moved into the map.
    std::string key = word->GetName();
    return m_words.try_emplace(std::move(key), std::move(word)).second;
}

// Hands ownership to the caller. The word is moved out before the erase, which would otherwise
// destroy it.
std::unique_ptr<TExprWord> TSortedCollection::Remove(std::string_view name)
{
    const auto it = m_words.find(LowerAscii(name));
    if (it == m_words.end()) return nullptr;
    std::unique_ptr<TExprWord> word = std::move(it->second);
    m_words.erase(it);
    return word;
}

} // namespace glint::expr
