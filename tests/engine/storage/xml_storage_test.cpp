/*
 * Covers XML storages: parsing, reading and changing elements, saving, fall-back documents and
 * enciphered files. A typical test parses a short text, changes it through one or more storages
 * and compares the text that the root interface saves. Storages are bound to elements of a shared
 * document, so a change through one shows in the others, and removing an element unbinds those
 * below it. Failure takes several forms, namely a null reference, false, an unbound storage or
 * TEngineError, and the tests fix which case gives which. Tests that touch files use the fixture,
 * which gives them a folder of their own.
 */
#include "engine/storage/hier_storage.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

#include "engine/foundation/error.h"
#include "engine/storage/cipher.h"
#include "engine/storage/data_path.h"
#include "engine/storage/file_system.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace glint {
namespace {

namespace fs = std::filesystem;

// The placeholder keeps an empty or numeric value from passing for an empty text.
std::string Text(const TVariant& v) { return v.IsText() ? v.Text() : "<not a text>"; }

// Any storage of a document will do, not just the one bound to the root element.
Ref<IHierStorageRoot> Root(const Ref<IHierStorage>& storage) { return Query<IHierStorageRoot>(storage); }

// Fails the test when the text gives no element. Tests that expect an unbound storage call
// ParseStorage themselves.
Ref<IHierStorage> Parse(std::string_view xml)
{
    Ref<IHierStorage> storage = ParseStorage(xml);
    EXPECT_TRUE(storage->GetNode()) << xml;
    return storage;
}

// Tests that read or write files run in a fresh current folder.
class StorageFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = fs::current_path();
        fs::current_path(m_dir.Path());
        FreeCachedReader();
    }
    void TearDown() override
    {
        FreeCachedReader();
        fs::current_path(m_previous);
    }
    test::TTempDir m_dir;
    fs::path m_previous;
};

TEST(XmlStorageTest, AttributesByNameAndIndex)
{
    Ref<IHierStorage> s = Parse(R"(<r a="1" b="two" c=""/>)");
    EXPECT_EQ(s->GetName(), "r");
    ASSERT_EQ(s->GetAttributeCount(), 3);
    EXPECT_EQ(s->GetAttributeName(1), "b");
    EXPECT_EQ(s->GetAttributeName(3), "");
    EXPECT_EQ(Text(s->GetAttributeValue(1, "")), "two");
    // An index out of range gives the caller's default, typed as passed, where the name gives an
    // empty text.
    EXPECT_EQ(s->GetAttributeValue(7, TVariant(int32_t{5})), TVariant(int32_t{5}));
    EXPECT_EQ(Text(s->GetAttribute("a", "")), "1");
    // c is present with an empty value, so its own empty text is returned and not the default.
    EXPECT_EQ(Text(s->GetAttribute("c", "dflt")), "");
    EXPECT_EQ(s->GetAttribute("A", TVariant()), TVariant()) << "attribute names match exactly";

    s->SetAttribute("a", TVariant(int32_t{42}));
    s->SetAttribute("new", "added");
    s->SetAttributeValue(1, "second");
    s->RemoveAttribute("c");
    s->SetAttribute("bad", "\xC3\x28"); // not well-formed UTF-8
    // Changed attributes keep their place and added ones go to the end.
    EXPECT_EQ(Root(s)->SaveToText(), R"(<r a="42" b="second" new="added" bad=""/>)");

    test::TLogCapture log;
    s->SetAttribute("two words", "x");
    s->SetAttribute("", "x");
    EXPECT_EQ(s->AddChild("1st"), nullptr);
    EXPECT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(Root(s)->SaveToText(), R"(<r a="42" b="second" new="added" bad=""/>)");
}

