/*
 * Checks the path from a type key or an XML element to a resource object and back to XML. One test
 * creates a resource for a list of keys and looks at the C++ class behind it; the other loads an
 * element, saves it into a fresh one and compares the text. Both are tables, with the failing key
 * or the differing XML shown in the message.
 */
#include "engine/core/engine_module.h"

#include <gtest/gtest.h>

#include "engine/core/resources/font_resource.h"
#include "engine/core/resources/group_resource.h"
#include "engine/core/resources/image_resource.h"
#include "engine/core/resources/sound_resource.h"
#include "engine/services/persist.h"
#include "fake_owner.h"

namespace glint {
namespace {

// A dynamic_cast of a null pointer is null, so an empty reference counts as not being the type.
template <class T>
bool Is(const Ref<IResource>& resource)
{
    return dynamic_cast<T*>(resource.Get()) != nullptr;
}

TEST(ResourceRegistryTest, EveryTypeKeyCreatesItsKind)
{
    // Comes before the first CreateResource, which finds the class by its key.
    test::EnsureResourceClasses();
    const struct {
        const char* key;
        // A plain function pointer can hold both an instance of Is and a lambda without captures.
        // The lambdas check two types at once: a group must also offer the interface of a single
        // sound or piece of music, and an image must not pass for a font.
        bool (*is)(const Ref<IResource>&);
    } cases[] = {
        {"ImageResource", [](const Ref<IResource>& r) { return Is<TImageResource>(r) && !Is<IFontResource>(r); }},
        {"FontResource", Is<TFontResource>},
        {"FontSubstituteResource",
         [](const Ref<IResource>& r) { return Is<TFontSubstituteResource>(r) && Is<IFontResource>(r); }},
        {"SoundResource", Is<TSoundResource>},
        {"SoundGroupResource",
         [](const Ref<IResource>& r) { return Is<TSoundGroupResource>(r) && Is<ISoundResource>(r); }},
        {"MusicResource", Is<TMusicResource>},
        {"MusicGroupResource",
         [](const Ref<IResource>& r) { return Is<TMusicGroupResource>(r) && Is<IMusicResource>(r); }},
    };
    for (const auto& c : cases) {
        Ref<IResource> resource = CreateResource(c.key, "r");
        ASSERT_TRUE(resource) << c.key;
        EXPECT_TRUE(c.is(resource)) << c.key;
        EXPECT_EQ(resource->GetName(), "r");
        EXPECT_EQ(TypeKeyOf(*resource), c.key);
        // Type keys match without regard to case.
        EXPECT_TRUE(c.is(CreateResource(UpperAscii(c.key), ""))) << c.key;
    }
}

// The comparison is on exact text, so the order of attributes counts as well: the jpng row lists
// loadbydemand before format because that is how it is saved. Values equal to a default vanish,
// such as a symbol's zero left and top or the mo3 format, while an empty file attribute stays. The
// playback limit of 0 is dropped too, as it loads with the same meaning as no limit given.
TEST(ResourceRegistryTest, SavingWritesOnlyWhatDiffersFromTheDefaults)
{
    const struct {
        const char* loaded;
        const char* saved; // nullptr: as loaded
    } cases[] = {
        {R"(<resource name="i" type="ImageResource" file="a.png" format="unknown" loadbydemand="no"/>)",
         R"(<resource name="i" type="ImageResource" file="a.png"/>)"},
        {R"(<resource name="i" type="ImageResource" file="a.png" loadbydemand="yes" format="jpng"/>)", nullptr},
        {R"(<resource name="f" type="FontResource" file="f.png" format="png"><symbols>)"
         R"(<symbol scancode="65" left="0" top="0" width="3" height="4" wleft="0" wright="0"/>)"
         R"(<symbol scancode="66" left="3" top="1" width="2" height="5" wleft="-1" wright="2"/></symbols></resource>)",
         R"(<resource name="f" type="FontResource" file="f.png" format="png"><symbols>)"
         R"(<symbol scancode="65" width="3" height="4"/>)"
         R"(<symbol scancode="66" left="3" top="1" width="2" height="5" wleft="-1" wright="2"/></symbols></resource>)"},
        {R"(<resource name="t" type="FontSubstituteResource" file="" fonts="a,b"/>)", nullptr},
        {R"(<resource name="s" type="SoundResource" file="s.wav" maxplaybacks="0" master_volume="100"/>)",
         R"(<resource name="s" type="SoundResource" file="s.wav"/>)"},
        {R"(<resource name="s" type="SoundResource" file="s.wav" maxplaybacks="4" master_volume="80"/>)", nullptr},
        {R"(<resource name="m" type="MusicResource" file="m.mo3" format="mo3"/>)",
         R"(<resource name="m" type="MusicResource" file="m.mo3"/>)"},
        {R"(<resource name="m" type="MusicResource" file="m.ogg" format="ogg"/>)", nullptr},
        {R"(<resource name="g" type="MusicGroupResource" file=""><resources>)"
         R"(<resource name="m" type="MusicResource" file="m.ogg" format="ogg"/></resources></resource>)",
         nullptr},
    };
    for (const auto& c : cases) {
        Ref<IResource> resource = test::MakeResource(c.loaded);
        ASSERT_TRUE(resource) << c.loaded;
        // A new element for every row, so nothing saved earlier can mix into the text.
        Ref<IHierStorage> element = Query<IHierStorage>(NewStorage("resource"));
        ASSERT_TRUE(SaveToElement(resource.Get(), element.Get()));
        EXPECT_EQ(element->GetXML(), c.saved ? c.saved : c.loaded);
    }
}

} // namespace
} // namespace glint
