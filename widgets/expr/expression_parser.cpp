/*
 * Compiles lines of math text into flat chains of operations and runs them. A LineCompiler made
 * for one line cuts the text into words, rewrites signs, "not" runs and string operations, builds
 * a tree by priority, folds its constant parts and writes the rest out as an array whose nodes
 * hold raw addresses of operands and earlier results. The lines of a parser share its word list,
 * so a variable first met in one line is the same cell in the next. A failed compile takes its new
 * variables back. Changed separators affect later compiles only, while replacing a word in
 * TExpressionParser also repoints chains already compiled.
 */
#include "widgets/expr/expression_parser.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <typeinfo>

#include "engine/foundation/convert.h"
#include "engine/foundation/text.h"

namespace glint::expr {

namespace {

constexpr std::string_view kPrefix = "Error in math expression: ";
// Operands inside operands (each bracket level takes at least one; priorities a few more).
constexpr int kMaxTreeDepth = 4 * kMaxNestingDepth;

// Puts the common prefix before the message. The bracket count and argument limit checks throw
// TExprError directly, so their messages come without it.
[[noreturn]] void Fail(std::string_view message)
{
    std::string text(kPrefix);
    text += message;
    throw TExprError(text);
}

std::string_view StatusText(TEvalStatus status)
{
    switch (status) {
    case TEvalStatus::Ok: return "no failure";
    case TEvalStatus::InvalidOperation: return "invalid floating point operation";
    case TEvalStatus::DivisionByZero: return "floating point division by zero";
    case TEvalStatus::Overflow: return "floating point overflow";
    case TEvalStatus::IntegerDivisionByZero: return "division by zero";
    case TEvalStatus::IntegerOverflow: return "integer overflow";
    }
    // Reached only by a value outside the enumerators; with no default label above, a compiler can
    // warn when a new status is left out of the switch.
    return "failure";
}

// Names the failing word before the reason: a "div" node that meets a whole zero gives "Error in
// math expression: div: division by zero".
[[noreturn, gnu::cold]] void RaiseEvalFailure(const TExprNode& node, TEvalStatus status)
{
    std::string message = node.word ? node.word->GetName() : std::string("?");
    message += ": ";
    message += StatusText(status);
    Fail(message);
}

// Runs the nodes in array order, which puts operands before the operations that read them. Needs a
// chain of at least one node, which Linearize guarantees by giving even a lone operand a node. The
// chain is not const because each node keeps its result inside itself, where later nodes read it.
// A failure throws at once, so the nodes after it do not run.
inline float RunChain(std::vector<TExprNode>& chain)
{
    for (TExprNode& node : chain) {
        const TEvalStatus status = node.routine(node);
        if (status != TEvalStatus::Ok) [[unlikely]]
            RaiseEvalFailure(node, status);
    }
    return chain.back().result;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The text is lower-cased before it is read.
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f'); }
bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }
bool IsIdentifierChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }

bool IsLeft(const TExprWord* w) { return w->ResultType() == TExprResultType::LeftBracket; }
bool IsRight(const TExprWord* w) { return w->ResultType() == TExprResultType::RightBracket; }
bool IsSeparator(const TExprWord* w) { return w->ResultType() == TExprResultType::ArgSeparator; }
bool IsString(const TExprWord* w) { return dynamic_cast<const TStringConstant*>(w) != nullptr; }
bool IsSign(const TExprWord* w) { return w->GetName() == "-" || w->GetName() == "+"; }
// A constant read from a number in the text (not a named, folded or generated one).
bool IsNumberConstant(const TExprWord* w) { return typeid(*w) == typeid(TFloatTypeConstant); }

// A word that is no TFunction counts as 0, the same number a named function has.
int PriorityOf(const TExprWord* w)
{
    const auto* function = dynamic_cast<const TFunction*>(w);
    return function ? function->GetPriority() : 0;
}

// Decides which maker turns the token into a word; Other goes through the word list, the remaining
// kinds become constants of the line.
enum class TTokenKind { Other, Number, Hex, String };

} // namespace

// Turns one line into a chain: tokens, then the transformed word list, then a tree by
// priorities, folded and flattened. Everything it makes for the line goes into the line's
// constants; the generated variables it adds to the word list are listed in `created`, so
// that a failed compile can take them out again.
class TCustomExpressionParser::LineCompiler {
public:
    // Holds references only, and Run never empties the collected words and nodes, so one object
    // serves one line.
    LineCompiler(TCustomExpressionParser& parser, CompiledLine& line,
                 std::vector<std::string>& created)
        : m_parser(parser), m_line(line), m_created(created)
    {
    }

