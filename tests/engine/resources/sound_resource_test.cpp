/*
 * Follows the audio handles that sound and music resources obtain from their owner and give back.
 * The fake owner records a line of text per call, with the arguments and the handles it returned,
 * and keeps a list of handles still live. Comparing the whole call list proves both that the right
 * call was made and that no extra one was, so a double load or a missing free fails the test.
 * Handles are numbered from 1 in a new owner.
 */
#include "engine/core/resources/sound_resource.h"

#include <gtest/gtest.h>

#include "fake_owner.h"

namespace glint {
namespace {

using Calls = std::vector<std::string>;

class SoundResourceTest : public ::testing::Test {
protected:
    Ref<test::FakeOwner> m_owner = Create<test::FakeOwner>();
};

// Out-of-range numbers are pulled to the nearest limit and unreadable text gives the default.
// Playbacks stay within 1 to 65535, so -3 becomes 1 and 70000 becomes 65535; the volume stays
// within 0 to 100, so 150 becomes 100 and -5 becomes 0, but "loud" becomes 100.
TEST_F(SoundResourceTest, SampleLoadsWithItsPlaybackLimit)
{
    const struct {
        const char* attributes;
        const char* load;
        int masterVolume;
    } cases[] = {
        {"", "LoadSample(boom.wav,1,0)=1", 100},
        {R"(maxplaybacks="4")", "LoadSample(boom.wav,4,0)=1", 100},
        {R"(maxplaybacks="0")", "LoadSample(boom.wav,1,0)=1", 100},
        {R"(maxplaybacks="-3")", "LoadSample(boom.wav,1,0)=1", 100},
        {R"(maxplaybacks="70000")", "LoadSample(boom.wav,65535,0)=1", 100},
        {R"(maxplaybacks="many")", "LoadSample(boom.wav,1,0)=1", 100},
        {R"(master_volume="80")", "LoadSample(boom.wav,1,0)=1", 80},
        {R"(master_volume="0")", "LoadSample(boom.wav,1,0)=1", 0},
        {R"(master_volume="150")", "LoadSample(boom.wav,1,0)=1", 100},
        {R"(master_volume="-5")", "LoadSample(boom.wav,1,0)=1", 0},
        {R"(master_volume="loud")", "LoadSample(boom.wav,1,0)=1", 100},
    };
    for (const auto& c : cases) {
        // A fresh owner for each row restarts the handles at 1 and leaves a single call to
        // compare.
        Ref<test::FakeOwner> owner = Create<test::FakeOwner>();
        Ref<ISoundResource> sound = test::OwnedResource<ISoundResource>(
            *owner, std::string(R"(<resource name="boom" type="SoundResource" file="boom.wav" )") + c.attributes +
                        "/>");
        ASSERT_TRUE(sound);
        EXPECT_EQ(owner->calls, Calls{c.load}) << c.attributes;
        EXPECT_EQ(sound->GetSample(), 1u);
        EXPECT_EQ(sound->GetMasterVolume(), c.masterVolume) << c.attributes;
    }
}

TEST_F(SoundResourceTest, UnloadAndDetachFreeTheSample)
{
    Ref<ISoundResource> sound =
        test::OwnedResource<ISoundResource>(*m_owner, R"(<resource name="s" type="SoundResource" file="s.wav"/>)");
    // Loading again while the sample is held would lose it.
    sound->LoadData();
    EXPECT_EQ(m_owner->calls, Calls{"LoadSample(s.wav,1,0)=1"});

    sound->UnloadData();
    EXPECT_TRUE(m_owner->live.empty());
    // Handle 2 rather than 1 proves that this is a second load.
    EXPECT_EQ(sound->GetSample(), 2u); // unloaded: the next use loads again
    sound->Detach();
    // Without an owner there is nothing to load through, so the answer is 0 and the call list does
    // not grow.
    EXPECT_EQ(sound->GetSample(), 0u);
    EXPECT_EQ(m_owner->calls,
              (Calls{"LoadSample(s.wav,1,0)=1", "FreeSample(1)", "LoadSample(s.wav,1,0)=2", "FreeSample(2)"}));
    EXPECT_TRUE(m_owner->live.empty());
}

TEST_F(SoundResourceTest, OnDemandSampleLoadsAtFirstUse)
{
    Ref<ISoundResource> sound = test::OwnedResource<ISoundResource>(
        *m_owner, R"(<resource name="s" type="SoundResource" file="s.wav" loadbydemand="yes"/>)");
    EXPECT_TRUE(m_owner->calls.empty());
    EXPECT_EQ(sound->GetSample(), 1u);
    // The second question must return the held handle without another load.
    EXPECT_EQ(sound->GetSample(), 1u);
    EXPECT_EQ(m_owner->calls, Calls{"LoadSample(s.wav,1,0)=1"});
}

TEST_F(SoundResourceTest, WithoutAudioEverythingIsEmpty)
{
    // Set before the resources are created, since getting an owner may already load them.
    m_owner->audioOff = true;
    Ref<ISoundResource> sound =
        test::OwnedResource<ISoundResource>(*m_owner, R"(<resource name="s" type="SoundResource" file="s.wav"/>)");
    Ref<IMusicResource> music = test::OwnedResource<IMusicResource>(
        *m_owner, R"(<resource name="m" type="MusicResource" file="m.ogg" format="ogg"/>)");
    // A failed load is not tried again by asking for the handle: the list below holds one attempt
    // for each resource.
    EXPECT_EQ(sound->GetSample(), 0u);
    EXPECT_EQ(music->GetHandle(), 0u);
    sound->Detach();
    music->Detach();
    // Nothing was loaded, so nothing is freed.
    EXPECT_EQ(m_owner->calls, (Calls{"LoadSample(s.wav,1,0)=0", "LoadSampleChannel(m.ogg)=0,0"}));
}

// The file is called song.dat in all rows, so the format attribute alone decides the call. For ogg
// the owner returns channel 2 and sample 1: GetHandle must give the channel, while unloading must
// free the sample.
TEST_F(SoundResourceTest, MusicLoadsByFormat)
{
    const struct {
        const char* format;
        int formatIndex;
        const char* load;
        AudioHandle handle;
        const char* free;
    } cases[] = {
        {nullptr, 0, "LoadMusic(song.dat)=1", 1, "FreeMusic(1)"},
        {"mo3", 0, "LoadMusic(song.dat)=1", 1, "FreeMusic(1)"},
        {"wav", 0, "LoadMusic(song.dat)=1", 1, "FreeMusic(1)"},
        // The channel plays the sample; freeing the sample ends the channel with it.
        {"ogg", 1, "LoadSampleChannel(song.dat)=2,1", 2, "FreeSample(1)"},
    };
    for (const auto& c : cases) {
        Ref<test::FakeOwner> owner = Create<test::FakeOwner>();
        std::string xml = R"(<resource name="song" type="MusicResource" file="song.dat")";
        if (c.format) xml += std::string(" format=\"") + c.format + "\"";
        Ref<IMusicResource> music = test::OwnedResource<IMusicResource>(*owner, xml + "/>");
        ASSERT_TRUE(music);
        EXPECT_EQ(music->GetFormat(), c.formatIndex);
        EXPECT_EQ(music->GetHandle(), c.handle);
        music->SelectMember(); // nothing for a single piece
        EXPECT_EQ(music->GetHandle(), c.handle);
        music->UnloadData();
        EXPECT_EQ(owner->calls, (Calls{c.load, c.free})) << (c.format ? c.format : "no format");
        EXPECT_TRUE(owner->live.empty());
    }
}

// With no format attribute the music goes through LoadMusic, and Detach frees the handle without a
// separate unload.
TEST_F(SoundResourceTest, OnDemandMusicLoadsAtFirstUse)
{
    Ref<IMusicResource> music = test::OwnedResource<IMusicResource>(
        *m_owner, R"(<resource name="m" type="MusicResource" file="m.mo3" loadbydemand="yes"/>)");
    EXPECT_TRUE(m_owner->calls.empty());
    EXPECT_EQ(music->GetHandle(), 1u);
    music->Detach();
    EXPECT_EQ(music->GetHandle(), 0u);
    EXPECT_EQ(m_owner->calls, (Calls{"LoadMusic(m.mo3)=1", "FreeMusic(1)"}));
}

} // namespace
} // namespace glint