TEST(XmlStorageTest, ChildrenInDocumentOrder)
{
    Ref<IHierStorage> s = Parse("<r><item n='0'/>text<other/><item n='1'/></r>");
    EXPECT_EQ(s->GetChildCount("item"), 2);
    EXPECT_EQ(s->GetChildCount(""), 4) << "an empty name counts every child node";
    EXPECT_EQ(s->GetChildCount("Item"), 0);
    EXPECT_EQ(Text(s->GetChild("item", 1)->GetAttribute("n", "")), "1");
    EXPECT_EQ(s->GetChild("item", 2), nullptr);
    EXPECT_EQ(s->GetChild("item", -1), nullptr);
    EXPECT_EQ(Text(s->GetChild("", 1)->GetText()), "text");
    EXPECT_EQ(s->FindChild("other")->GetName(), "other");
    EXPECT_EQ(s->FindChild("missing"), nullptr);

    Ref<IHierStorage> added = s->AddChild("item");
    added->SetText("new");
    EXPECT_EQ(s->GetChildCount("item"), 3);
    EXPECT_EQ(Text(s->GetChild("item", 2)->GetText()), "new");
    s->SetChildText("note", "hello & <bye>");
    // The first call creates note, so the second has to find and refill it and not add another.
    s->SetChildText("note", "replaced");
    EXPECT_EQ(s->GetChildCount("note"), 1);
    EXPECT_EQ(Text(s->GetChildText("note")), "replaced");
    // A missing child gives an empty variant, which is distinct from the empty text of a child
    // without text.
    EXPECT_EQ(s->GetChildText("absent"), TVariant());
}

// Lookups by index go on from where the last one ended; a change made through any storage of
// the document, even another one bound to the same element, makes them start afresh.
TEST(XmlStorageTest, LookupsByIndexFollowChangesMadeThroughAnyStorage)
{
    Ref<IHierStorage> top = Parse("<top><r a='0' b='1' c='2'><i n='0'/><x/><i n='1'/>t<i n='2'/></r></top>");
    Ref<IHierStorage> r = top->GetChild("r", 0);
    Ref<IHierStorage> same = top->FindChild("r");
    // Fetches the child anew on each call, so every lookup goes through the position remembered
    // from the one before.
    auto n = [&r](int index) {
        Ref<IHierStorage> child = r->GetChild("i", index);
        return child ? Text(child->GetAttribute("n", "")) : std::string("none");
    };
    EXPECT_EQ(r->GetChildCount("i"), 3);
    EXPECT_EQ(n(1), "1");
    EXPECT_EQ(n(2), "2");
    // After going forward, index 0 lies behind the last position and 3 lies past the end, so
    // neither can be found by just going on.
    EXPECT_EQ(n(0), "0");
    EXPECT_EQ(n(3), "none");
    // The five child nodes are i, x, i, the text and i, so index 1 is x and 3 the text. A position
    // kept for the name i would give a wrong node.
    EXPECT_EQ(r->GetChild("", 1)->GetName(), "x") << "another name counts other nodes";
    EXPECT_EQ(Text(r->GetChild("", 3)->GetText()), "t");
    EXPECT_EQ(n(2), "2");

    same->RemoveChild(same->GetChild("i", 0).Get());
    EXPECT_EQ(r->GetChildCount("i"), 2);
    EXPECT_EQ(n(0), "1");
    EXPECT_EQ(n(1), "2");
    same->AddChild("i")->SetAttribute("n", "3");
    EXPECT_EQ(r->GetChildCount("i"), 3);
    EXPECT_EQ(n(2), "3");
    same->SetText("text first");
    EXPECT_EQ(Text(r->GetChild("", 0)->GetText()), "text first") << "the text now leads";

    EXPECT_EQ(r->GetAttributeCount(), 3);
    EXPECT_EQ(r->GetAttributeName(2), "c");
    // Leaves b and c, so d then lands at index 2, where a stale position would still point into
    // the old list.
    same->RemoveAttribute("a");
    EXPECT_EQ(r->GetAttributeCount(), 2);
    EXPECT_EQ(r->GetAttributeName(0), "b");
    same->SetAttribute("d", "3");
    EXPECT_EQ(r->GetAttributeName(2), "d");
    EXPECT_EQ(Text(r->GetAttributeValue(2, "")), "3");
}

// pugixml drops text made only of blanks unless told not to; a thousand separator " " is one.
TEST(XmlStorageTest, TextOfOnlyBlanksIsKept)
{
    Ref<IHierStorage> s = Parse("<r>\n  <sep> </sep>\n  <tab>\t</tab>\n  <empty></empty>\n</r>");
    EXPECT_EQ(Text(s->GetChildText("sep")), " ");
    EXPECT_EQ(Text(s->GetChildText("tab")), "\t");
    EXPECT_EQ(Text(s->GetChildText("empty")), "");
    EXPECT_EQ(Text(s->GetChildContent("sep")), " ");
    EXPECT_EQ(s->GetChildCount(""), 3) << "blanks between elements are still no nodes";
}