    // The order of the steps matters. Brackets are matched after the transformation, because that
    // shifts word positions, and arguments are checked before folding and flattening, which follow
    // child indexes without testing for -1.
    void Run(std::string_view text)
    {
        m_text = text;
        // The lowered copy is a temporary that lives until Tokenize returns, which is enough
        // because words copy the names they are given. Quoted texts are lowered along with the
        // rest; m_text keeps the original case for error messages.
        Tokenize(LowerAscii(TrimBlanks(text)));
        if (m_words.empty()) SyntaxError();
        TransformWords();
        MatchBrackets();
        const int root = MakeTree(0, static_cast<int>(m_words.size()) - 1, 0);
        CheckArguments();
        if (m_parser.m_optimize) Fold(root);
        Linearize(root);
    }

private:
    // Children are indexes into m_nodes, not pointers, because that vector moves as it grows.
    struct TreeNode {
        TExprWord* word = nullptr;
        // -1 marks an operand not yet supplied. The list must keep pace with kMaxArgs: a slot left
        // out would start as 0, which is a real node index, and CheckArguments would take it as
        // filled.
        std::array<int, kMaxArgs> args{-1, -1, -1, -1, -1, -1};
        bool leaf = false;
    };

    [[noreturn]] void SyntaxError() const
    {
        Fail("Syntax error in expression " + m_text);
    }

    // Hands the word to the line and returns a plain pointer. The pointer stays good when the
    // vector grows, since only the unique_ptr moves, and it lives as long as the line.
    TExprWord* Own(std::unique_ptr<TExprWord> word)
    {
        TExprWord* raw = word.get();
        m_line.constants.push_back(std::move(word));
        return raw;
    }

    // For words the compiler itself puts in. Unlike LookUp it never creates a variable: a missing
    // name fails the compile.
    TExprWord* Vocabulary(std::string_view name) const
    {
        TExprWord* word = m_parser.m_words.Find(name);
        if (!word) SyntaxError();
        return word;
    }

    // ---- tokens ----

    void Tokenize(std::string_view s)
    {
        const char decimal = m_parser.m_decimalSeparator;
        const std::size_t n = s.size();
        std::size_t i = 0;
        auto digits = [&] {
            while (i < n && IsDigit(s[i])) ++i;
        };
        // Shared by decimal and hex numbers. Directly after hex digits an "e" cannot start an
        // exponent, as it was already taken as a digit: "$1e2" is 482. After a fraction it can:
        // with "." as separator "$1f.8e2" reads as 31.8e2, which is 3180.
        auto fractionAndExponent = [&] {
            if (i < n && s[i] == decimal) {
                ++i;
                digits();
            }
            if (i < n && s[i] == 'e') {
                ++i;
                if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
                digits();
            }
        };
        while (i < n) {
            if (s[i] == ' ') {
                ++i;
                continue;
            }
            const std::size_t start = i;
            const char c = s[i];
            TTokenKind kind = TTokenKind::Other;
            std::size_t hexEnd = 0;
            // Needs a hex digit right after the prefix to be a number. With "$" as prefix "$1f" is
            // one, while "$x1" falls to the other branch and is looked up as a name.
            if (c == m_parser.m_hexPrefix) {
                ++i;
                if (i < n && IsHexDigit(s[i])) {
                    while (i < n && IsHexDigit(s[i])) ++i;
                    // Remembers where the hex digits stop, because the fraction and exponent
                    // behind them are read as decimal text.
                    hexEnd = i;
                    fractionAndExponent();
                    kind = TTokenKind::Hex;
                } else {
                    while (i < n && IsIdentifierChar(s[i])) ++i;
                }
            } else if (c == decimal || IsDigit(c)) {
                digits();
                fractionAndExponent();
                kind = TTokenKind::Number;
            } else if (c == '\'') {
                ++i;
                while (i < n && s[i] != '\'') ++i;
                // Steps over the closing quote if there is one; a text left open runs to the end
                // of the line, and MakeString copes with both.
                if (i < n) ++i;
                kind = TTokenKind::String;
            } else if (IsLetter(c) || c == '_') {
                while (i < n && IsIdentifierChar(s[i])) ++i;
            } else if (c == '<' || c == '>' || c == '=') {
                ++i;
                // Takes any pairing of the three characters as one token, so "=<" or "==" is
                // looked up whole and not as two operators.
                if (i < n && (s[i] == '<' || s[i] == '=' || s[i] == '>')) ++i;
            } else if (c == '!') {
                ++i;
                if (i < n && s[i] == '=') ++i;
            } else if (c == '&' || c == '|') {
                ++i;
                // Only a doubled character joins: "&&" is one token, "&|" is two.
                if (i < n && s[i] == c) ++i;
            } else if (c == ':') {
                ++i;
                if (i < n && s[i] == '=') ++i;
            } else if (c == '+' || c == '-') {
                ++i;
                // "++" and "--" are one token only while the vocabulary has them.
                if (i < n && s[i] == c && m_parser.m_words.Find(std::string(2, c))) ++i;
            } else {
                ++i;
            }
            const std::string_view raw = s.substr(start, i - start);
            const std::string_view token = TrimBlanks(raw);
            // A character that TrimBlanks removes but the test for a space above let through ends
            // here as an empty token and makes no word.
            if (token.empty()) continue;
            switch (kind) {
            case TTokenKind::Number: m_words.push_back(MakeNumber(token, token)); break;
            case TTokenKind::Hex: m_words.push_back(MakeHexNumber(token, hexEnd - start)); break;
            case TTokenKind::String: m_words.push_back(MakeString(token)); break;
            case TTokenKind::Other: m_words.push_back(LookUp(token)); break;
            }
        }
    }

