/*
 * Builds function trees from XML text and checks what ends up in the root's cells. The tests
 * follow one order: load, SetOwner(nullptr) to build the cells, then Calculate or Prepare, then
 * read a cell. Children hold links into their owner's cells, so results travel through shared
 * storage rather than return values. The start value 777 in "out" survives when nothing wrote
 * there, which is how a skipped child is told from one that ran.
 */
#include "widgets/functions/function.h"

#include <gtest/gtest.h>

#include "function_test_support.h"
#include "support/log_capture.h"

namespace glint {
namespace {

using test::LoadFunction;
using test::Space;
using test::StaticDef;

// A child that writes `value` into its owner's cell "out" (a sum of one static cell).
std::string Writer(std::string_view name, float value, std::string_view target = "out")
{
    // Column 0 holds the result and column 1 the inputs. "r" is not static, so it links to the
    // owner's cell named by `target`, and summing the single input v puts exactly `value` there.
    return "<function type=\"function_sum\" name=\"" + std::string(name) + "\">" +
           Space("<paramdef name=\"r\" col=\"0\" row=\"0\" outname=\"" + std::string(target) + "\"/>" +
                 StaticDef("v", 1, 0, value)) +
           "</function>";
}

std::string Functions(std::string_view children) { return "<functions>" + std::string(children) + "</functions>"; }

// The owner's cells: "out" (0, 0), "a" (1, 0) = 2, "b" (1, 1) = 3, "sel" (2, 0).
std::string Parent(std::string_view type, std::string_view children, std::string_view more = "")
{
    // `more` lands between the parameter space and the children, the place where a test can add a
    // preparation function. "sel" sits in column 2, so it is neither an input nor a result.
    return "<function type=\"" + std::string(type) + "\" name=\"root\">" +
           Space(StaticDef("out", 0, 0, 777) + StaticDef("a", 1, 0, 2) + StaticDef("b", 1, 1, 3) +
                 StaticDef("sel", 2, 0, 0)) +
           std::string(more) + Functions(children) + "</function>";
}

void ReleaseAll(IFunction* function)
{
    // The cast gives null for an object that does not support the persistence interface, and such
    // an object is left alone.
    if (auto* persist = dynamic_cast<IHierPersistObject*>(function)) persist->ReleaseReferences();
}

// The sum gives 2 + 3 = 5 and the product 5 * 2 = 10. In the opposite order the product would be
// overwritten and out would end as 5, so 10 proves the order as well as the links.
TEST(ComplexFunctionTest, ChildrenCalculateInOrderThroughTheirLinks)
{
    // s: out := a + b; m: out := out * a (links by the same names).
    const std::string sum = "<function type=\"function_sum\" name=\"s\">" +
                            Space("<paramdef name=\"out\" col=\"0\" row=\"0\"/><paramdef name=\"a\" col=\"1\" "
                                  "row=\"0\"/><paramdef name=\"b\" col=\"1\" row=\"1\"/>") +
                            "</function>";
    // Here "out" and "x" are two names for one owner cell: the product reads the sum's result from
    // it and then writes over it.
    const std::string product = "<function type=\"function_multiply\" name=\"m\">" +
                                Space("<paramdef name=\"out\" col=\"0\" row=\"0\"/><paramdef name=\"x\" col=\"1\" "
                                      "row=\"0\" outname=\"out\"/><paramdef name=\"a\" col=\"1\" row=\"1\"/>") +
                                "</function>";
    Ref<IFunction> root = LoadFunction(Parent("function_complex", sum + product));
    ASSERT_TRUE(root);
    ASSERT_EQ(root->GetFunctions()->GetCount(), 2);
    root->SetOwner(nullptr);
    root->Calculate();
    EXPECT_EQ(root->GetResult(0), 10.0f);
    // A second SetOwner rebuilds every cell: the parent's statics start again, links follow.
    root->SetResult(0, 1.0f);
    // The 1 written just before must vanish here. If statics kept their values across SetOwner,
    // the next check would see 1 instead of 777.
    root->SetOwner(nullptr);
    EXPECT_EQ(root->GetResult(0), 777.0f);
    // Input 0 is cell "a", so the sum is 4 + 3 = 7 and the product 7 * 4 = 28. Both children must
    // see the new value through links made in the second build.
    root->SetInput(0, 4.0f);
    root->Calculate();
    EXPECT_EQ(root->GetResult(0), 28.0f);
    // Detaching the root reaches its children too: the child "s" also reports no result cells
    // afterwards, though it stays in the collection.
    root->Detach();
    EXPECT_EQ(root->GetResultCount(), 0);
    EXPECT_EQ(root->GetFunctions()->GetFunctionByName("s")->GetResultCount(), 0);
}

TEST(ComplexFunctionTest, ConstSelectorCalculatesTheChildItsCellNames)
{
    // The three values differ from each other and from 777, so the value in "out" identifies which
    // child ran.
    const std::string children = Writer("w0", 10) + Writer("w1", 20) + Writer("w2", 30);
    struct Pick {
        float select;
        float out;
    };
    // The selector drops the fraction towards zero: 1.9 picks child 1 and -0.5 picks child 0. An
    // index of -1 or 3 lies outside the three children and picks none. NaN and 1e30 have no int
    // value, and converting them directly is undefined in C++, so they must be turned away before
    // the conversion.
    for (const Pick& pick : {Pick{1.9f, 20}, Pick{0, 10}, Pick{2, 30}, Pick{-0.5f, 10}, Pick{-1, 777}, Pick{3, 777},
                             Pick{std::numeric_limits<float>::quiet_NaN(), 777}, Pick{1e30f, 777}}) {
        Ref<IFunction> root = LoadFunction(Parent("function_selector_const", children));
        root->SetOwner(nullptr);
        // This has to follow SetOwner, which would otherwise reset sel to its static 0 and make
        // each pick choose child 0.
        root->SetValue("sel", pick.select);
        root->Calculate();
        EXPECT_EQ(root->GetResult(0), pick.out) << pick.select;
    }
}

TEST(ComplexFunctionTest, FuncSelectorAsksChildZeroForTheIndex)
{
    // Child 0 writes its index into "sel"-free own cell: a sum of its own static cells.
    auto chooser = [](float index) {
        // Cell "i" is static, so the chooser's result stays in its own storage and leaves the
        // owner's "out" untouched.
        return "<function type=\"function_sum\" name=\"choose\">" +
               Space(StaticDef("i", 0, 0, 0) + StaticDef("v", 1, 0, index)) + "</function>";
    };
    struct Pick {
        const char* type;
        float index;
        float out;
    };
    // Child 0 counts in the numbering: 2.7 becomes 2 and reaches w2, while 1 reaches w1. Indexes 5
    // and -3 name no child. Both type keys must behave alike.
    for (const Pick& pick : {Pick{"function_selector", 2.7f, 30}, Pick{"function_selector_func", 1, 20},
                             Pick{"function_selector", 5, 777}, Pick{"function_selector", -3, 777}}) {
        Ref<IFunction> root =
            LoadFunction(Parent(pick.type, chooser(pick.index) + Writer("w1", 20) + Writer("w2", 30)));
        root->SetOwner(nullptr);
        root->Calculate();
        EXPECT_EQ(root->GetResult(0), pick.out) << pick.type << " " << pick.index;
    }
    // Index 0 calculates child 0 a second time; a child 0 without results selects nothing.
    Ref<IFunction> self = LoadFunction(Parent("function_selector", Writer("w0", 0) + Writer("w1", 20)));
    // w0 writes 0 into out, and that same 0 is the index, so w0 runs again and out stays 0. Had w1
    // been chosen, out would be 20.
    self->SetOwner(nullptr);
    self->Calculate();
    EXPECT_EQ(self->GetResult(0), 0.0f);
    // With its one cell in column 1, this sum has no result cell to read an index from.
    const std::string mute = "<function type=\"function_sum\" name=\"mute\">" + Space(StaticDef("v", 1, 0, 1)) +
                             "</function>";
    Ref<IFunction> none = LoadFunction(Parent("function_selector", mute + Writer("w1", 20)));
    none->SetOwner(nullptr);
    none->Calculate();
    EXPECT_EQ(none->GetResult(0), 777.0f);
}

TEST(ComplexFunctionTest, PreparationRunsBeforeSelfAndAfter)
{
    // A segment whose end point "before" sets and whose doubled length "after" stores.
    const std::string before = Writer("before", 100, "x1");
    // The factor k = 2 doubles whatever length holds at that moment, so "twice" shows when this
    // child ran.
    const std::string after = "<function type=\"function_multiply\" name=\"after\">" +
                              Space("<paramdef name=\"r\" col=\"0\" row=\"0\" outname=\"twice\"/>"
                                    "<paramdef name=\"l\" col=\"1\" row=\"0\" outname=\"length\"/>" +
                                    StaticDef("k", 1, 1, 2)) +
                              "</function>";
    const std::string path = "<function type=\"path_segment\" name=\"p\">" +
                             Space(StaticDef("x", 0, 0, 0) + StaticDef("y", 0, 1, 0) + StaticDef("time", 1, 0, 0) +
                                   StaticDef("x0", 2, 0, 0) + StaticDef("y0", 2, 1, 0) + StaticDef("x1", 2, 2, 1) +
                                   StaticDef("y1", 2, 3, 0) + StaticDef("duration", 2, 4, 10) +
                                   StaticDef("length", 2, 5, 0) + StaticDef("twice", 3, 0, 0)) +
                             // The preparation's own cells link into the path's, its children into them.
                             "<preparation_function type=\"function_complex\">" +
                             Space("<paramdef name=\"x1\" col=\"0\" row=\"0\"/><paramdef name=\"length\" "
                                   "col=\"0\" row=\"1\"/><paramdef name=\"twice\" col=\"0\" row=\"2\"/>") +
                             Functions(after + before) + "</preparation_function></function>";
    // In the document "after" stands ahead of "before", so the names must decide the order.
    // Running them by position would compute twice = 0 * 2 = 0 before any length exists.
    Ref<IFunction> function = LoadFunction(path);
    ASSERT_TRUE(function);
    function->SetOwner(nullptr);
    // Expected path: x1 becomes 100, the segment from (0, 0) to (100, 0) gets length 100, then
    // twice = 200. Measuring before "before" ran would give length 1 from the static x1.
    function->Prepare();
    EXPECT_EQ(function->GetValue("length"), 100.0f);
    EXPECT_EQ(function->GetValue("twice"), 200.0f);
}

TEST(ComplexFunctionTest, PreparationWithoutBeforeOrAfterRunsWhole)
{
    struct Form {
        const char* what;
        std::string preparation;
    };
    // The second form has two children writing the same cell, 4 and then 5. The expected 5 shows
    // that the last one ran, in document order.
    const Form forms[] = {
        {"a plain function", "<preparation_function type=\"function_sum\">" +
                                 Space("<paramdef name=\"r\" col=\"0\" row=\"0\" outname=\"out\"/>" +
                                       StaticDef("v", 1, 0, 5)) +
                                 "</preparation_function>"},
        {"children named otherwise", "<preparation_function type=\"function_complex\">" +
                                         Space("<paramdef name=\"out\" col=\"0\" row=\"0\"/>") +
                                         Functions(Writer("first", 4) + Writer("second", 5)) +
                                         "</preparation_function>"},
    };
    for (const Form& form : forms) {
        // The root has no children of its own, so a 5 in out can come from the preparation alone.
        Ref<IFunction> root = LoadFunction(Parent("function_complex", "", form.preparation));
        root->SetOwner(nullptr);
        root->Prepare();
        EXPECT_EQ(root->GetResult(0), 5.0f) << form.what;
    }
}

TEST(ComplexFunctionTest, CollectionRefusesSecondNamesAndNonFunctions)
{
    test::TLogCapture log;
    const std::string nameless = "<function type=\"function_sum\">" + Space("") + "</function>";
    // Five elements leave two functions: "w" and one nameless sum. "W" clashes because names
    // ignore case, the second nameless one clashes with the first, and an unknown type creates
    // nothing to add. Loading still succeeds.
    Ref<IFunction> root = LoadFunction(Parent("function_complex", Writer("w", 1) + Writer("W", 2) + nameless +
                                                                      nameless + "<function type=\"no_such_kind\"/>"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetFunctions()->GetCount(), 2);
    EXPECT_TRUE(log.Contains("no_such_kind"));
    EXPECT_TRUE(log.Contains("already in the collection"));
}

TEST(ComplexFunctionTest, FunctionThatContainsItselfGoesIdleInsteadOfRecursing)
{
    // The outer function takes several kinds in turn, so the guard is shown to hold beyond the
    // plain complex function.
    for (const char* type : {"function_complex", "path_composite", "path_arbitrary", "function_selector"}) {
        test::TLogCapture log;
        Ref<IFunction> outer = LoadFunction(std::string("<function type=\"") + type + "\" name=\"outer\"/>");
        Ref<IFunction> inner = LoadFunction("<function type=\"function_complex\" name=\"inner\"/>");
        ASSERT_TRUE(outer && inner) << type;
        ASSERT_TRUE(outer->GetFunctions()->AddFunction(inner));
        ASSERT_TRUE(inner->GetFunctions()->AddFunction(outer)); // outer -> inner -> outer
        outer->SetOwner(nullptr);
        outer->Prepare();
        outer->Calculate();
        // Entering the cycle from its other end must terminate as well.
        inner->Calculate();
        EXPECT_TRUE(dynamic_cast<TFunction*>(outer.Get())->IsIdle()) << type;
        EXPECT_TRUE(log.Contains("contains itself")) << type;
        outer->Detach();
        // The two functions hold references to each other through their collections, so dropping
        // the local Refs alone would leave both alive.
        ReleaseAll(outer.Get()); // breaks the reference cycle
    }
}

TEST(ComplexFunctionTest, SavesUnderTheFirstKeyWithItsChildren)
{
    Ref<IFunction> root = LoadFunction(Parent("function_selector_func", Writer("w1", 20)));
    Ref<IHierStorageRoot> saved = NewStorage("function");
    // The saved type is "function_selector" although the text was loaded as
    // "function_selector_func": both keys create the same kind, and saving settles on one of them.
    ASSERT_TRUE(SaveToElement(root.Get(), Query<IHierStorage>(saved).Get()));
    const std::string xml = saved->SaveToText();
    EXPECT_NE(xml.find("type=\"function_selector\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<functions><function name=\"w1\" type=\"function_sum\">"), std::string::npos) << xml;
    // Loading the saved text again shows that the child survives the round trip, not just that its
    // markup looks right.
    Ref<IFunction> again = LoadFunction(xml);
    ASSERT_TRUE(again);
    again->SetOwner(nullptr);
    again->SetValue("sel", 0.0f);
    EXPECT_EQ(again->GetFunctions()->GetCount(), 1);
}

} // namespace
} // namespace glint
