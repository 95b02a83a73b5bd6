/*
 * Exercises a function that computes its cells from lines of text. SetOwner builds the cells and
 * compiles the lines against them, and Calculate then runs the compiled lines. A failure in either
 * step logs one message and leaves the function idle until SetOwner is called again. The tests
 * tell the states apart by the value in "out", which starts at 777, by IsCompiled and IsIdle, and
 * by the number of log lines.
 */
#include "widgets/functions/eval_function.h"

#include <cmath>

#include <gtest/gtest.h>

#include "function_test_support.h"
#include "support/log_capture.h"

namespace glint {
namespace {

using test::LoadFunction;
using test::Space;
using test::StaticDef;

// out (0, 0), t (1, 0) = 1, a (2, 0) = 2, b (2, 1) = 3.
std::string Eval(std::string_view expression, std::string_view extraDefs = "")
{
    // `extraDefs` joins the same parameter space, so a test can add a cell that fails to get
    // storage or whose name causes trouble.
    return "<function type=\"function_eval\" name=\"calc\">" +
           Space(StaticDef("out", 0, 0, 777) + StaticDef("t", 1, 0, 1) + StaticDef("a", 2, 0, 2) +
                 StaticDef("b", 2, 1, 3) + std::string(extraDefs)) +
           "<expression>" + std::string(expression) + "</expression></function>";
}

// Casting to a reference throws std::bad_cast when the loaded function is of another kind, so a
// wrong type key cannot pass unnoticed.
TEvalFunction& Own(const Ref<IFunction>& function) { return dynamic_cast<TEvalFunction&>(*function); }

TEST(EvalFunctionTest, LinesAssignCellsByName)
{
    struct Case {
        const char* expression;
        float out;
    };
    // With t = 1, a = 2, b = 3: the first gives 2 * 3 + 1 = 7, the second 2 - 3 = -1 with names in
    // the other case. In the third the comment and the blank line are skipped and k, which no cell
    // defines, carries 20 to the next line, giving 23. The condition 1 > 0 picks a, and sqrt(16)
    // is 4.
    const Case cases[] = {
        {"out := a * b + t", 7},
        {"OUT := A - B", -1},
        {"// a comment line\nk := a * 10\n\nout := k + b", 23},
        {"out := if(t > 0, a, b)", 2},
        {"out := sqrt(a * 8)", 4},
    };
    for (const Case& c : cases) {
        test::TLogCapture log;
        Ref<IFunction> function = LoadFunction(Eval(c.expression));
        ASSERT_TRUE(function);
        function->SetOwner(nullptr);
        EXPECT_TRUE(Own(function).IsCompiled()) << c.expression;
        function->Calculate();
        EXPECT_FLOAT_EQ(function->GetResult(0), c.out) << c.expression;
        // Creating the variable k on the fly is normal use and must not be reported.
        EXPECT_TRUE(log.Lines().empty()) << c.expression;
    }
}

TEST(EvalFunctionTest, ChildExpressionWritesItsOwnersCells)
{
    // "speed" is the child's own name for the owner's cell t, so the expression uses the local
    // name while reading and writing the owner's storage: 0.25 * 100 = 25.
    const std::string child = "<function type=\"function_eval\" name=\"inner\">" +
                              Space("<paramdef name=\"out\" col=\"0\" row=\"0\"/><paramdef name=\"speed\" col=\"1\" "
                                    "row=\"0\" outname=\"t\"/>") +
                              "<expression>out := speed * 100</expression></function>";
    Ref<IFunction> root = LoadFunction("<function type=\"function_complex\" name=\"root\">" +
                                       Space(StaticDef("out", 0, 0, 0) + StaticDef("t", 1, 0, 0)) + "<functions>" +
                                       child + "</functions></function>");
    root->SetOwner(nullptr);
    root->SetInput(0, 0.25f);
    root->Calculate();
    EXPECT_EQ(root->GetResult(0), 25.0f);
    // Rebuilt twice and detached in between: the compiled lines follow the new cells.
    root->Detach();
    root->SetOwner(nullptr);
    root->SetOwner(nullptr);
    // The rebuild put t back to 0, so the input is given again; 0.5 * 100 = 50 then shows that
    // both links lead to the current cells.
    root->SetInput(0, 0.5f);
    root->Calculate();
    EXPECT_EQ(root->GetResult(0), 50.0f);
}

TEST(EvalFunctionTest, FailureToSetUpLeavesItIdleAndSaysSoOnce)
{
    struct Case {
        const char* what;
        std::string xml;
        const char* logged;
    };
    // Three of the cases hold a valid line that would set out to 5 or 1. Since out must stay 777,
    // one bad line stops the good ones too. The "sin" case fails although its expression does not
    // mention that cell: the clash lies in the name itself.
    const Case cases[] = {
        {"a line that does not compile drops them all", Eval("out := 5\nout := a +* b"), "does not compile"},
        {"unequal brackets", Eval("out := (a + b"), "does not compile"},
        {"a line that names a cell without storage",
         Eval("out := 1\nout := loose", "<paramdef name=\"loose\" col=\"3\" row=\"0\"/>"), "loose has no storage"},
        {"a cell named like a function", Eval("out := 1", StaticDef("sin", 3, 0, 0)), "\"sin\""},
    };
    for (const Case& c : cases) {
        test::TLogCapture log;
        Ref<IFunction> function = LoadFunction(c.xml);
        function->SetOwner(nullptr);
        EXPECT_FALSE(Own(function).IsCompiled()) << c.what;
        EXPECT_TRUE(Own(function).IsIdle()) << c.what;
        // Calculating twice checks that an idle function does nothing and does not repeat its
        // message.
        function->Calculate();
        function->Calculate();
        EXPECT_EQ(function->GetResult(0), 777.0f) << c.what;
        // This is an assertion because the message of a later check reads Lines()[0], which needs
        // at least one line.
        ASSERT_EQ(log.Lines().size(), 1u) << c.what;
        EXPECT_TRUE(log.Contains("\"calc\"")) << c.what;
        EXPECT_TRUE(log.Contains(c.logged)) << c.what << ": " << log.Lines()[0];
    }
}

// A cell without storage (a linked cell of a function without owner) fails only the lines
// that name it.
TEST(EvalFunctionTest, ACellWithoutStorageThatNoLineNamesIsHarmless)
{
    test::TLogCapture log;
    // "loose" is not static and there is no owner to link to, so it has no storage, yet 2 * 3 = 6
    // is still computed.
    Ref<IFunction> function = LoadFunction(Eval("out := a * b", "<paramdef name=\"loose\" col=\"3\" row=\"0\"/>"));
    function->SetOwner(nullptr);
    EXPECT_TRUE(Own(function).IsCompiled());
    function->Calculate();
    EXPECT_EQ(function->GetResult(0), 6.0f);
    EXPECT_TRUE(log.Lines().empty());
}

// Generated variables (names no cell defines) belong to the one evaluator of the function:
// setting the function up again keeps them and their values.
TEST(EvalFunctionTest, GeneratedVariablesKeepTheirValuesAcrossSettingUp)
{
    // k is read one line before it is assigned, so out shows the value k had from the previous
    // run: NaN first, then 2 * 3 = 6.
    Ref<IFunction> function = LoadFunction(Eval("out := k\nk := a * b"));
    function->SetOwner(nullptr);
    // Reading NaN is not a failure. The function does not go idle, or the next Calculate could not
    // produce 6.
    function->Calculate();
    EXPECT_TRUE(std::isnan(function->GetResult(0))) << "k starts as NaN";
    function->Calculate();
    EXPECT_EQ(function->GetResult(0), 6.0f);
    function->SetOwner(nullptr); // out starts again from 777, k stays 6
    EXPECT_EQ(function->GetResult(0), 777.0f);
    function->Calculate();
    EXPECT_EQ(function->GetResult(0), 6.0f);
    // Detaching frees the cells but not the variables: the first Calculate afterwards gives 6 at
    // once, where a fresh k would give NaN.
    function->Detach();
    function->SetOwner(nullptr);
    function->Calculate();
    EXPECT_EQ(function->GetResult(0), 6.0f);
}

// A cell whose def is gone keeps its name known but without storage: a line that names it
// fails to compile instead of reaching the cell that was freed.
TEST(EvalFunctionTest, ACellWhoseDefIsGoneHasNoStorage)
{
    test::TLogCapture log;
    Ref<IFunction> function = LoadFunction(Eval("out := a + extra", StaticDef("extra", 3, 0, 10)));
    function->SetOwner(nullptr);
    function->Calculate();
    EXPECT_EQ(function->GetResult(0), 12.0f);
    function->GetParamSpace()->GetParamDefs()->Delete(TVariant("extra"));
    // The lines compiled earlier refer to the cell of the deleted def. Setting up again compiles
    // them anew, and the missing storage is noticed there. Before the deletion the sum was 2 + 10
    // = 12.
    function->SetOwner(nullptr);
    EXPECT_TRUE(Own(function).IsIdle());
    EXPECT_TRUE(log.Contains("extra has no storage")) << (log.Lines().empty() ? "" : log.Lines()[0]);
}

// Idle after a failure, the function calculates nothing, but Prepare still runs its
// preparation function.
TEST(EvalFunctionTest, IdleAfterAFailureStillRunsThePreparationFunction)
{
    test::TLogCapture log;
    const std::string preparation = "<preparation_function type=\"function_sum\" name=\"before\">" +
                                    Space("<paramdef name=\"a\" col=\"0\" row=\"0\"/>" + StaticDef("x", 1, 0, 40) +
                                          StaticDef("y", 1, 1, 2)) +
                                    "</preparation_function>";
    std::string xml = Eval("out := 10 / (t - 1)");
    // The preparation function has to be a child element of the function, so its text goes in just
    // ahead of the expression.
    xml.insert(xml.find("<expression>"), preparation);
    Ref<IFunction> function = LoadFunction(xml);
    function->SetOwner(nullptr);
    function->Calculate(); // division by zero: idle
    ASSERT_TRUE(Own(function).IsIdle());
    // The sum 40 + 2 goes through its linked result into cell a, replacing the static 2. Idleness
    // covers the function's own lines, not its preparation.
    function->Prepare();
    EXPECT_EQ(function->GetValue("a"), 42.0f) << "the preparation function wrote the cell a";
    function->Calculate();
    EXPECT_EQ(function->GetResult(0), 777.0f);
    // The one line comes from the division; neither Prepare nor the second Calculate adds another.
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(EvalFunctionTest, EvaluationFailureLeavesItIdleUntilItIsSetUpAgain)
{
    test::TLogCapture log;
    Ref<IFunction> function = LoadFunction(Eval("out := 10 / (t - 3)"));
    function->SetOwner(nullptr);
    // With t = 3 the divisor is 0. It is set after SetOwner because building the cells would put t
    // back to 1.
    function->SetInput(0, 3.0f);
    function->Calculate(); // division by zero
    EXPECT_EQ(function->GetResult(0), 777.0f);
    EXPECT_TRUE(Own(function).IsIdle());
    // A divisor of 5 - 3 = 2 would now give 5, but a good input does not wake an idle function.
    function->SetInput(0, 5.0f);
    function->Calculate();
    EXPECT_EQ(function->GetResult(0), 777.0f);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("the expression failed"));

    // Setting up again clears the idle state, and 10 / (1 - 3) = -5.
    function->SetOwner(nullptr); // t starts again from 1
    function->Calculate();
    EXPECT_EQ(function->GetResult(0), -5.0f);
}

TEST(EvalFunctionTest, OverflowFromNumbersFailsTheEvaluation)
{
    test::TLogCapture log;
    // 2 * 1e38 still fits a float, whose largest value is about 3.4e38, but multiplying by 3 gives
    // 6e38. The overflow counts as a failure, so out keeps 777 instead of becoming infinity.
    Ref<IFunction> function = LoadFunction(Eval("out := a * 1e38 * b"));
    function->SetOwner(nullptr);
    function->Calculate();
    EXPECT_TRUE(Own(function).IsIdle());
    EXPECT_EQ(function->GetResult(0), 777.0f);
}

TEST(EvalFunctionTest, EmptyExpressionCalculatesNothingAndIsNotSaved)
{
    test::TLogCapture log;
    Ref<IFunction> function = LoadFunction(Eval(""));
    function->SetOwner(nullptr);
    function->Calculate();
    EXPECT_EQ(function->GetResult(0), 777.0f);
    // Having nothing to calculate differs from having failed: out stays 777 in both cases, but
    // here the function is not idle and logs nothing.
    EXPECT_FALSE(Own(function).IsIdle());
    EXPECT_TRUE(log.Lines().empty());
    Ref<IHierStorageRoot> saved = NewStorage("function");
    ASSERT_TRUE(SaveToElement(function.Get(), Query<IHierStorage>(saved).Get()));
    EXPECT_EQ(saved->SaveToText().find("expression"), std::string::npos);

    // Saving writes the current text, so a changed expression appears without SetOwner having been
    // called again.
    Own(function).SetExpression("out := a");
    Ref<IHierStorageRoot> again = NewStorage("function");
    ASSERT_TRUE(SaveToElement(function.Get(), Query<IHierStorage>(again).Get()));
    EXPECT_NE(again->SaveToText().find("<expression>out := a</expression>"), std::string::npos);
}

} // namespace
} // namespace glint