    // `text` uses the evaluator's decimal separator; the constant is named by it.
    TExprWord* MakeNumber(std::string_view text, std::string_view token)
    {
        std::string plain(text);
        if (m_parser.m_decimalSeparator != '.')
            for (char& c : plain)
                if (c == m_parser.m_decimalSeparator) c = '.';
        const std::optional<double> value = ParseFloat(plain);
        if (!value) Fail("Invalid number " + std::string(token));
        // Checked again after narrowing: 1e39 is finite as a double but too large for a float, and
        // is refused.
        const float single = static_cast<float>(*value);
        if (!std::isfinite(single)) Fail("Invalid number " + std::string(token));
        return Own(std::make_unique<TFloatTypeConstant>(text, single));
    }

    // "$" hex digits, then the fraction and exponent as for a decimal number.
    TExprWord* MakeHexNumber(std::string_view token, std::size_t hexEnd)
    {
        const std::string_view hexDigits = token.substr(1, hexEnd - 1);
        // Sixteen digits of four bits each fill the 64-bit value; a seventeenth would push the
        // first one out.
        if (hexDigits.size() > 16) Fail("Invalid number " + std::string(token));
        uint64_t value = 0;
        for (char c : hexDigits)
            value = (value << 4) | static_cast<uint64_t>(IsDigit(c) ? c - '0' : c - 'a' + 10);
        const std::string text = std::to_string(value) + std::string(token.substr(hexEnd));
        return MakeNumber(text, token);
    }

    // Drops the opening quote and, when present, the closing one. The token '' gives an empty
    // text; the emptiness test covers a lone quote, where nothing is left to look at.
    TExprWord* MakeString(std::string_view token)
    {
        std::string_view value = token.substr(1);
        if (!value.empty() && value.back() == '\'') value.remove_suffix(1);
        return Own(std::make_unique<TStringConstant>(token, std::string(value)));
    }

    // Any token without a word, punctuation included, becomes a generated variable. It goes into
    // the shared word list at once, so a second use in the same line finds it and its name is
    // recorded in m_created only once.
    TExprWord* LookUp(std::string_view token)
    {
        if (TExprWord* word = m_parser.m_words.Find(token)) return word;
        auto generated = std::make_unique<TGeneratedVariable>(token);
        TExprWord* raw = generated.get();
        m_parser.m_words.Insert(std::move(generated));
        m_created.emplace_back(token);
        return raw;
    }

    // ---- word transformation ----

    void CheckBrackets() const
    {
        int open = 0;
        int close = 0;
        int depth = 0;
        for (const TExprWord* w : m_words) {
            if (IsLeft(w)) {
                ++open;
                if (++depth > kMaxNestingDepth) Fail("Expression nested too deeply");
            } else if (IsRight(w)) {
                ++close;
                --depth;
            }
        }
        if (open != close) throw TExprError("Unequal brackets");
    }

    // Tells whether a sign at i has no left operand: at the start, after a separator or left
    // bracket, or after an operator of two operands. After an operator of one operand the sign
    // stays binary, so a postfix operator can be followed by a subtraction.
    bool IsUnaryPlace(std::size_t i) const
    {
        if (i == 0) return true;
        const TExprWord* prev = m_words[i - 1];
        return IsSeparator(prev) || IsLeft(prev) || (prev->IsOperator() && prev->ArgCount() == 2);
    }

