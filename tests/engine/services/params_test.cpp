/*
 * Tests parameter collections: lookup by name, loading and saving as XML, init strings and
 * cloning. A collection keeps its parameters in order and matches names without regard to case, so
 * setting or loading a known name changes the existing parameter. Saving turns values into
 * attribute text, so types do not survive a round trip.
 */
#include "engine/services/params.h"

#include <gtest/gtest.h>

namespace glint {
namespace {

TEST(ParamsTest, NamesMatchWithoutRegardToCase)
{
    Ref<IParamCollection> params = NewParams();
    params->SetValue("Score", TVariant(10));
    EXPECT_EQ(params->GetValue("score", TVariant()), TVariant(10));
    // Updates the parameter made as Score: the count stays 1, and so does the first spelling of
    // the name.
    params->SetValue("SCORE", TVariant(11));
    EXPECT_EQ(params->GetCount(), 1);
    EXPECT_EQ(params->GetParam(TVariant(0))->GetName(), "Score");
    EXPECT_EQ(params->GetValue("absent", TVariant("dflt")), TVariant("dflt"));
    params->SetValue("Empty", TVariant(""));
    EXPECT_EQ(params->GetValue("empty", TVariant("dflt")), TVariant("")); // present: its own value
}

TEST(ParamsTest, LoadKeepsTheFirstPlaceAndTheLaterValue)
{
    Ref<TParamCollection> params = Create<TParamCollection>();
    // The third element repeats a in another case, so its value 3 replaces 1 while a keeps index
    // 0.
    params->Load(ParseStorage("<params><param name=\"a\" value=\"1\"/><param name=\"b\" value=\"2\"/>"
                              "<param name=\"A\" value=\"3\"/></params>")
                     .Get());
    ASSERT_EQ(params->GetCount(), 2);
    EXPECT_EQ(params->GetParam(TVariant(0))->GetName(), "a");
    EXPECT_EQ(params->GetValue("a", TVariant()), TVariant("3"));
}

TEST(ParamsTest, SavedValuesReadBackAsTexts)
{
    Ref<TParamCollection> params = Create<TParamCollection>();
    params->SetValue("Level", TVariant(12));
    params->SetValue("Rate", TVariant(0.5));
    Ref<IHierStorage> e = Query<IHierStorage>(NewStorage("params"));
    params->Save(e.Get());
    ASSERT_EQ(e->GetChildCount("param"), 2);
    EXPECT_EQ(e->GetChild("param", 0)->GetAttribute("value", TVariant("")).ToText(), "12");
    Ref<TParamCollection> back = Create<TParamCollection>();
    back->Load(e.Get());
    // The number 12 went in, but attributes hold text, so the text 12 comes back.
    EXPECT_EQ(back->GetValue("Level", TVariant()), TVariant("12"));
    EXPECT_EQ(back->GetValue("Rate", TVariant()), TVariant("0.5"));
}

TEST(ParamsTest, StandAloneParamAlwaysWritesItsValue)
{
    Ref<TParam> param = Create<TParam>();
    Ref<IHierStorage> e = Query<IHierStorage>(NewStorage("param"));
    param->Save(e.Get());
    EXPECT_EQ(e->GetAttributeCount(), 1);
    // The fallback x would show if the attribute were absent; empty text proves that it was
    // written.
    EXPECT_EQ(e->GetAttribute("value", TVariant("x")).ToText(), "");
}

TEST(ParamsTest, InitStringAndClone)
{
    // The doubled backslash is one character in the string and separates the two name=value pairs.
    Ref<TParamCollection> params = Create<TParamCollection>("Player=Ann\\Level=3");
    EXPECT_EQ(params->GetValue("player", TVariant()), TVariant("Ann"));
    Ref<IParamCollection> copy = CloneParams(params.Get());
    // One change and one addition show that the clone shares neither values nor its list with the
    // source.
    copy->SetValue("Level", TVariant("4"));
    copy->SetValue("New", TVariant("n"));
    EXPECT_EQ(params->GetValue("Level", TVariant()), TVariant("3"));
    EXPECT_EQ(params->GetCount(), 2);
    EXPECT_EQ(copy->GetCount(), 3);
    // Cloning nothing gives an empty reference, not an empty collection.
    EXPECT_FALSE(CloneParams(nullptr));
}

} // namespace
} // namespace glint
