/*
 * Checks how sound and music cues are read from XML, changed through named properties, saved again
 * and kept in collections. The loading and saving helpers go through the storage interface, so
 * results are compared as XML text. The last test fills the global type registry with the engine's
 * classes and creates objects from their keys. It clears that registry before and after, since the
 * contents are shared by the whole process.
 */
#include "engine/core/sound_cues.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/core/engine_module.h"
#include "engine/core/resource.h"
#include "engine/foundation/error.h"
#include "engine/foundation/registry.h"
#include "engine/storage/hier_storage.h"

namespace glint {
namespace {

Ref<TSound> LoadSound(const std::string& xml)
{
    Ref<TSound> sound = Create<TSound>();
    Ref<IHierStorage> element = ParseStorage(xml);
    sound->Load(element.Get());
    return sound;
}

// Writes the object into a new root element named by the tag and returns its XML, so the tag has
// to match the one in the expected text.
std::string Saved(IHierPersist& object, const char* tag)
{
    Ref<IHierStorageRoot> root = NewStorage(tag);
    Ref<IHierStorage> element = Query<IHierStorage>(root);
    object.Save(element.Get());
    return element->GetXML();
}

TEST(SoundCueTest, LoadsItsAttributesWithTheirDefaults)
{
    struct Case {
        const char* xml;
        int volume;
        int pan;
        bool muteMusic;
    };
    // The defaults are -1 for volume and -101 for pan. The third case gives each attribute
    // unreadable text, and none of it may turn into 0, which would be a different setting from the
    // default.
    const Case cases[] = {
        {R"(<sound name="click" resourcename="sound_click"/>)", -1, -101, false},
        {R"(<sound name="boom" resourcename="sound_boom" volume="50" pan="-30" mutemusic="yes"/>)", 50, -30, true},
        // A value that does not read keeps the default.
        {R"(<sound name="odd" resourcename="x" volume="loud" pan="" mutemusic="maybe"/>)", -1, -101, false},
    };
    for (const Case& c : cases) {
        Ref<TSound> sound = LoadSound(c.xml);
        EXPECT_EQ(sound->GetVolume(), c.volume) << c.xml;
        EXPECT_EQ(sound->GetPan(), c.pan) << c.xml;
        EXPECT_EQ(sound->GetMuteMusic(), c.muteMusic) << c.xml;
    }
    EXPECT_EQ(LoadSound(cases[1].xml)->GetResourceName(), "sound_boom");
    EXPECT_EQ(LoadSound(cases[1].xml)->GetName(), "boom");
}

TEST(SoundCueTest, SavesOnlyWhatDiffersFromTheDefaults)
{
    Ref<TSound> plain = LoadSound(R"(<sound resourcename="sound_click"/>)");
    EXPECT_EQ(Saved(*plain, "sound"), R"(<sound resourcename="sound_click"/>)");
    // Volume 0 differs from the default of -1, so it must be written; leaving out zeros would lose
    // it on the next load.
    Ref<TSound> full = LoadSound(R"(<sound resourcename="a" volume="0" pan="100" mutemusic="yes"/>)");
    EXPECT_EQ(Saved(*full, "sound"), R"(<sound resourcename="a" volume="0" pan="100" mutemusic="yes"/>)");
}

TEST(SoundCueTest, PropertiesByExactNameAndOnlyConvertingValues)
{
    Ref<TSound> sound = LoadSound(R"(<sound resourcename="a"/>)");
    // The text "40" is converted on the way in, and reading it back gives the integer 40. The
    // comparison below depends on that, because a text variant never equals an integer one.
    sound->SetProperty("volume", TVariant("40"));
    sound->SetProperty("pan", TVariant(20));
    sound->SetProperty("mutemusic", TVariant("yes"));
    sound->SetProperty("volume", TVariant("loud")); // ignored
    sound->SetProperty("Volume", TVariant(99));     // another name
    sound->SetProperty("resourcename", TVariant("b")); // read only
    EXPECT_EQ(sound->GetProperty("volume"), TVariant(40));
    EXPECT_EQ(sound->GetProperty("pan"), TVariant(20));
    EXPECT_EQ(sound->GetProperty("mutemusic"), TVariant(true));
    EXPECT_EQ(sound->GetProperty("resourcename"), TVariant("a"));
    // An unknown name reads as null, which also shows that setting "Volume" did not create a
    // property.
    EXPECT_TRUE(sound->GetProperty("Volume").IsNull());

    Ref<TMusic> music = Create<TMusic>();
    // The same property that is read only on a sound can be set on a music cue.
    music->SetProperty("resourcename", TVariant("music_menu"));
    EXPECT_EQ(music->GetResourceName(), "music_menu");
    EXPECT_EQ(music->GetProperty("resourcename"), TVariant("music_menu"));
    EXPECT_TRUE(music->GetProperty("volume").IsNull());
    EXPECT_EQ(Saved(*music, "music"), R"(<music resourcename="music_menu"/>)");
}

TEST(SoundCueTest, CollectionsKeepCuesByName)
{
    Ref<TSoundCollection> sounds = Create<TSoundCollection>();
    // The third name, "CLICK", equals the first when case is ignored, so only two sounds are kept
    // and "a" stays under that name.
    Ref<IHierStorage> element = ParseStorage(R"(<sounds><sound name="click" resourcename="a"/>)"
                                             R"(<sound name="boom" resourcename="b"/>)"
                                             R"(<sound name="CLICK" resourcename="c"/></sounds>)");
    sounds->Load(element.Get());
    ASSERT_EQ(sounds->GetCount(), 2); // a name already present is refused
    EXPECT_EQ(sounds->GetSound(TVariant("Click"))->GetResourceName(), "a");
    // An integer variant picks by position, so 1 is the second sound, "boom".
    EXPECT_EQ(sounds->GetSound(TVariant(1))->GetResourceName(), "b");
    EXPECT_FALSE(sounds->GetSound(TVariant("none")));
    EXPECT_EQ(Saved(*sounds, "sounds"),
              R"(<sounds><sound name="click" resourcename="a"/><sound name="boom" resourcename="b"/></sounds>)");

    Ref<TMusicCollection> musics = Create<TMusicCollection>();
    Ref<TMusic> menu = Create<TMusic>();
    menu->SetName("menu");
    EXPECT_TRUE(musics->AddMusic(menu));
    EXPECT_FALSE(musics->AddMusic(menu));
    // The cast brings the menu pointer to the interface type before the addresses are compared.
    EXPECT_EQ(musics->GetMusic(TVariant("MENU")).Get(), static_cast<IMusic*>(menu.Get()));
}

TEST(EngineModuleTest, RegistersTheCueAndResourceTypeKeysOnce)
{
    // Keys registered earlier would make the registration below throw.
    ClearRegistry();
    RegisterEngineClasses();
    EXPECT_TRUE(Query<ISound>(CreateByTypeString("sound")));
    EXPECT_TRUE(Query<IMusic>(CreateByTypeString("Music")));
    EXPECT_TRUE(Query<ISoundResource>(CreateByTypeString("SoundGroupResource")));
    EXPECT_TRUE(Query<IImageResource>(CreateByTypeString("ImageResource")));
    // The key comes back as it was registered, "Sound", although the lookup above used "sound".
    EXPECT_EQ(TypeKeyOf<TSound>(), "Sound");
    EXPECT_THROW(RegisterEngineClasses(), TEngineError);
    // Leaves no keys behind, so later tests can register their own.
    ClearRegistry();
}

} // namespace
} // namespace glint