    // Walks the words once, rewriting signs, "not" runs and whole powers in place and refusing
    // neighbours that cannot stand together. Each check looks at a word and the one after it, so
    // it runs on the left word already rewritten and the right one still as read.
    void TransformWords()
    {
        CheckBrackets();
        std::size_t i = 0;
        while (i < m_words.size()) {
            TExprWord* w = m_words[i];
            if (IsSign(w) && IsUnaryPlace(i)) {
                // Merges the whole run of signs into one unary word by counting the minuses: "- -
                // -3" has three and becomes "-@", "- + -3" has two and becomes "+@". The tokenizer
                // cannot produce these names, since it ends the token before "@".
                std::size_t end = i;
                int minus = 0;
                while (end < m_words.size() && IsSign(m_words[end])) {
                    if (m_words[end]->GetName() == "-") ++minus;
                    ++end;
                }
                w = Vocabulary(minus % 2 ? "-@" : "+@");
                m_words.erase(m_words.begin() + static_cast<std::ptrdiff_t>(i),
                              m_words.begin() + static_cast<std::ptrdiff_t>(end));
                m_words.insert(m_words.begin() + static_cast<std::ptrdiff_t>(i), w);
            }
            if (w->GetName() == "not" &&
                (i == 0 || IsLeft(m_words[i - 1]) || m_words[i - 1]->IsOperator())) {
                // Negations cancel in pairs, so one "not" stays for an odd run and none for an
                // even one: three become one, two disappear.
                std::size_t end = i;
                while (end < m_words.size() && m_words[end]->GetName() == "not") ++end;
                const std::size_t run = end - i;
                m_words.erase(m_words.begin() + static_cast<std::ptrdiff_t>(i + run % 2),
                              m_words.begin() + static_cast<std::ptrdiff_t>(end));
                // An even run vanished: the word now here is looked at afresh.
                if (run % 2 == 0) continue;
            }
            const TExprWord* next = i + 1 < m_words.size() ? m_words[i + 1] : nullptr;
            if (next && w->IsOperand() && next->IsOperand())
                Fail(w->GetName() + " two space limited variables/constants");
            // Comes before the general test for an operand followed by a bracket, which would also
            // match but would not say that the function is unknown.
            if (next && IsLeft(next) && dynamic_cast<const TGeneratedVariable*>(w))
                Fail(w->GetName() + " is an unknown function");
            if (IsLeft(w) && (!next || IsRight(next))) Fail("Empty brackets ()");
            if (next && IsRight(w) && IsLeft(next)) Fail("Missing operand between )(");
            if (next && IsRight(w) && next->IsOperand())
                Fail("Missing operand between ) and constant/variable");
            if (next && w->IsOperand() && IsLeft(next))
                Fail("Missing operand between constant/variable and (");
            // Chooses the separate power word when the exponent is a plain number written without
            // a decimal separator: "x^2" gets "^@", while "x^2.5" and "x^y" keep "^". In "x^-2"
            // the next word is still the sign, so "^" stays there too.
            if (next && w->GetName() == "^" && IsNumberConstant(next) &&
                next->GetName().find(m_parser.m_decimalSeparator) == std::string::npos)
                m_words[i] = Vocabulary("^@");
            ++i;
        }
        // Runs last because it shortens the list and the checks above need the quoted texts still
        // standing as operands.
        MakeStringOperations();
    }

    // Puts one word in place of `count` words starting at `from`, which must all exist. The
    // iterator to the first stays valid because only elements behind it are erased.
    void Replace(std::size_t from, std::size_t count, TExprWord* word)
    {
        const auto first = m_words.begin() + static_cast<std::ptrdiff_t>(from);
        m_words.erase(first + 1, first + static_cast<std::ptrdiff_t>(count));
        m_words[from] = word;
    }

    // String constants only ever meet in these forms; each becomes one word.
    void MakeStringOperations()
    {
        // Goes from right to left because Replace removes words only behind k, so positions not
        // yet visited keep their index. The size is read anew in each round for the same reason.
        for (std::size_t k = m_words.size(); k-- > 0;) {
            const std::size_t size = m_words.size();
            TExprWord* w = m_words[k];
            const auto* function = dynamic_cast<const TSimpleStringFunction*>(w);
            if (function && !function->IsInstance()) {
                if (k + 5 < size && IsLeft(m_words[k + 1]) && IsString(m_words[k + 2]) &&
                    IsSeparator(m_words[k + 3]) && IsString(m_words[k + 4]) &&
                    IsRight(m_words[k + 5])) {
                    // The new instance keeps plain pointers to its texts, which is sound because
                    // the line owns texts and instance alike.
                    Replace(k, 6, Own(function->MakeInstance(m_words[k + 2], m_words[k + 4])));
                } else if (k + 3 < size && IsLeft(m_words[k + 1]) && IsString(m_words[k + 2]) &&
                           IsRight(m_words[k + 3])) {
                    Replace(k, 4, Own(function->MakeInstance(m_words[k + 2], nullptr)));
                }
            } else if (IsString(w) && k + 2 < size && m_words[k + 1]->IsOperator() &&
                       IsString(m_words[k + 2])) {
                Replace(k, 3, Own(std::make_unique<TLogicalStringOper>(
                                  m_words[k + 1]->GetName(), w, m_words[k + 2])));
            }
        }
        // A text has no numeric value, and a string function needs texts.
        for (const TExprWord* w : m_words) {
            // Runs after all replacements, so a text or an unbound string function found now was
            // in none of the accepted forms.
            if (IsString(w)) Fail("String " + w->GetName() + " outside a string operation");
            const auto* function = dynamic_cast<const TSimpleStringFunction*>(w);
            if (function && !function->IsInstance())
                Fail(w->GetName() + " needs string constants");
        }
    }

    // ---- tree ----

