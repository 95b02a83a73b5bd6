// The words of the expression language of "function_eval": every token of a compiled line is
// one of these, and a compiled line runs as a flat chain of TExprNode operations whose arguments
// are float addresses (constants, bound cells, or the results of earlier nodes).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/error.h"

namespace glint::expr {

// An operation takes at most this many arguments; a node has this many argument slots.
inline constexpr int kMaxArgs = 6;

// Raised by a compile that fails and by an evaluation that fails; the message says why.
class TExprError : public TEngineError {
public:
    using TEngineError::TEngineError;
};

// How one operation ended. Anything but Ok stops the evaluation of the line.
enum class TEvalStatus : uint8_t {
    Ok,
    InvalidOperation,      // NaN from non-NaN operands, a comparison or rounding of NaN ...
    DivisionByZero,        // a float division by zero
    Overflow,              // an infinite or too large result from finite operands
    IntegerDivisionByZero, // "div" or "mod" by a whole zero
    IntegerOverflow,       // the most negative whole number divided by -1
};

class TExprWord;

// One compiled operation. The chain of a line is an array of these, run in order; a node's
// "next" is simply the following element.
struct TExprNode {
    using Routine = TEvalStatus (*)(TExprNode& node);

    Routine routine = nullptr;
    std::array<float*, kMaxArgs> args{};
    TExprWord* word = nullptr;
    float result = 0.0f;
};
using ExprRoutine = TExprNode::Routine;

// The operand words' routine: the result is the value at args[0].
TEvalStatus CopyValue(TExprNode& node);

enum class TExprResultType : uint8_t {
    Number = 0,
    Boolean = 1,
    String = 2,
    LeftBracket = 3,
    RightBracket = 4,
    ArgSeparator = 5,
};

class TExprWord {
public:
    // The name is kept lower-cased, as every lookup is.
    TExprWord(std::string_view name, ExprRoutine routine);
    virtual ~TExprWord() = default;
    TExprWord(const TExprWord&) = delete;
    TExprWord& operator=(const TExprWord&) = delete;

    const std::string& GetName() const { return m_name; }
    // Empty for the words that only mark structure (brackets, the argument separator).
    ExprRoutine GetRoutine() const { return m_routine; }

    virtual bool IsOperator() const { return false; }
    virtual std::string_view AsString() const { return {}; }
    virtual bool CanVary() const { return false; }
    virtual TExprResultType ResultType() const { return TExprResultType::Number; }
    virtual int ArgCount() const { return 0; }
    virtual std::string_view Description() const { return {}; }
    // Where an operand keeps its value; none for every other word.
    virtual float* ValueAddress() { return nullptr; }
    // The leaves of a tree: constants, variables, generated variables, string constants.
    virtual bool IsOperand() const { return false; }
    // ":=", "++" and "--" write their first operand, which may not be a named constant.
    virtual bool StoresIntoFirstArgument() const { return false; }

private:
    std::string m_name;
    ExprRoutine m_routine;
};

// A number constant; NaN when made without a value.
class TFloatTypeConstant : public TExprWord {
public:
    TFloatTypeConstant(std::string_view name, std::optional<float> value);
    float* ValueAddress() override { return &m_value; }
    bool IsOperand() const override { return true; }

private:
    float m_value;
};

class TConstant : public TFloatTypeConstant {
public:
    TConstant(std::string_view name, float value, std::string_view description);
    std::string_view Description() const override { return m_description; }

private:
    std::string m_description;
};

// The value of a folded boolean subexpression.
class TBooleanConstant : public TFloatTypeConstant {
public:
    TBooleanConstant(std::string_view name, float value) : TFloatTypeConstant(name, value) {}
    TExprResultType ResultType() const override { return TExprResultType::Boolean; }
};

// Made for an identifier nobody defined; it lives in the word list, so its value (NaN until
// something assigns it) carries over between lines and evaluations.
class TGeneratedVariable : public TFloatTypeConstant {
public:
    explicit TGeneratedVariable(std::string_view name) : TFloatTypeConstant(name, std::nullopt) {}
    bool CanVary() const override { return true; }
};

// A variable bound to a cell outside the evaluator; the cell must outlive every compiled line.
class TFloatTypeVariable : public TExprWord {
public:
    TFloatTypeVariable(std::string_view name, float* cell);
    bool CanVary() const override { return true; }
    float* ValueAddress() override { return m_cell; }
    bool IsOperand() const override { return true; }

private:
    float* m_cell;
};

// A quoted text; its name is the token with the quotes, its value the text between them.
class TStringConstant : public TExprWord {
public:
    TStringConstant(std::string_view token, std::string value);
    std::string_view AsString() const override { return m_value; }
    TExprResultType ResultType() const override { return TExprResultType::String; }
    bool IsOperand() const override { return true; }

private:
    std::string m_value;
};

class TLeftBracket : public TExprWord {
public:
    TLeftBracket() : TExprWord("(", nullptr) {}
    TExprResultType ResultType() const override { return TExprResultType::LeftBracket; }
};

class TRightBracket : public TExprWord {
public:
    TRightBracket() : TExprWord(")", nullptr) {}
    TExprResultType ResultType() const override { return TExprResultType::RightBracket; }
};

// The argument separator, named by the character in use.
class TComma : public TExprWord {
public:
    explicit TComma(char separator) : TExprWord(std::string_view(&separator, 1), nullptr) {}
    TExprResultType ResultType() const override { return TExprResultType::ArgSeparator; }
};

// An operator (written beside its operands) or a named function (written before a bracketed
// argument list, priority 0). A lower priority number binds tighter.
// NOTE: not the animation function glint::TFunction; the evaluator's words keep their own
// namespace because both bear the name.
class TFunction : public TExprWord {
public:
    // Raises "Too many arguments" beyond kMaxArgs.
    TFunction(std::string_view name, std::string_view description, ExprRoutine routine,
              int argCount, int priority, bool isOperator);

