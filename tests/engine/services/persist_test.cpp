/*
 * Tests how objects save themselves to XML elements and load back, using a small widget class and
 * a collection of widgets. Load and Save do the common work of type, name, template and outside
 * storage, and the class's LoadFromStorage and SaveToStorage handle its own attributes. Type names
 * registered by the fixture connect the type attribute with the class to create. An element may
 * hold its data itself, point to an outside file, or use that file as a template and keep only the
 * differences.
 */
#include "engine/services/persist.h"

#include <gtest/gtest.h>

#include "engine/services/attributes.h"
#include "engine/storage/data_path.h"
#include "engine/storage/file_system.h"
#include "support/temp_dir.h"

namespace glint {
namespace {

// A data object with two attributes of its own, saved only when they differ from the defaults.
class Widgetish : public TPropertyObject {
public:
    // The tag name set here is what CreateAndLoadChild and SaveAsChild fall back on when they are
    // given an empty tag.
    void Init() override
    {
        TPropertyObject::Init();
        SetTagName("widget");
    }
    void LoadFromStorage(IHierStorage* e) override
    {
        TPropertyObject::LoadFromStorage(e);
        // These fallbacks must equal the member initialisers and the values that SaveToStorage
        // leaves out. If they differed, a value skipped as a default would load back as something
        // else.
        m_width = ReadIntAttr(e, "width", 0);
        m_color = ReadTextAttr(e, "color", "red");
    }
    void SaveToStorage(IHierStorage* e) override
    {
        TPropertyObject::SaveToStorage(e);
        // The last argument decides whether the attribute is written, so a width of 0 leaves no
        // trace.
        WriteIntAttr(e, "width", m_width, m_width != 0);
        WriteTextAttr(e, "color", m_color, m_color != "red");
    }
    void SetProperty(std::string_view name, const TVariant& value) override
    {
        // Text that is not a number converts to nothing, and the old width stays.
        if (name == "width")
            if (auto v = value.ToInt()) m_width = *v;
    }
    TVariant GetProperty(std::string_view name) override
    {
        if (name == "width") return TVariant(m_width);
        // Other names go to the base class, which gives a null value for those it does not know.
        return TPropertyObject::GetProperty(name);
    }
    int m_width = 0;
    std::string m_color = "red";
};

// Has no type key in the fixture and no tag name, so it shows what saving does without either.
class Unregistered : public TPersistObject {};

class Widgets : public TTypedCreationPersistItemCollection {
public:
    void Init() override
    {
        TTypedCreationPersistItemCollection::Init();
        SetTagNames("widgets", "widget");
    }
};

class PersistTest : public ::testing::Test {
protected:
    // The keys last as long as the fixture, so creation by type name works in the test body.
    TScopedTypeKey m_key = TScopedTypeKey::Of<Widgetish>("Widgetish");
    TScopedTypeKey m_collectionKey = TScopedTypeKey::Of<Widgets>("Widgets");
    test::TTempDir m_temp;