    void MatchBrackets()
    {
        m_match.assign(m_words.size(), -1);
        std::vector<int> open;
        for (int i = 0; i < static_cast<int>(m_words.size()); ++i) {
            if (IsLeft(m_words[static_cast<std::size_t>(i)])) {
                open.push_back(i);
            } else if (IsRight(m_words[static_cast<std::size_t>(i)])) {
                if (open.empty()) SyntaxError();
                m_match[static_cast<std::size_t>(open.back())] = i;
                open.pop_back();
            }
        }
    }

    TExprWord* WordAt(int i) const { return m_words[static_cast<std::size_t>(i)]; }
    int MatchOf(int i) const { return m_match[static_cast<std::size_t>(i)]; }
    TreeNode& Node(int i) { return m_nodes[static_cast<std::size_t>(i)]; }

    // Returns an index. A TreeNode reference held across this call may dangle, because push_back
    // can move the array; callers therefore fetch Node(...) again afterwards.
    int NewNode(TExprWord* word, bool leaf)
    {
        if (word->ArgCount() > kMaxArgs) throw TExprError("Too many arguments");
        TreeNode node;
        node.word = word;
        node.leaf = leaf;
        m_nodes.push_back(node);
        return static_cast<int>(m_nodes.size()) - 1;
    }

    // The first word of the range, outside brackets, that takes arguments.
    int FindOperator(int lo, int hi) const
    {
        for (int i = lo; i <= hi; ++i) {
            if (IsLeft(WordAt(i))) i = MatchOf(i);
            else if (WordAt(i)->ArgCount() > 0) return i;
        }
        return -1;
    }

    // Where the operand that starts at `from` ends: the next word outside brackets that takes
    // arguments and binds no tighter than `priority`; hi + 1 when none does.
    int FindStop(int from, int hi, int priority) const
    {
        for (int i = from; i <= hi; ++i) {
            if (IsLeft(WordAt(i))) i = MatchOf(i);
            else if (WordAt(i)->ArgCount() > 0 && PriorityOf(WordAt(i)) >= priority) return i;
        }
        return hi + 1;
    }

    // An empty range is left for CheckArguments to report, so a trailing "3*" fails there. It is
    // also the normal case behind a function's bracket or a postfix operator, where nothing more
    // is expected.
    void AttachOperand(int node, int slot, int from, int to, int depth)
    {
        if (from > to) return;
        if (slot >= Node(node).word->ArgCount()) SyntaxError(); // more operands than it takes
        const int operand = MakeTree(from, to, depth + 1);
        Node(node).args[static_cast<std::size_t>(slot)] = operand;
    }

    // Builds the tree for the words lo to hi, both included, and returns its root. The first
    // operator outside brackets takes what stands before it and one operand after it; the loop at
    // the end then wraps that tree in each following operator that binds no tighter.
    int MakeTree(int lo, int hi, int depth)
    {
        if (depth > kMaxTreeDepth) Fail("Expression nested too deeply");
        // Strips only a pair that encloses the whole range: "((a))" loses both, but "(a)+(b)"
        // keeps its brackets because the first one closes before hi.
        while (lo < hi && IsLeft(WordAt(lo)) && MatchOf(lo) == hi) {
            ++lo;
            --hi;
        }
        if (lo > hi) SyntaxError();
        if (lo == hi) {
            TExprWord* w = WordAt(lo);
            // Only operands are leaves. A word without arguments but with a routine still has to
            // run as an operation, and brackets or separators, having no routine, are refused.
            if (w->IsOperand()) return NewNode(w, true);
            if (w->GetRoutine()) return NewNode(w, false); // a function of no arguments
            SyntaxError();
        }
        const int p = FindOperator(lo, hi);
        if (p < 0) SyntaxError();
        TExprWord* w = WordAt(p);
        const int node = NewNode(w, false);
        int slot = 0;
        int next = p + 1;
        if (!w->IsOperator()) {
            // A named function stands first and takes the groups of the bracket after it.
            if (p > lo || p + 1 > hi || !IsLeft(WordAt(p + 1))) SyntaxError();
            const int close = MatchOf(p + 1);
            int start = p + 2;
            int group = 0;
            // Includes the closing bracket so that it ends the last group. In "f(1,(2+3))" the
            // separator ends group 0 with "1"; the inner bracket is jumped over, so the final one
            // ends group 1 with "(2+3)". An empty group leaves its slot at -1.
            for (int i = p + 2; i <= close; ++i) {
                if (i == close || IsSeparator(WordAt(i))) {
                    if (group < w->ArgCount() && i > start) {
                        // Built before the node is fetched, since the recursion adds nodes and may
                        // move the array.
                        const int argument = MakeTree(start, i - 1, depth + 1);
                        Node(node).args[static_cast<std::size_t>(group)] = argument;
                    }
                    ++group;
                    start = i + 1;
                } else if (IsLeft(WordAt(i))) {
                    i = MatchOf(i);
                }
            }
            // Marks every slot as used, so a further operand straight after the closing bracket is
            // refused by AttachOperand.
            slot = w->ArgCount();
            next = close + 1;
        } else if (p > lo) {
            const int first = MakeTree(lo, p - 1, depth + 1);
            Node(node).args[0] = first;
            slot = 1;
        }
        // After a named function, whose priority is 0, the next operator of any priority from 0 up
        // stops the search: in "f(x)*2" the stop is "*", nothing is attached to f, and the loop
        // below makes f the left operand of "*".
        int stop = FindStop(next, hi, PriorityOf(w));
        AttachOperand(node, slot, next, stop - 1, depth);
        int tree = node;
        // Equal priorities group from the left: the tree so far becomes the first operand.
        while (stop <= hi) {
            TExprWord* op = WordAt(stop);
            if (!op->IsOperator()) SyntaxError();
            // In "8-3-2" the first "-" already holds 8 and 3; it becomes slot 0 of the second "-",
            // which then takes 2, giving 3 and not 7.
            const int parent = NewNode(op, false);
            Node(parent).args[0] = tree;
            next = stop + 1;
            stop = FindStop(next, hi, PriorityOf(op));
            AttachOperand(parent, 1, next, stop - 1, depth);
            tree = parent;
        }
        return tree;
    }

