/*
 * Checks the keyed, ordered collections that hold strings, reference-counted objects or uniquely
 * owned items. Each item has a position and a key that is unique when ASCII case is ignored, and a
 * variant argument selects by key if it is text and by position if it is an integer. Keys can also
 * be generated from the greatest key offered so far, a basis that additions, moves and rekeying
 * share. Several tests record destruction in a log or a counter to show when the collection lets
 * go of an item.
 */
#include "engine/foundation/collection.h"

#include <gtest/gtest.h>

#include "engine/foundation/error.h"

namespace glint {
namespace {

// Appends its name to a shared log when destroyed.
class Tracked : public TAbstractObject {
public:
    // The log is borrowed and must outlive the object, which is why the tests declare it before
    // the collection.
    Tracked(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    ~Tracked() override { m_log->push_back(m_name); }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

std::vector<std::string> Keys(const TBaseCollection<std::string>& c)
{
    std::vector<std::string> keys;
    for (int i = 0; i < c.GetCount(); ++i) keys.push_back(c.GetKeyAt(i));
    return keys;
}

TEST(CollectionTest, KeysMatchAsciiCaseOnly)
{
    TStringCollection c;
    // Arguments are the item, whether to generate a key, the key and an optional position.
    ASSERT_TRUE(c.Add("w", false, "Widget"));
    EXPECT_EQ(c.Get(TVariant("WIDGET")), "w");
    EXPECT_EQ(c.IndexOf("widget"), 0);
    ASSERT_TRUE(c.Add("small", false, "\xC3\xA1"));   // á
    ASSERT_TRUE(c.Add("capital", false, "\xC3\x81")); // Á is a different key
    EXPECT_EQ(c.GetCount(), 3);
    EXPECT_TRUE(c.Add("empty", false, "")); // the empty text is a key like any other
    EXPECT_EQ(c.Get(TVariant("")), "empty");
}

TEST(CollectionTest, AddressesByVariantKind)
{
    TStringCollection c;
    c.Add("first", false, "a");
    c.Add("zero", false, "0");
    EXPECT_EQ(c.Get(TVariant("0")), "zero");   // a text is a key
    EXPECT_EQ(c.Get(TVariant(0)), "first");    // an integer is a position
    // Failed lookups in a string collection give an empty string, so they look the same as a
    // stored empty item.
    EXPECT_EQ(c.Get(TVariant(0.0)), "");       // a float addresses nothing
    EXPECT_EQ(c.Get(TVariant(true)), "");
    EXPECT_EQ(c.Get(TVariant()), "");
    EXPECT_EQ(c.Get(TVariant(2)), "");
    EXPECT_EQ(c.Get(TVariant(-1)), "");
}

TEST(CollectionTest, InsertPositionsAndRefusals)
{
    TStringCollection c;
    c.Add("1", false, "a");
    c.Add("3", false, "c");
    EXPECT_TRUE(c.Add("2", false, "b", 1));
    // Three items are present, so position 3 is just past the end and is accepted; 5 is refused
    // when the count is 4.
    EXPECT_TRUE(c.Add("4", false, "d", 3)); // the count appends
    EXPECT_FALSE(c.Add("x", false, "e", 5)); // beyond the count
    EXPECT_FALSE(c.Add("x", false, "f", -2));
    EXPECT_FALSE(c.Add("x", false, "B"));    // present in another case
    EXPECT_EQ(Keys(c), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(c.IndexOf("C"), 2);
    EXPECT_EQ(c.IndexOf("zz"), -1);
}

TEST(CollectionTest, GeneratedKeys)
{
    TStringCollection c;
    std::vector<std::string> generated;
    for (int i = 0; i < 3; ++i) generated.push_back(c.GenerateKey());
    // The first key is "!" (0x21), and each call steps the last character by one. Nothing is added
    // here, so the basis advances with each generation, not only with each insertion.
    EXPECT_EQ(generated, (std::vector<std::string>{"!", "\"", "#"}));

    TStringCollection z;
    z.Add("", false, "Y");
    EXPECT_EQ(z.GenerateKey(), "Z");
    // "Z" is not stepped to the next character; a "!" is appended instead, and that new last
    // character is then stepped to a double quote.
    EXPECT_EQ(z.GenerateKey(), "Z!");
    EXPECT_EQ(z.GenerateKey(), "Z\"");

    // An explicit key that is the greatest so far becomes the basis.
    TStringCollection b;
    // With the generate flag set, the key passed in is not used, so this item gets "!".
    b.Add("", true, "ignored");
    b.Add("", false, "button");
    b.Add("", false, "apple"); // below "button": the basis stays
    // The basis is "button", whose last letter steps from n to o, giving "buttoo".
    b.Add("", true, "");
    EXPECT_EQ(Keys(b), (std::vector<std::string>{"!", "button", "apple", "buttoo"}));
}

TEST(CollectionTest, RefusedKeyStillMovesTheBasis)
{
    TStringCollection c;
    c.Add("", false, "m");
    EXPECT_FALSE(c.Add("", false, "q", 7)); // refused by position, but "q" > "m"
    EXPECT_EQ(c.GenerateKey(), "r");
}

TEST(CollectionTest, RefusedInterfaceItemIsNotKeptAlive)
{
    std::vector<std::string> destroyed;
    TInterfaceCollection c;
    EXPECT_TRUE(c.Add(Ref<TAbstractObject>(new Tracked("first", &destroyed)), false, "same"));
    // "SAME" collides with "same", so the temporary reference is the only one left and the object
    // dies when the statement ends.
    EXPECT_FALSE(c.Add(Ref<TAbstractObject>(new Tracked("second", &destroyed)), false, "SAME"));
    EXPECT_EQ(c.GetCount(), 1);
    EXPECT_EQ(destroyed, std::vector<std::string>{"second"});
}

TEST(CollectionTest, ClearReleasesFromTheLastItemToTheFirst)
{
    std::vector<std::string> destroyed;
    TInterfaceCollection c;
    for (const char* name : {"a", "b", "c"})
        c.Add(Ref<TAbstractObject>(new Tracked(name, &destroyed)), false, name);
    c.Clear();
    EXPECT_EQ(destroyed, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(c.GetCount(), 0);
}

TEST(CollectionTest, DeleteByPositionAndByKey)
{
    std::vector<std::string> destroyed;
    TInterfaceCollection c;
    // The temporary reference is gone after each addition, leaving the collection as sole owner,
    // so deleting an item destroys it at once.
    for (const char* name : {"a", "b", "c"})
        c.Add(Ref<TAbstractObject>(new Tracked(name, &destroyed)), false, name);
    c.Delete(TVariant(5)); // outside: nothing
    c.Delete(TVariant(1.0)); // a float addresses nothing
    EXPECT_EQ(c.GetCount(), 3);
    c.Delete(TVariant("B"));
    EXPECT_EQ(destroyed, std::vector<std::string>{"b"});
    EXPECT_EQ(c.IndexOf("c"), 1); // positions after the removed item move up
    // Deleting by an absent key throws, while a position outside the range or an unsupported kind
    // is ignored without an error.
    EXPECT_THROW(c.Delete(TVariant("missing")), TEngineError);
    c.Delete(TVariant(0));
    EXPECT_EQ(destroyed, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(c.IndexOf("c"), 0);
}

TEST(CollectionTest, MoveItem)
{
    TStringCollection c;
    for (const char* k : {"p0", "p1", "p2", "p3", "p4"}) c.Add(k, false, k);
    // Items are stored equal to their original keys, so a later key change can be told apart from
    // a change of item.
    EXPECT_TRUE(c.MoveItem("p3", TVariant(1), false));
    EXPECT_EQ(Keys(c), (std::vector<std::string>{"p0", "p3", "p1", "p2", "p4"}));
    // Target by key: the position that key had before the removal (4 here, which is the
    // end once p0 is out).
    EXPECT_TRUE(c.MoveItem("p0", TVariant("p4"), false));
    EXPECT_EQ(Keys(c), (std::vector<std::string>{"p3", "p1", "p2", "p4", "p0"}));
    // "p1" is at position 1. Taking out "p0" from the end does not shift it, so "p0" lands just
    // before "p1".
    EXPECT_TRUE(c.MoveItem("p0", TVariant("p1"), false));
    EXPECT_EQ(Keys(c), (std::vector<std::string>{"p3", "p0", "p1", "p2", "p4"}));
    // An absent target key appends.
    EXPECT_TRUE(c.MoveItem("p3", TVariant("nowhere"), false));
    EXPECT_EQ(Keys(c), (std::vector<std::string>{"p0", "p1", "p2", "p4", "p3"}));
    // Position -1 means append. The greatest key so far is "p4", so the generated one is "p5", and
    // the item is still "p1".
    EXPECT_TRUE(c.MoveItem("P1", TVariant(-1), true)); // generated key, appended
    EXPECT_EQ(c.GetKeyAt(4), "p5");
    EXPECT_EQ(c.Get(TVariant("p5")), "p1");
    EXPECT_FALSE(c.MoveItem("missing", TVariant(0), false));
    // A float addresses nothing, so the move is refused and the item must stay in the collection.
    EXPECT_FALSE(c.MoveItem("p2", TVariant(1.5), false));
    EXPECT_EQ(c.GetCount(), 5);
}

TEST(CollectionTest, ObjectCollectionOwnsItsItems)
{
    struct Item {
        explicit Item(int* count) : alive(count) { ++*alive; }
        ~Item() { --*alive; }
        int* alive;
    };
    int alive = 0;
    {
        TObjectCollection<Item> c;
        c.Add(std::make_unique<Item>(&alive), true, "");
        c.Add(std::make_unique<Item>(&alive), true, "");
        EXPECT_EQ(alive, 2);
        // The first item already received the generated key "!". The refused item was handed over
        // by unique pointer, so it is destroyed and the count returns to 2.
        EXPECT_EQ(c.Add(std::make_unique<Item>(&alive), false, "!"), nullptr);
        EXPECT_EQ(alive, 2);
        c.Delete(TVariant(0));
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}

TEST(CollectionTest, MoveItemKeepsItsKeyWhenTheGeneratedKeyIsTaken)
{
    // "`" is the greatest key so far, so the next generated key is "a", which folds onto "A".
    TStringCollection c;
    for (const char* k : {"A", "m", "`"}) c.Add(std::string("item ") + k, false, k);
    // Keys are ordered with letters folded to capitals: M (0x4D) sorts below the backquote (0x60),
    // although a small m would sort above it. The generated "a" is refused as a duplicate of "A",
    // so the move goes ahead under the old key.
    EXPECT_TRUE(c.MoveItem("m", TVariant(0), true));
    EXPECT_EQ(Keys(c), (std::vector<std::string>{"m", "A", "`"}));
    EXPECT_EQ(c.Get(TVariant("A")), "item A");
    EXPECT_EQ(c.Get(TVariant("m")), "item m");
    EXPECT_EQ(c.IndexOf("a"), 1);
}

TEST(CollectionTest, RekeyKeepsThePlaceAndRefusesATakenKey)
{
    TStringCollection c;
    for (const char* k : {"a", "b", "c"}) c.Add(std::string("item ") + k, false, k);
    EXPECT_TRUE(c.RekeyAt(0, "Z"));
    EXPECT_EQ(Keys(c), (std::vector<std::string>{"Z", "b", "c"}));
    EXPECT_EQ(c.Get(TVariant("z")), "item a");
    EXPECT_FALSE(c.Contains("a"));
    EXPECT_FALSE(c.RekeyAt(1, "C")) << "another item's key";
    EXPECT_TRUE(c.RekeyAt(2, "C")) << "its own key in another case";
    // There are three items, so position 3 does not exist; unlike an addition, rekeying cannot use
    // the count as a position.
    EXPECT_FALSE(c.RekeyAt(3, "d"));
    EXPECT_EQ(c.GenerateKey(), "Z!") << "the new key counts as the greatest so far";
}

class Probe : public TCollection {};

TEST(CollectionTest, TCollectionAnswersICollection)
{
    Ref<ICollection> c(new Probe());
    auto* probe = dynamic_cast<Probe*>(c.Get());
    // Items are added through the class itself, then counted, found and cleared through the
    // interface, so both must reach the same contents.
    probe->Items().Add(Ref<TAbstractObject>(new Probe()), false, "x");
    EXPECT_EQ(c->GetCount(), 1);
    EXPECT_TRUE(c->Contains("X"));
    EXPECT_EQ(c->IndexOf("x"), 0);
    c->Clear();
    EXPECT_EQ(c->GetCount(), 0);
}

} // namespace
} // namespace glint
