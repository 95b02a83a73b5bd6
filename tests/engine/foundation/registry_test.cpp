/*
 * Checks the registry that creates objects from type strings and the reference-counted object base
 * beneath it. A type string is a key, optionally followed by name=value pairs in braces; creation
 * looks up the key, constructs the object, runs Init and then passes on each pair. Recorder logs
 * those calls so their order can be compared. Registrations are held by scoped objects that
 * withdraw their key when destroyed, so tests do not leak keys into each other.
 */
#include "engine/foundation/registry.h"

#include <optional>

#include <gtest/gtest.h>

#include "engine/foundation/error.h"

namespace glint {
namespace {

// Records its construction so that tests can see the order of the hooks.
class Recorder : public TAbstractObject {
public:
    void Init() override { calls.push_back("Init"); }
    void SetInitParam(const std::string& name, const std::string& value) override
    {
        calls.push_back(name + "=" + value);
    }
    std::vector<std::string> calls;
};

class OtherRecorder : public Recorder {};
class Unregistered : public TAbstractObject {};
class Keyed : public TAbstractObject {
public:
    // Used when the class is registered without naming a key.
    static constexpr std::string_view kTypeKey = "KeyedClass";
};

// Members are constructed in declaration order, so "Sound" is registered before "SoundAlias" and
// is the key reported for Recorder.
class RegistryTest : public ::testing::Test {
protected:
    TScopedTypeKey m_sound = TScopedTypeKey::Of<Recorder>("Sound");
    TScopedTypeKey m_alias = TScopedTypeKey::Of<Recorder>("SoundAlias");
    TScopedTypeKey m_other = TScopedTypeKey::Of<OtherRecorder>("Other");
};

Recorder* AsRecorder(const Ref<TAbstractObject>& object) { return dynamic_cast<Recorder*>(object.Get()); }

TEST_F(RegistryTest, KeysMatchWithoutRegardToCase)
{
    for (const char* key : {"Sound", "SOUND", "sound", "sOuNd"}) {
        Ref<TAbstractObject> object = CreateByTypeString(key);
        ASSERT_TRUE(object) << key;
        // Dereferencing makes typeid report the dynamic class, so a derived class would not pass
        // as Recorder.
        EXPECT_EQ(typeid(*object), typeid(Recorder)) << key;
    }
    EXPECT_EQ(typeid(*CreateByTypeString("other")), typeid(OtherRecorder));
}

TEST_F(RegistryTest, InitRunsBeforeThePairsInTextOrder)
{
    Ref<TAbstractObject> object = CreateByTypeString("Sound{b=2\\a={x=1\\y=2}}");
    ASSERT_TRUE(object);
    // Pairs are separated by backslashes, but braces around a value protect those inside it: a
    // receives x=1\y=2 whole, with the outer braces removed.
    EXPECT_EQ(AsRecorder(object)->calls, (std::vector<std::string>{"Init", "b=2", "a=x=1\\y=2"}));
}

TEST_F(RegistryTest, TypeStringEdgeCases)
{
    // Without braces the init string is empty: Init only.
    EXPECT_EQ(AsRecorder(CreateByTypeString("Sound"))->calls, std::vector<std::string>{"Init"});
    // The last character is dropped unchecked, so a missing "}" costs the last value character.
    EXPECT_EQ(AsRecorder(CreateByTypeString("Sound{a=12"))->calls,
              (std::vector<std::string>{"Init", "a=1"}));
    EXPECT_EQ(AsRecorder(CreateByTypeString("Sound{}"))->calls, std::vector<std::string>{"Init"});
    // The key is not trimmed.
    EXPECT_FALSE(CreateByTypeString(" Sound"));
    EXPECT_FALSE(CreateByTypeString("Unknown{a=1}"));
    EXPECT_FALSE(CreateByTypeString(""));
}

TEST_F(RegistryTest, TypeKeyOfAnswersTheFirstRegisteredKey)
{
    EXPECT_EQ(TypeKeyOf<Recorder>(), "Sound");
    EXPECT_EQ(TypeKeyOf<OtherRecorder>(), "Other");
    EXPECT_EQ(TypeKeyOf<Unregistered>(), "");
    Ref<TAbstractObject> other = CreateByTypeString("Other");
    // The static type here is the base object, so the key has to be found from the dynamic class.
    EXPECT_EQ(TypeKeyOf(*other), "Other"); // the most derived class, not a base
}

TEST_F(RegistryTest, AClassRegistersUnderTheKeyItDeclares)
{
    const TScopedTypeKey keyed = TScopedTypeKey::Of<Keyed>();
    EXPECT_EQ(TypeKeyOf<Keyed>(), "KeyedClass");
    EXPECT_EQ(typeid(*CreateByTypeString("keyedclass")), typeid(Keyed));
}

TEST(RegistryKeysTest, TypeKeyOfFollowsTheKeysThatRemain)
{
    // Held in an optional so that this registration can be withdrawn before the end of the test.
    std::optional<TScopedTypeKey> first(TScopedTypeKey::Of<Recorder>("First"));
    const TScopedTypeKey second = TScopedTypeKey::Of<Recorder>("Second");
    EXPECT_EQ(TypeKeyOf<Recorder>(), "First");
    first.reset();
    EXPECT_EQ(TypeKeyOf<Recorder>(), "Second");
    EXPECT_FALSE(IsTypeKeyRegistered("First"));
}

TEST_F(RegistryTest, RegisteringAKeyTwiceIsRefused)
{
    // "SOUND" equals the registered "Sound" when case is ignored, so it is refused even for
    // another class.
    EXPECT_THROW(RegisterTypeKey<OtherRecorder>("SOUND"), TEngineError);
    // The first registration stands.
    EXPECT_EQ(typeid(*CreateByTypeString("Sound")), typeid(Recorder));
    // The refused key must not be recorded as a key of OtherRecorder either.
    EXPECT_EQ(TypeKeyOf<OtherRecorder>(), "Other");
}

TEST(ObjectTest, CreateConstructsWithTheInitString)
{
    // The init string is given without braces here, as no key precedes it.
    Ref<Recorder> r = Create<Recorder>("k=v");
    EXPECT_EQ(r->calls, (std::vector<std::string>{"Init", "k=v"}));
    // The returned reference is the only one, so construction leaves no extra count behind.
    EXPECT_EQ(r->GetRefCount(), 1);
}

// Interfaces inherit virtually from the root, so every Ref reaches one count.
class IFirst : public virtual TAbstractObject {
public:
    virtual int First() const = 0;
};
class ISecond : public virtual TAbstractObject {
public:
    virtual int Second() const = 0;
};
class Both : public IFirst, public ISecond {
public:
    // The flag is borrowed and must outlive the object, whose destructor writes to it.
    explicit Both(bool* destroyed) : m_destroyed(destroyed) {}
    ~Both() override { *m_destroyed = true; }
    int First() const override { return 1; }
    int Second() const override { return 2; }

private:
    bool* m_destroyed;
};

TEST(ObjectTest, InterfacesShareOneReferenceCount)
{
    bool destroyed = false;
    Ref<IFirst> first(new Both(&destroyed));
    // Query crosses from one interface to its sibling and takes a reference of its own, so the
    // count becomes 2.
    Ref<ISecond> second = Query<ISecond>(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Second(), 2);
    EXPECT_EQ(first->GetRefCount(), 2);
    // Dropping the reference that first owned the object must not destroy it while the other
    // interface still holds it.
    first.Reset();
    EXPECT_FALSE(destroyed);
    // Taken before the second reference is dropped, so the count never reaches zero in between.
    Ref<TAbstractObject> root = second;
    second.Reset();
    EXPECT_FALSE(destroyed);
    // Recorder does not implement IFirst, so the query gives an empty reference.
    EXPECT_FALSE(Query<IFirst>(Ref<TAbstractObject>(new Recorder())));
    // This was the last reference, so the destructor runs here.
    root.Reset();
    EXPECT_TRUE(destroyed);
}

} // namespace
} // namespace glint