TEST(XmlStorageTest, TextOfMixedContent)
{
    Ref<IHierStorage> s = Parse("<r>one<b/>two<![CDATA[<three>]]></r>");
    EXPECT_EQ(Text(s->GetText()), "onetwo<three>");
    // All text pieces give way to a single one placed first, while the element b stays.
    s->SetText("only");
    EXPECT_EQ(Root(s)->SaveToText(), "<r>only<b/></r>");
    s->SetText("");
    EXPECT_EQ(Root(s)->SaveToText(), "<r><b/></r>");
}

TEST(XmlStorageTest, ContentIsTheTextOrTheInnerXml)
{
    struct Case {
        const char* xml;
        const char* content;
    };
    // An element among the children decides the form: without one the text comes decoded, so an
    // escaped ampersand comes back as a plain one, and with one the inner XML is written out.
    const Case cases[] = {
        {"<r/>", ""},
        {"<r>just text</r>", "just text"},
        {"<r>a &amp; b</r>", "a & b"},
        {"<r><a x='1'/>tail</r>", R"(<a x="1"/>tail)"},
        {"<r><a/><b>t</b></r>", "<a/><b>t</b>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(Parse(c.xml)->GetContent()), c.content) << c.xml;

    Ref<IHierStorage> s = Parse("<r><slot/></r>");
    s->SetChildContent("slot", "<w type='x'><inner/></w>");
    s->SetChildContent("plain", "just a text");
    EXPECT_EQ(Root(s)->SaveToText(), R"(<r><slot><w type="x"><inner/></w></slot><plain>just a text</plain></r>)");
    EXPECT_EQ(Text(s->GetChildContent("slot")), R"(<w type="x"><inner/></w>)");
    EXPECT_EQ(s->GetChildContent("absent"), TVariant());
    test::TLogCapture log;
    EXPECT_THROW(s->SetContent("<unclosed>"), TEngineError);
}

TEST(XmlStorageTest, FindPathMatchesTagsOrNamesWithoutCase)
{
    Ref<IHierStorage> s = Parse(R"(<game>
        <screens><screen name="Intro" id="1"/><INTRO id="2"/><menu id="3"><button name="OK" id="4"/></menu></screens>
        <widgets><w name="intro" id="5"/></widgets>
        <intro id="6"/>
    </game>)");
    struct Case {
        const char* path;
        const char* listTag;
        const char* id; // "" when nothing is found
    };
    // Each step may match a tag or a name attribute: SCREENS and Menu match tags, and ok the name
    // of button 4. With widgets as the list tag, intro gives 5, not 6.
    const Case cases[] = {
        {"screens/intro", "", "1"},  // by "name" before the later tag INTRO
        {"SCREENS/Menu/ok", "", "4"},
        {"intro", "", "6"},
        {"intro", "widgets", "5"},   // the list's children are tried first
        {"screens/missing", "", ""},
        {"nothing/intro", "", ""},
    };
    for (const Case& c : cases) {
        const Ref<IHierStorage> found = s->FindPath(c.path, c.listTag);
        EXPECT_EQ(found ? Text(found->GetAttribute("id", "")) : "", c.id) << c.path << " / " << c.listTag;
    }
    EXPECT_EQ(s->FindPath("", "").Get(), s.Get());
}

TEST(XmlStorageTest, NewStorageSavesWithoutDeclarationAndLoadsBack)
{
    Ref<IHierStorageRoot> root = NewStorage("options");
    ASSERT_TRUE(root);
    Ref<IHierStorage> s = Query<IHierStorage>(root);
    s->SetChildText("Player", "Zoë");
    const std::string text = root->SaveToText();
    EXPECT_EQ(text, "<options><Player>Zoë</Player></options>");
    Ref<IHierStorage> again = ParseStorage(text);
    EXPECT_EQ(Text(again->GetChildText("Player")), "Zoë");

    test::TLogCapture log;
    EXPECT_EQ(NewStorage("not valid"), nullptr);
}

TEST(XmlStorageTest, AttributeTextsSurviveARoundTrip)
{
    // An XML parser turns literal line breaks and tabs in an attribute into blanks, so saving has
    // to write them as character references for the text to come back.
    const std::string value = "line one\nline\ttwo \"quoted\" & <tagged> 'single'\r";
    Ref<IHierStorageRoot> root = NewStorage("r");
    Query<IHierStorage>(root)->SetAttribute("v", value);
    Ref<IHierStorage> again = ParseStorage(root->SaveToText());
    EXPECT_EQ(Text(again->GetAttribute("v", "")), value);
}

TEST(XmlStorageTest, EncodingsFollowTheDeclaration)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string text; // the root's text; "-" when the storage is bound to no element
    };
    // The bytes C3 A9 are one letter in UTF-8 but two characters in windows-1251, which gives D0
    // 93 C2 A9. An unknown encoding name still reads E9 as C3 A9, and byte 81, undefined in
    // windows-1252, becomes U+FFFD. Invalid UTF-8 and an empty text raise nothing and leave the
    // storage unbound.
    const Case cases[] = {
        {"no declaration", "<r>\xC3\xA9</r>", "\xC3\xA9"},
        {"utf-8 declared", "<?xml version='1.0' encoding='UTF-8'?><r>\xC3\xA9</r>", "\xC3\xA9"},
        {"no encoding", "<?xml version=\"1.0\"?><r>\xC3\xA9</r>", "\xC3\xA9"},
        {"windows-1251", "<?xml version='1.0' encoding='windows-1251'?><r>\xC3\xA9</r>", "\xD0\x93\xC2\xA9"},
        {"unknown name", "<?xml version='1.0' encoding='x-no-such'?><r>\xE9</r>", "\xC3\xA9"},
        {"undefined byte", "<?xml version='1.0' encoding='windows-1252'?><r>\x81\xE9</r>", "\xEF\xBF\xBD\xC3\xA9"},
        {"a path as a name", "<?xml version='1.0' encoding='../../x'?><r>\xE9</r>", "\xC3\xA9"},
        {"other instruction", "<?style x='1'?><r>\xC3\xA9</r>", "\xC3\xA9"},
        {"invalid utf-8", "<r>\xC3\x28</r>", "-"},
        {"overlong utf-8", "<r>\xC0\xAF</r>", "-"},
        {"empty", "", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<IHierStorage> s = ParseStorage(c.bytes);
        if (c.text == "-") {
            // An unbound storage can still be asked: it gives empty names and texts and a count of
            // 0.
            EXPECT_FALSE(s->GetNode());
            EXPECT_EQ(s->GetName(), "");
            EXPECT_EQ(s->GetChildCount(""), 0);
            EXPECT_EQ(Text(s->GetText()), "");
        } else {
            EXPECT_EQ(Text(s->GetText()), c.text);
        }
    }
}

TEST(XmlStorageTest, ConvertedDocumentDeclaresTheEncodingItIsWrittenIn)
{
    // C4 E0 becomes D0 94 D0 B0. Had the saved text kept the old declaration, loading it would
    // convert these bytes a second time.
    Ref<IHierStorage> s = ParseStorage("<?xml version=\"1.0\" encoding=\"windows-1251\"?><r>\xC4\xE0</r>");
    const std::string saved = Root(s)->SaveToText();
    EXPECT_EQ(saved, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>\xD0\x94\xD0\xB0</r>");
    EXPECT_EQ(Text(ParseStorage(saved)->GetText()), "\xD0\x94\xD0\xB0");
}

TEST(XmlStorageTest, RejectedTextsRaiseOrReportFalseAndChangeNothing)
{
    std::string tooDeep;
    for (int i = 0; i < 5000; ++i) tooDeep += "<a>";
    for (int i = 0; i < 5000; ++i) tooDeep += "</a>";
    std::string deepEnough;
    for (int i = 0; i < 200; ++i) deepEnough += "<a>";
    for (int i = 0; i < 200; ++i) deepEnough += "</a>";
    EXPECT_TRUE(ParseStorage(deepEnough)->GetNode());

    const std::string rejected[] = {"<a><b></a>", "<a", "plain < text", tooDeep};
    Ref<IHierStorage> kept = Parse("<kept/>");
    for (const std::string& text : rejected) {
        SCOPED_TRACE(text.substr(0, 40));
        test::TLogCapture log;
        // The same text raises in ParseStorage but gives false in LoadFromText, which keeps the
        // document it had.
        EXPECT_THROW(ParseStorage(text), TEngineError);
        EXPECT_FALSE(Root(kept)->LoadFromText(text));
        EXPECT_EQ(kept->GetName(), "kept");
        EXPECT_FALSE(log.Lines().empty());
    }
    test::TLogCapture log;
    // ParseStorage takes an empty text and gives an unbound storage; LoadFromText refuses it and
    // keeps its element.
    EXPECT_FALSE(Root(kept)->LoadFromText("")) << "a text without an element cannot be bound";
    EXPECT_EQ(kept->GetName(), "kept");
}

TEST(XmlStorageTest, RemovedChildLeavesItsStoragesUnbound)
{
    Ref<IHierStorage> s = Parse("<r><a><b x='1'/></a><c/></r>");
    Ref<IHierStorage> a = s->GetChild("a", 0);
    Ref<IHierStorage> b = a->GetChild("b", 0);
    Ref<IHierStorage> c = s->GetChild("c", 0);
    b->RemoveChild(c.Get()); // not its child: nothing happens
    EXPECT_EQ(s->GetChildCount(""), 2);
    // b lies inside a, so it loses its element too and answers with the defaults, while c, outside
    // the removed part, stays bound.
    s->RemoveChild(a.Get());
    EXPECT_EQ(Root(s)->SaveToText(), "<r><c/></r>");
    EXPECT_FALSE(a->GetNode());
    EXPECT_FALSE(b->GetNode());
    EXPECT_EQ(Text(b->GetAttribute("x", "gone")), "gone");
    EXPECT_EQ(c->GetName(), "c");
}

TEST(XmlStorageTest, AppendCopyIsDeepAndIndependent)
{
    Ref<IHierStorage> target = Parse("<t/>");
    Ref<IHierStorage> source = Parse("<s k='v'><child/></s>");
    ASSERT_TRUE(target->AppendCopy(source.Get()));
    source->SetAttribute("k", "changed");
    EXPECT_EQ(Root(target)->SaveToText(), R"(<t><s k="v"><child/></s></t>)");
    EXPECT_FALSE(target->AppendCopy(nullptr));
    // A copy of an element into its own subtree stops at the copy.
    Ref<IHierStorage> child = target->GetChild("s", 0);
    // s is inside t, so the source grows while it is copied; the copy holds t as it was before,
    // with one s and no second t.
    ASSERT_TRUE(child->AppendCopy(target.Get()));
    EXPECT_EQ(Root(target)->SaveToText(), R"(<t><s k="v"><child/><t><s k="v"><child/></s></t></s></t>)");
}

class Counter : public IHierPersist {
public:
    // An absent count loads as 0 and one that is no number as -1.
    void Load(IHierStorage* element) override { value = element->GetAttribute("count", "0").ToInt().value_or(-1); }
    // Saving one more than was loaded shows that Save ran: 41 read gives 42 written.
    void Save(IHierStorage* element) override { element->SetAttribute("count", TVariant(value + 1)); }
    std::string GetTagName() override { return "counter"; }
    int32_t value = 0;
};

TEST(XmlStorageTest, ObjectsLoadFromAndSaveIntoTheRootElement)
{
    Ref<IHierStorage> s = Parse("<r count='41'><child/></r>");
    Ref<Counter> counter = Create<Counter>();
    // Taken from child, but objects still use the root element r, where count is.
    Ref<IHierStorageRoot> fromChild = Root(s->GetChild("child", 0));
    EXPECT_TRUE(fromChild->LoadObject(counter.Get()));
    EXPECT_EQ(counter->value, 41);
    EXPECT_TRUE(fromChild->SaveObject(counter.Get()));
    EXPECT_EQ(Text(s->GetAttribute("count", "")), "42");
    EXPECT_FALSE(fromChild->LoadObject(nullptr));
}

TEST(XmlStorageTest, WideToAnsiGivesUtf8)
{
    // The second character beyond ASCII takes a surrogate pair in UTF-16, which must be joined
    // into one four-byte sequence.
    EXPECT_EQ(WideToAnsi(u"glintmarsh \u0416 \U0001F600"), "glintmarsh \xD0\x96 \xF0\x9F\x98\x80");
    EXPECT_EQ(WideToAnsi(u""), "");
}

TEST_F(StorageFileTest, FallBackStorageAnswersWhatTheElementLacks)
{
    m_dir.Write("tpl/base.xml", R"(<base a="1" b="from template"><item n="t0"/><item n="t1"/><item n="t2"/><extra/></base>)");
    // _outstorage names, by a storage spec, the document that answers for what its element lacks.
    Ref<IHierStorage> s = Parse(R"(<r _outstorage="file=tpl/base.xml"><el _outstorage="file=tpl/base.xml" c="own"/><empty/></r>)");
    Ref<IHierStorage> el = s->GetChild("el", 0);

    EXPECT_EQ(Text(el->GetAttribute("a", "")), "1");
    EXPECT_EQ(Text(el->GetAttribute("c", "")), "own");
    EXPECT_EQ(Text(el->GetAttribute("zzz", "dflt")), "dflt");
    el->SetAttribute("a", "2");
    EXPECT_EQ(Text(el->GetAttribute("a", "")), "2");
    // The own value 2 equals the default passed, so it counts as lacking and the template's 1
    // comes back. A caller that passes a possible value as the default can thus get the
    // template's.
    EXPECT_EQ(Text(el->GetAttribute("a", "2")), "1") << "a result equal to the default asks the fall-back";
    // By index: only the element's own attributes are enumerated, each may fall back by name.
    ASSERT_EQ(el->GetAttributeCount(), 3);
    EXPECT_EQ(Text(el->GetAttributeValue(2, "2")), "1");

    EXPECT_EQ(el->GetChildCount("item"), 3) << "no item here: the fall-back's count";
    EXPECT_EQ(Text(el->GetChild("item", 1)->GetAttribute("n", "")), "t1");
    EXPECT_EQ(el->FindChild("item"), nullptr) << "FindChild does not fall back";
    // empty has no _outstorage of its own, and the one on its parent r does not serve it.
    EXPECT_EQ(Text(s->GetChild("empty", 0)->GetAttribute("a", "none")), "none");

    el->AddChild("item")->SetAttribute("n", "own");
    EXPECT_EQ(el->GetChildCount("item"), 1);
    EXPECT_EQ(Text(el->GetChild("item", 0)->GetAttribute("n", "")), "own");
    // Counting stops at the element's own item, yet index 2 still reaches the template's third, so
    // the count is no bound for what GetChild can give.
    EXPECT_EQ(Text(el->GetChild("item", 2)->GetAttribute("n", "")), "t2") << "beyond its own, the fall-back's";

    // Writes stay in the element, even for a child that only the fall-back holds.
    el->SetChildText("extra", "mine");
    EXPECT_EQ(el->GetChildCount("extra"), 1);
    EXPECT_EQ(Text(el->FindChild("extra")->GetText()), "mine");
    // Neither side leaks into the other: the template file is unchanged, and the saved document
    // holds none of its text.
    EXPECT_EQ(m_dir.Read("tpl/base.xml").find("mine"), std::string::npos);
    EXPECT_EQ(Root(s)->SaveToText().find("from template"), std::string::npos);
}

TEST_F(StorageFileTest, FallBackFilesThatFailTakeTheirFailurePaths)
{
    m_dir.Write("broken.xml", "<broken");
    m_dir.Write("self.xml", R"(<self _outstorage="file=self.xml" a="1"/>)");
    Ref<IHierStorage> s = Parse(R"(<r><bad _outstorage="file=broken.xml"/><missing _outstorage="file=nope.xml" a="x"/></r>)");
    test::TLogCapture log;
    // The fall-back file is opened when the storage for bad is made, which is why Parse succeeded
    // and the error shows here. A missing file is milder: the storage works with no fall-back.
    EXPECT_THROW(s->GetChild("bad", 0), TEngineError);
    EXPECT_EQ(Text(s->GetChild("missing", 0)->GetAttribute("b", "d")), "d");

    // A file that names itself as its fall-back: the chain stops, the file still reads.
    log.ClearLines();
    Ref<IHierStorage> self = LoadStorageFile("self.xml");
    ASSERT_TRUE(self);
    EXPECT_EQ(Text(self->GetAttribute("a", "")), "1");
    EXPECT_EQ(Text(self->GetAttribute("b", "d")), "d");
    EXPECT_TRUE(log.Contains("too deep"));

    // An element of the fall-back document that names the file again: each storage made from
    // it is one step deeper, so a walk down the children ends instead of opening without end.
    m_dir.Write("loop.xml", R"(<loop><c _outstorage="file=loop.xml"/></loop>)");
    log.ClearLines();
    Ref<IHierStorage> at = LoadStorageFile("loop.xml");
    int steps = 0;
    // The bound of 1000 ends the test should the chain not stop; a null storage is the expected
    // end.
    for (; at && steps < 1000; ++steps) at = at->GetChild("c", 0);
    EXPECT_LT(steps, 20);
    EXPECT_TRUE(log.Contains("too deep"));
}

TEST_F(StorageFileTest, EncipheredSpecRoundTripWritesOnlyHexDigits)
{
    // A backslash separates the fields of a spec, and the field names match without case, as file=
    // below shows. The folders saves/Deep do not exist yet and are made by the write.
    constexpr char kSpec[] = "File=saves/Deep/profile.dat\\CryptKey=GlintPlayerProfiles-25key";
    Ref<IHierStorage> s = Parse("<users><user name='Zoë' score='12'/></users>");
    WriteStorageSpec(s.Get(), kSpec);
    const std::string written = m_dir.Read("saves/Deep/profile.dat");
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.find_first_not_of("0123456789ABCDEF"), std::string::npos);

    Ref<IHierStorage> back = OpenStorageSpec(kSpec);
    ASSERT_TRUE(back && back->GetNode());
    EXPECT_EQ(Root(back)->SaveToText(), Root(s)->SaveToText());
    EXPECT_EQ(Text(back->GetChild("user", 0)->GetAttribute("name", "")), "Zoë");

    // The same file read as plain XML is hex digits, which are not XML.
    m_dir.Write("plain.xml", "<p a='1'/>");
    EXPECT_EQ(Text(OpenStorageSpec("file=plain.xml")->GetAttribute("a", "")), "1");
    // An empty key means no cipher, just as if the field were absent.
    EXPECT_EQ(Text(OpenStorageSpec("file=plain.xml\\cryptkey=")->GetAttribute("a", "")), "1");
}

TEST_F(StorageFileTest, StorageSpecFailurePaths)
{
    // A spec without a file gives null, while a named file that is absent gives a storage bound to
    // no element, so callers have to check both.
    EXPECT_EQ(OpenStorageSpec("cryptkey=abc"), nullptr) << "no file";
    EXPECT_EQ(OpenStorageSpec("file="), nullptr);
    Ref<IHierStorage> missing = OpenStorageSpec("file=absent.dat\\cryptkey=abc");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->GetNode());

    // Hex garbage deciphers to bytes that are not UTF-8: a storage bound to no element.
    m_dir.Write("garbage.dat", "zz 0x12 $$ not hex at all 9\r\n");
    Ref<IHierStorage> garbage = OpenStorageSpec("file=garbage.dat\\cryptkey=abc");
    ASSERT_TRUE(garbage);
    EXPECT_FALSE(garbage->GetNode());

    // Enciphered text that is not XML raises.
    m_dir.Write("notxml.dat", TCipher_Xtea("abc").Code("<a><b></a>", TCipher::kEncipher, TCipher::kHexFormat));
    test::TLogCapture log;
    EXPECT_THROW(OpenStorageSpec("file=notxml.dat\\cryptkey=abc"), TEngineError);

    Ref<IHierStorage> s = Parse("<x/>");
    WriteStorageSpec(s.Get(), "cryptkey=abc"); // nothing to write to
    m_dir.Write("blocker", "");
    EXPECT_THROW(WriteStorageSpec(s.Get(), "file=blocker/x.dat"), TEngineError);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.Path()), fs::directory_iterator()), 3)
        << "garbage.dat, notxml.dat and blocker only";
}