    // Runs over every node before anything follows the indexes, so Fold and Emit can rely on all
    // slots up to ArgCount being filled. The store check comes after the slot check because it
    // reads args[0].
    void CheckArguments()
    {
        for (const TreeNode& node : m_nodes) {
            if (node.leaf) continue;
            for (int k = 0; k < node.word->ArgCount(); ++k)
                if (node.args[static_cast<std::size_t>(k)] < 0)
                    Fail("Syntax error: function or operand has too few arguments");
            if (node.word->StoresIntoFirstArgument()) CheckStoreTarget(node);
        }
    }

    // A named constant belongs to the evaluator, not to the line: written by a line (folded,
    // even at compile time) it would keep the new value for every later line. A number is the
    // line's own and may be written ("--3" is 2).
    void CheckStoreTarget(const TreeNode& node)
    {
        const TreeNode& target = Node(node.args[0]);
        if (target.leaf && dynamic_cast<const TConstant*>(target.word))
            Fail(target.word->GetName() + " is a constant and cannot be changed by " + node.word->GetName());
    }

    // The address is put into an operation and read whenever that runs, so it must stay valid as
    // long as the line. A bound variable with a null cell gets its own message; another operand
    // without a value address, such as a text, is a syntax error.
    float* LeafAddress(int index)
    {
        TExprWord* word = Node(index).word;
        float* address = word->ValueAddress();
        if (!address && dynamic_cast<const TFloatTypeVariable*>(word))
            Fail("variable " + LowerAscii(word->GetName()) + " has no storage");
        if (!address) SyntaxError();
        return address;
    }

    // Folds constant subtrees bottom-up; answers whether the subtree can vary.
    bool Fold(int index)
    {
        if (Node(index).leaf) return Node(index).word->CanVary();
        bool varies = Node(index).word->CanVary();
        // Visits every child even once one is known to vary, so constant parts beside a variable
        // still shrink: "x*(2+3)" becomes x times the constant 5.
        for (int k = 0; k < Node(index).word->ArgCount(); ++k)
            if (Fold(Node(index).args[static_cast<std::size_t>(k)])) varies = true;
        if (varies) return true;

        TreeNode& node = Node(index);
        TExprNode op;
        op.routine = node.word->GetRoutine();
        op.word = node.word;
        if (!op.routine) SyntaxError();
        // Each child is a leaf by now: either it was one, or its own Fold call returned false
        // after turning it into one.
        for (int k = 0; k < node.word->ArgCount(); ++k)
            op.args[static_cast<std::size_t>(k)] = LeafAddress(node.args[static_cast<std::size_t>(k)]);
        // Runs the real routine at compile time, so a constant part that fails makes the compile
        // fail, not a later evaluation.
        const TEvalStatus status = op.routine(op);
        if (status != TEvalStatus::Ok) RaiseEvalFailure(op, status);
        const std::string name = FormatFloat(op.result);
        // Keeps the result type, so a folded comparison still counts as boolean. The new constant
        // joins the line's words, and the node becomes a leaf with its former children detached.
        if (node.word->ResultType() == TExprResultType::Boolean)
            node.word = Own(std::make_unique<TBooleanConstant>(name, op.result));
        else
            node.word = Own(std::make_unique<TFloatTypeConstant>(name, op.result));
        node.leaf = true;
        node.args.fill(-1);
        return false;
    }

    // Postfix order; a leaf is no operation of its own, its parent reads its value directly.
    void Linearize(int root)
    {
        std::vector<TExprNode>& chain = m_line.chain;
        if (Node(root).leaf) {
            // RunChain returns the last node's result, so a line that is just an operand needs one
            // node that copies it.
            TExprNode copy;
            copy.routine = CopyValue;
            copy.word = Node(root).word;
            copy.args[0] = LeafAddress(root);
            chain.push_back(copy);
            return;
        }
        // Nodes point at earlier nodes' results: the array must never move.
        chain.reserve(m_nodes.size());
        // Maps tree nodes to their place in the chain. The space reserved is enough because each
        // tree node adds at most one operation, and leaves and folded children add none.
        m_position.assign(m_nodes.size(), -1);
        Emit(root);
    }