    bool IsOperator() const override { return m_isOperator; }
    int ArgCount() const override { return m_argCount; }
    std::string_view Description() const override { return m_description; }
    int GetPriority() const { return m_priority; }

private:
    std::string m_description;
    int m_argCount;
    int m_priority;
    bool m_isOperator;
};

// The operators that write their first operand.
class TStoringOperator : public TFunction {
public:
    TStoringOperator(std::string_view name, std::string_view description, ExprRoutine routine, int argCount,
                     int priority)
        : TFunction(name, description, routine, argCount, priority, true)
    {
    }
    bool StoresIntoFirstArgument() const override { return true; }
};

// The random functions: never folded.
class TVaryingFunction : public TFunction {
public:
    using TFunction::TFunction;
    bool CanVary() const override { return true; }
};

// Comparison and logic operators.
class TBooleanFunction : public TFunction {
public:
    using TFunction::TFunction;
    TExprResultType ResultType() const override { return TExprResultType::Boolean; }
};

// The routine of a string function: one or two texts in (the second empty with one), a number
// out.
using StringRoutine = float (*)(std::string_view first, std::string_view second);

// A function over string constants. The word in the word list is a pattern; compiling makes
// an instance of it holding its operands, which then stands in the line as one word.
class TSimpleStringFunction : public TFunction {
public:
    TSimpleStringFunction(std::string_view name, std::string_view description,
                          StringRoutine routine);

    bool CanVary() const override;
    bool IsInstance() const { return m_instance; }
    // A copy of this function bound to one or two string operands (owned by the caller).
    virtual std::unique_ptr<TSimpleStringFunction> MakeInstance(TExprWord* first,
                                                                TExprWord* second) const;

    // The value for the bound operands.
    float Compute() const;

protected:
    void BindOperands(TExprWord* first, TExprWord* second);
    StringRoutine StringRoutineOf() const { return m_stringRoutine; }

private:
    StringRoutine m_stringRoutine;
    TExprWord* m_first = nullptr;
    TExprWord* m_second = nullptr;
    bool m_instance = false;
};

// The same, varying on every evaluation.
class TVaryingStringFunction : public TSimpleStringFunction {
public:
    using TSimpleStringFunction::TSimpleStringFunction;
    bool CanVary() const override { return true; }
    std::unique_ptr<TSimpleStringFunction> MakeInstance(TExprWord* first,
                                                        TExprWord* second) const override;
};

// A comparison of two string constants by one of "=", "<>", "<", ">", "<=", ">=", "in".
class TLogicalStringOper : public TSimpleStringFunction {
public:
    // Raises name + " is not a valid string operand" for any other operator name.
    TLogicalStringOper(std::string_view operatorName, TExprWord* left, TExprWord* right);
    TExprResultType ResultType() const override { return TExprResultType::Boolean; }
};

// An owning list (clearing frees the words) and a non-owning one.
using TOCollection = std::vector<std::unique_ptr<TExprWord>>;
using TNoOwnerCollection = std::vector<TExprWord*>;
// The words of the line being compiled; the word list or the line owns them.
using TExprCollection = TNoOwnerCollection;

// An owning list sorted by name, names compared without regard to case, no duplicates.
class TSortedCollection {
public:
    TExprWord* Find(std::string_view name) const;
    // Keeps the word unless its name is present already (then the word is freed); answers
    // whether it was kept.
    bool Insert(std::unique_ptr<TExprWord> word);
    // Takes the word of that name out of the list; empty when there is none.
    std::unique_ptr<TExprWord> Remove(std::string_view name);
    std::size_t Count() const { return m_words.size(); }

private:
    std::map<std::string, std::unique_ptr<TExprWord>, std::less<>> m_words;
};
using TExpressList = TSortedCollection;

// ASCII letters lower-cased, every other byte unchanged.
std::string LowerAscii(std::string_view text);

} // namespace glint::expr