    Ref<IHierStorage> NewElement(const char* tag) { return Query<IHierStorage>(NewStorage(tag)); }
    std::string Xml(IHierStorage* e) { return e->GetXML(); }
};

TEST_F(PersistTest, DefaultsAreNotSaved)
{
    Ref<Widgetish> w = Create<Widgetish>();
    Ref<IHierStorage> e = NewElement("widget");
    w->Save(e.Get());
    EXPECT_EQ(e->GetAttributeCount(), 1); // only "type": no name, no template, no defaults
    EXPECT_EQ(e->GetAttribute("type", TVariant("")).ToText(), "Widgetish");

    Ref<Unregistered> u = Create<Unregistered>();
    u->SetName("n");
    Ref<IHierStorage> f = NewElement("x");
    u->Save(f.Get());
    EXPECT_EQ(f->GetAttributeCount(), 1); // an unregistered class writes no "type"
    EXPECT_EQ(f->GetAttribute("name", TVariant("")).ToText(), "n");
}

TEST_F(PersistTest, TemplateFlagIsExactCase)
{
    Ref<Widgetish> w = Create<Widgetish>();
    w->Load(ParseStorage("<widget template=\"Yes\" width=\"3\"/>").Get());
    // Only the exact text yes sets the flag. Otherwise the element loads as ordinary data, width
    // included.
    EXPECT_FALSE(w->GetTemplate());
    EXPECT_EQ(w->m_width, 3);
}

TEST_F(PersistTest, OutsideStorageHoldsTheDataAndTheElementOnlyTheSpec)
{
    // "/" inside a storage spec: "\" would separate its pairs.
    const std::string file = (m_temp.Path() / "sub/own.xml").string();
    Ref<Widgetish> w = Create<Widgetish>();
    w->SetName("w1");
    w->m_width = 40;
    // The test does not make the folder sub, so the save has to create it along with the file.
    w->SetStorageSpec("file=" + file);
    Ref<IHierStorage> e = NewElement("widget");
    w->Save(e.Get());
    // Even the type and the name go to the outside file; the element keeps only the pointer to it.
    EXPECT_EQ(e->GetAttributeCount(), 1);
    EXPECT_EQ(e->GetAttribute("_outstorage", TVariant("")).ToText(), "file=" + file);
    // Loading the element reads the data back from the file through the fall-back storage.
    Ref<IHierStorage> reread = ParseStorage(Xml(e.Get()));
    Ref<Widgetish> back = Create<Widgetish>();
    back->Load(reread.Get());
    EXPECT_EQ(back->m_width, 40);
    EXPECT_EQ(back->GetName(), "w1");
}

TEST_F(PersistTest, TemplateSavesOnlyTheAttributesThatDiffer)
{
    const auto templ = m_temp.Write("t.xml", "<widget name=\"w\" type=\"Widgetish\" width=\"40\" color=\"blue\"/>");
    const std::string spec = "file=" + templ.string();
    // The element's own width 50 wins over the template's 40, while attributes it lacks are taken
    // from the template.
    Ref<IHierStorage> e = ParseStorage(("<widget template=\"yes\" _outstorage=\"" + spec + "\" width=\"50\"/>").c_str());
    Ref<Widgetish> w = Create<Widgetish>();
    w->Load(e.Get());
    EXPECT_EQ(w->m_width, 50);
    EXPECT_EQ(w->m_color, "blue"); // from the template
    EXPECT_EQ(w->GetName(), "w");
    Ref<IHierStorage> saved = NewElement("widget");
    w->Save(saved.Get());
    EXPECT_EQ(saved->GetAttribute("width", TVariant("")).ToText(), "50");
    // Colour and name equal the template's, so they are left out. Writing them would fix today's
    // template values in the element and hide later changes to the template.
    EXPECT_EQ(saved->GetAttribute("color", TVariant("")).ToText(), "");
    EXPECT_EQ(saved->GetAttribute("name", TVariant("")).ToText(), "");
    EXPECT_EQ(saved->GetAttribute("template", TVariant("")).ToText(), "yes");
    EXPECT_EQ(saved->GetAttributeCount(), 3); // width, template, _outstorage
    // With the flag set, saving must not write to the outside file, which other elements may use
    // as well.
    EXPECT_EQ(m_temp.Read("t.xml"), "<widget name=\"w\" type=\"Widgetish\" width=\"40\" color=\"blue\"/>");
}

TEST_F(PersistTest, TypedCollectionCreatesItemsByTypeAndSkipsUnknownTypes)
{
    Ref<IHierStorage> e = ParseStorage(
        "<widgets><widget name=\"a\" type=\"widgetish\" width=\"1\"/><widget name=\"b\" type=\"Nope\"/>"
        "<widget name=\"c\" type=\"Widgetish\" width=\"3\"/><widget name=\"A\" type=\"Widgetish\"/></widgets>");
    Ref<Widgets> c = Create<Widgets>();
    c->Load(e.Get());
    // The type of a is written widgetish and still matches, so type names ignore case, as item
    // names do. Of the four elements, a and c remain.
    ASSERT_EQ(c->GetCount(), 2); // b has an unknown type, A repeats a
    EXPECT_EQ(c->Items().GetAs<Widgetish>(TVariant("c"))->m_width, 3);

    // An item whose stored flag is off leaves no element behind.
    c->Items().GetAs<Widgetish>(TVariant(0))->SetStored(false);
    Ref<IHierStorage> saved = NewElement("widgets");
    c->Save(saved.Get());
    ASSERT_EQ(saved->GetChildCount("widget"), 1);
    EXPECT_EQ(saved->GetChild("widget", 0)->GetAttribute("name", TVariant("")).ToText(), "c");
}

TEST_F(PersistTest, CreationRoutines)
{
    Ref<IHierStorage> e = ParseStorage("<root><widget name=\"x\" type=\"Widgetish\" width=\"7\"/></root>");
    Ref<TAbstractObject> typed = CreateTypedFromChild(e.Get(), "widget", 0);
    ASSERT_TRUE(typed);
    EXPECT_EQ(dynamic_cast<Widgetish*>(typed.Get())->m_width, 7);
    // The element has one widget, at index 0, so index 1 gives an empty reference, as does an
    // unknown type name.
    EXPECT_FALSE(CreateTypedFromChild(e.Get(), "widget", 1));
    EXPECT_FALSE(CreateNamedObject("Unknown", "n"));
    // Braces after the type name are accepted and do not count as part of it.
    Ref<INamedObject> named = CreateNamedObject("Widgetish{}", "given");
    EXPECT_EQ(named->GetName(), "given");

    Ref<TAbstractObject> loaded =
        CreateAndLoadChild([] { return Ref<TAbstractObject>(new Widgetish()); }, e.Get(), "", 0);
    ASSERT_TRUE(loaded); // an empty tag means the object's own tag, "widget"
    EXPECT_EQ(dynamic_cast<Widgetish*>(loaded.Get())->GetName(), "x");

    Ref<Widgetish> w = Create<Widgetish>();
    w->SetStored(false);
    Ref<IHierStorage> out = NewElement("out");
    // The result tells whether saving failed, not whether anything was written.
    EXPECT_TRUE(SaveAsChild(w.Get(), out.Get(), ""));
    EXPECT_EQ(out->GetChildCount(""), 0); // not stored: true, nothing written
    w->SetStored(true);
    EXPECT_TRUE(SaveAsChild(w.Get(), out.Get(), ""));
    EXPECT_EQ(out->GetChildCount("widget"), 1);
    Ref<Unregistered> tagless = Create<Unregistered>();
    EXPECT_FALSE(SaveAsChild(tagless.Get(), out.Get(), "")); // no tag name
}

TEST_F(PersistTest, PropertiesByName)
{
    Ref<Widgetish> w = Create<Widgetish>();
    // The calls go through the interface, as they do for code that knows an object only by its
    // property names.
    IPropertyObject* p = w.Get();
    p->SetProperty("width", TVariant("12"));
    EXPECT_EQ(w->m_width, 12);
    p->SetProperty("width", TVariant("wide")); // does not convert: ignored
    EXPECT_EQ(w->m_width, 12);
    EXPECT_TRUE(p->GetProperty("nobody").IsNull());
    // The given default replaces a null result only; width is known, so the next check gets 12 and
    // not 5.
    EXPECT_EQ(p->GetPropertyDef("nobody", TVariant(5)), TVariant(5));
    EXPECT_EQ(p->GetPropertyDef("width", TVariant(5)), TVariant(12));
}

} // namespace
} // namespace glint