TEST_F(StorageFileTest, LoadsFilesThroughDataPaths)
{
    m_dir.Write("Data/Ini/Game.XML", "<game name='g'/>");
    Ref<IHierStorage> s = LoadStorageFile("data/ini/game.xml");
    ASSERT_TRUE(s);
    EXPECT_EQ(Text(s->GetAttribute("name", "")), "g");

    test::TLogCapture log;
    EXPECT_EQ(LoadStorageFile("data/ini/none.xml"), nullptr);
    m_dir.Write("bad.xml", "<a>");
    // Malformed XML gives null and a log line here, where OpenStorageSpec raises.
    EXPECT_EQ(LoadStorageFile("bad.xml"), nullptr);
    EXPECT_TRUE(log.Contains("bad.xml"));
}

TEST_F(StorageFileTest, SaveToFileReplacesTheFileWhole)
{
    m_dir.Write("out/state.xml", "<old/>");
    Ref<IHierStorage> s = Parse("<new a='1'/>");
    EXPECT_TRUE(Root(s)->SaveToFile("OUT/state.xml"));
    EXPECT_EQ(m_dir.Read("out/state.xml"), R"(<new a="1"/>)");
    // Returns true though nothing is written, so success here does not mean that a file exists.
    EXPECT_TRUE(Root(s)->SaveToFile("res:PACK\\state.xml")) << "a program resource is not written";

    m_dir.Write("blocker", "");
    test::TLogCapture log;
    EXPECT_THROW(Root(s)->SaveToFile("blocker/state.xml"), TEngineError);
}