    // Emits the operations below first, so their positions are known when this one takes its
    // addresses. For "a*b+c" the product lands at 0 and the sum at 1, whose args[0] is the result
    // field of element 0 and args[1] the address of c.
    void Emit(int index)
    {
        for (int k = 0; k < Node(index).word->ArgCount(); ++k) {
            const int child = Node(index).args[static_cast<std::size_t>(k)];
            if (!Node(child).leaf) Emit(child);
        }
        const TreeNode& node = Node(index);
        TExprNode op;
        op.routine = node.word->GetRoutine();
        op.word = node.word;
        if (!op.routine) SyntaxError();
        std::vector<TExprNode>& chain = m_line.chain;
        for (int k = 0; k < node.word->ArgCount(); ++k) {
            const int child = node.args[static_cast<std::size_t>(k)];
            op.args[static_cast<std::size_t>(k)] =
                Node(child).leaf ? LeafAddress(child)
                                 : &chain[static_cast<std::size_t>(
                                              m_position[static_cast<std::size_t>(child)])]
                                        .result;
        }
        m_position[static_cast<std::size_t>(index)] = static_cast<int>(chain.size());
        chain.push_back(op);
    }

    TCustomExpressionParser& m_parser;
    CompiledLine& m_line;
    std::vector<std::string>& m_created;
    std::string m_text;
    TExprCollection m_words;
    std::vector<int> m_match;
    std::vector<TreeNode> m_nodes;
    std::vector<int> m_position;
};

// ---- TCustomExpressionParser ----

TCustomExpressionParser::TCustomExpressionParser()
{
    // Takes the first character of the C locale's decimal point, which is "." in the default "C"
    // locale. The argument separator then avoids it: ";" when decimals use a comma, otherwise ",".
    const std::lconv* conventions = std::localeconv();
    if (conventions && conventions->decimal_point && conventions->decimal_point[0])
        m_decimalSeparator = conventions->decimal_point[0];
    m_argSeparator = m_decimalSeparator == ',' ? ';' : ',';
    DefineWords();
}

TCustomExpressionParser::~TCustomExpressionParser() = default;

void TCustomExpressionParser::AddVariable(std::string_view name, float* cell)
{
    AddWord(std::make_unique<TFloatTypeVariable>(name, cell));
}

// Takes ownership; null is ignored. The order is essential: ReplaceExprWord may refuse by
// throwing, and then the old word is still in place. Only after chains have been moved off the old
// word is it removed and freed, and it must be gone before Insert, which drops a word whose name
// is already present.
void TCustomExpressionParser::AddWord(std::unique_ptr<TExprWord> word)
{
    if (!word) return;
    if (TExprWord* old = m_words.Find(word->GetName())) {
        ReplaceExprWord(*old, *word);
        m_words.Remove(word->GetName());
    }
    m_words.Insert(std::move(word));
}

void TCustomExpressionParser::AddStringFunction(std::string_view name,
                                                std::string_view description,
                                                StringRoutine routine)
{
    AddWord(std::make_unique<TSimpleStringFunction>(name, description, routine));
}

// The counts must agree because compiled nodes have as many argument slots filled as the old word
// asked for.
void TCustomExpressionParser::ReplaceExprWord(TExprWord& oldWord, TExprWord& newWord)
{
    if (oldWord.ArgCount() != newWord.ArgCount())
        Fail("Cannot replace variable/function NFuntionArg doesn't match");
}

// Adds the new separator word before dropping the old one, and drops that only if it really is a
// separator. If the new character was the decimal separator, that one moves away: choosing ","
// while decimals use "," turns them to ".".
void TCustomExpressionParser::SetArgSeparator(char separator)
{
    if (separator == m_argSeparator) return;
    const std::string oldName(1, m_argSeparator);
    AddWord(std::make_unique<TComma>(separator));
    const TExprWord* old = m_words.Find(oldName);
    if (old && old->ResultType() == TExprResultType::ArgSeparator) m_words.Remove(oldName);
    m_argSeparator = separator;
    if (separator == m_decimalSeparator) m_decimalSeparator = separator == ',' ? '.' : ',';
}

void TCustomExpressionParser::SetDecimalSeparator(char separator)
{
    // Frees the character first: with "," between arguments, asking for "," as decimal separator
    // moves the arguments to ";". The assignment comes last because SetArgSeparator may itself
    // change the decimal separator.
    if (separator == m_argSeparator) SetArgSeparator(separator == ',' ? ';' : ',');
    m_decimalSeparator = separator;
}

