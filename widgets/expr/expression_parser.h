// The expression evaluator of "function_eval": compiles lines such as "y := x * 2" once into
// flat chains of float operations whose variables are bound to cell addresses, and evaluates
// them as often as needed without parsing, allocating or touching a string.
//
// Use:  TExpressionParser p;  p.SetDecimalSeparator('.');  p.SetArgSeparator(',');
//       p.AddVariable("x", &cellX);  p.AddExpressions(text);  ...  p.EvaluateAll();
// Compiling and evaluating raise TExprError on failure; an evaluation that fails may already
// have written the cells assigned by the lines before the failing operation.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "widgets/expr/expr_word.h"

namespace glint::expr {

// Bounds on what data can make the compiler do.
inline constexpr std::size_t kMaxLineLength = 4096;   // characters of one line
inline constexpr std::size_t kMaxTextLength = 65536;  // characters of a multi-line text
inline constexpr int kMaxNestingDepth = 64;           // brackets, and operands inside operands

class TCustomExpressionParser {
public:
    // The decimal separator follows the C locale's, the argument separator is "," (";" when
    // that would clash); then the whole vocabulary is defined.
    TCustomExpressionParser();
    virtual ~TCustomExpressionParser();
    TCustomExpressionParser(const TCustomExpressionParser&) = delete;
    TCustomExpressionParser& operator=(const TCustomExpressionParser&) = delete;

    // Binds a variable to a cell that must outlive the compiled lines. A word of that name is
    // replaced (see AddWord). A null cell makes a variable without storage: the name is known,
    // but a line that names it does not compile.
    void AddVariable(std::string_view name, float* cell);
    // Puts the word into the word list. A word of the same name is replaced: compiled lines
    // are re-pointed to the new word, and the old one is freed. Raises (changing nothing) when
    // the two words differ in their argument count.
    void AddWord(std::unique_ptr<TExprWord> word);
    void AddStringFunction(std::string_view name, std::string_view description,
                           StringRoutine routine);

    // The two may not be the same character; setting one to the other's value moves the other
    // ("," gives way to ";" or "." and anything else to ",").
    void SetDecimalSeparator(char separator);
    void SetArgSeparator(char separator);
    char GetDecimalSeparator() const { return m_decimalSeparator; }
    char GetArgSeparator() const { return m_argSeparator; }

    // Constant folding, on at creation.
    void SetOptimize(bool on) { m_optimize = on; }

    const TExprWord* FindWord(std::string_view name) const { return m_words.Find(name); }

protected:
    struct CompiledLine {
        std::string text;
        std::vector<TExprNode> chain; // never empty; the value is the last node's result
        TOCollection constants;      // numbers, strings, folded values made for this line
    };

    // Compiles one line; raises TExprError, and then leaves the word list as it was.
    std::unique_ptr<CompiledLine> CompileExpression(std::string_view text);
    // Re-points compiled lines from the old word to the new one (nothing to re-point here).
    virtual void ReplaceExprWord(TExprWord& oldWord, TExprWord& newWord);
    void DefineWords();

    TExpressList m_words;

private:
    class LineCompiler;

    char m_hexPrefix = '$';
    char m_decimalSeparator = '.';
    char m_argSeparator = ',';
    bool m_optimize = true;
};

class TExpressionParser : public TCustomExpressionParser {
public:
    TExpressionParser() = default;
    ~TExpressionParser() override;

    // Compiles one line and appends it; answers its index, which becomes the current line,
    // or -1 for an empty text. Raises TExprError when it does not compile.
    int AddExpression(std::string_view text);
    // Compiles every line of the text (CR, LF or CR LF breaks; blank lines and lines that
    // begin with "//" are skipped), all or nothing: when one line fails, every compiled line
    // is dropped and the failure is raised. Answers whether a line was added.
    bool AddExpressions(std::string_view text);

    // The value of one line; NaN for an index below 0. Raises TExprError when an operation
    // fails or the index is past the last line.
    float Evaluate(int index);
    // Every line in order; the value of the last, 0 when there are none.
    float EvaluateAll();

    int ExpressionCount() const { return static_cast<int>(m_lines.size()); }
    void ClearExpressions();
    // The text of the current line; empty when there is none.
    std::string GetExpressionText() const;

protected:
    void ReplaceExprWord(TExprWord& oldWord, TExprWord& newWord) override;

private:
    std::vector<std::unique_ptr<CompiledLine>> m_lines;
    int m_currentLine = -1;
};

} // namespace glint::expr