// A write that stops half way (here: the file-size limit, which binds root too, standing in
// for a full disk) leaves the old file as it was.
TEST_F(StorageFileTest, InterruptedSaveKeepsTheOldFile)
{
    m_dir.Write("state.xml", "<old keep='yes'/>");
    Ref<IHierStorage> s = Parse("<new/>");
    s->SetAttribute("payload", std::string(4096, 'p'));

    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Writing past the limit sends SIGXFSZ, which by default ends the process; ignored, it lets
    // the write fail with an error.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // Only the soft limit is lowered, since a process without privileges could not raise the hard
    // one again.
    limited.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    test::TLogCapture log;
    // Outcomes are only noted while the limit holds, and the expectations wait until it is
    // restored, because a test report written to a file would be cut by it too.
    bool raised = false;
    try {
        (void)Root(s)->SaveToFile("state.xml");
    } catch (const TEngineError&) {
        raised = true;
    }
    bool specRaised = false;
    try {
        WriteStorageSpec(s.Get(), "file=state.xml");
    } catch (const TEngineError&) {
        specRaised = true;
    }
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(raised);
    EXPECT_TRUE(specRaised);
    EXPECT_EQ(m_dir.Read("state.xml"), "<old keep='yes'/>");
    // Only state.xml remains, so neither attempt left anything half-written beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.Path()), fs::directory_iterator()), 1);
}

// Names that begin with xml in any mix of case are refused, but xm and axml pass. Letters beyond
// ASCII are refused as well, although XML itself allows them.
TEST(XmlNameTest, OneRuleForElementsAttributesAndOptions)
{
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"a", true}, {"_x", true}, {":x", true}, {"ok_name-1.x", true}, {"Z9", true}, {"xm", true},
        {"axml", true}, {"", false}, {"1st", false}, {"-a", false}, {".a", false}, {"two words", false},
        {"a<b", false}, {"na\xC3\xAFve", false}, {"xmlThing", false}, {"XmlThing", false}, {"xMl", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsXmlName(c.name), c.valid) << c.name;
    // The storage writes by the same rule.
    Ref<IHierStorage> s = Parse("<r/>");
    test::TLogCapture log;
    EXPECT_EQ(s->AddChild("xmlThing"), nullptr);
    EXPECT_TRUE(s->AddChild("thing"));
    EXPECT_EQ(log.Lines().size(), 1u);
}

} // namespace
} // namespace glint