std::unique_ptr<TCustomExpressionParser::CompiledLine>
TCustomExpressionParser::CompileExpression(std::string_view text)
{
    auto line = std::make_unique<CompiledLine>();
    line->text = std::string(text);
    // Declared outside the try block so that the names are still there in the handler.
    std::vector<std::string> created;
    try {
        LineCompiler compiler(*this, *line, created);
        compiler.Run(text);
    } catch (...) {
        // Removes only variables this line introduced. One that existed before stays, because
        // earlier lines may hold its address; no other line can yet refer to the new ones.
        for (const std::string& name : created) m_words.Remove(name);
        throw;
    }
    return line;
}

// ---- TExpressionParser ----

TExpressionParser::~TExpressionParser() = default;

// Returns the index of the new line, which also becomes the current one, or -1 for blank text. If
// the compile throws, the stored lines and the current index are unchanged. The length limit
// applies before blanks are trimmed.
int TExpressionParser::AddExpression(std::string_view text)
{
    if (text.size() > kMaxLineLength) Fail("Expression too long");
    const std::string_view trimmed = TrimBlanks(text);
    if (trimmed.empty()) return -1;
    m_lines.push_back(CompileExpression(trimmed));
    m_currentLine = static_cast<int>(m_lines.size()) - 1;
    return m_currentLine;
}

// Adds each line of the text, skipping blank ones and those starting with "//", and answers
// whether any was added. It is all or nothing in one direction: a failure clears every stored
// line, including those from before the call, and passes the error on.
bool TExpressionParser::AddExpressions(std::string_view text)
{
    bool added = false;
    try {
        if (text.size() > kMaxTextLength) Fail("Expression text too long");
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find_first_of("\r\n", pos);
            if (end == std::string_view::npos) end = text.size();
            const std::string_view line = TrimBlanks(text.substr(pos, end - pos));
            pos = end;
            if (pos < text.size()) {
                // Treats "\r\n" as one line end: in "a\r\nb" the break is found at 1 and reading
                // resumes at 3. A lone "\r" or "\n" advances by one.
                const bool crLf = text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n';
                pos += crLf ? 2 : 1;
            }
            if (line.empty() || line.substr(0, 2) == "//") continue;
            AddExpression(line);
            added = true;
        }
    } catch (...) {
        ClearExpressions();
        throw;
    }
    return added;
}

// A negative index answers NaN, so the -1 that AddExpression gives for blank text can be passed on
// directly; an index past the last line throws.
float TExpressionParser::Evaluate(int index)
{
    if (index < 0) return std::numeric_limits<float>::quiet_NaN();
    if (index >= ExpressionCount()) Fail("No expression line " + std::to_string(index));
    return RunChain(m_lines[static_cast<std::size_t>(index)]->chain);
}

// Runs the lines in the order they were added, so a variable assigned in one is seen by the next.
// The answer is the last line's value, or 0 without lines; a failing line throws and the rest do
// not run.
float TExpressionParser::EvaluateAll()
{
    float value = 0.0f;
    for (const std::unique_ptr<CompiledLine>& line : m_lines) value = RunChain(line->chain);
    return value;
}

// Drops chains and the constants they own. Variables generated by those lines stay in the word
// list with their values.
void TExpressionParser::ClearExpressions()
{
    m_lines.clear();
    m_currentLine = -1;
}

std::string TExpressionParser::GetExpressionText() const
{
    if (m_currentLine < 0 || m_currentLine >= ExpressionCount()) return {};
    return m_lines[static_cast<std::size_t>(m_currentLine)]->text;
}

// Moves compiled lines from the old word to the new one while both are alive, as AddWord frees the
// old word right after. Parts folded at compile time are constants by now and keep their values.
void TExpressionParser::ReplaceExprWord(TExprWord& oldWord, TExprWord& newWord)
{
    TCustomExpressionParser::ReplaceExprWord(oldWord, newWord);
    float* const oldAddress = oldWord.ValueAddress();
    float* const newAddress = newWord.ValueAddress();
    // An operand read by address cannot become a word that has no value, nor the reverse.
    if ((oldAddress != nullptr) != (newAddress != nullptr)) {
        // Searches all lines before any is changed, so a refusal leaves every chain as it was. A
        // word that no line uses may change its kind freely.
        for (const auto& line : m_lines)
            for (const TExprNode& node : line->chain) {
                bool uses = node.word == &oldWord;
                for (float* arg : node.args) uses = uses || (oldAddress && arg == oldAddress);
                if (uses) Fail("Cannot replace variable/function NFuntionArg doesn't match");
            }
    }
    for (const auto& line : m_lines)
        for (TExprNode& node : line->chain) {
            // Covers nodes that run the word as their operation; the address loop below covers
            // those that read it as an operand.
            if (node.word == &oldWord) {
                node.word = &newWord;
                node.routine = newWord.GetRoutine();
            }
            // Unused argument slots are null, so without this test a null old address would match
            // them.
            if (oldAddress)
                for (float*& arg : node.args)
                    if (arg == oldAddress) arg = newAddress;
        }
}

} // namespace glint::expr
