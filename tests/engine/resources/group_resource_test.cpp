/*
 * Tests sound and music groups, which stand in for one resource but pass on the answers of a
 * randomly drawn member. Setting the owner loads the members, SelectMember draws one, and the
 * getters then speak for it; before a draw, or when none is usable, they give fixed defaults. The
 * fake owner's call log and live handles show which members were loaded and freed, and in what
 * order. Handle numbers in the expectations depend on that order, so changing the members or the
 * order in which groups are made changes them.
 */
#include "engine/core/resources/group_resource.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/foundation/random.h"
#include "fake_owner.h"
#include "support/log_capture.h"

namespace glint {
namespace {

using Calls = std::vector<std::string>;

// Three sounds at master volumes 10, 20 and 30; the last loads on demand.
constexpr const char* kSoundGroup = R"(<resource name="hits" type="SoundGroupResource">
  <resources>
    <resource name="a" type="SoundResource" file="a.wav" master_volume="10"/>
    <resource name="b" type="SoundResource" file="b.wav" master_volume="20" maxplaybacks="3"/>
    <resource name="c" type="SoundResource" file="c.wav" master_volume="30" loadbydemand="yes"/>
  </resources>
</resource>)";

// One member goes through the plain music loader, the other through the sample channel loader, so
// a handle tells which was drawn.
constexpr const char* kMusicGroup = R"(<resource name="tunes" type="MusicGroupResource">
  <resources>
    <resource name="x" type="MusicResource" file="x.mo3"/>
    <resource name="y" type="MusicResource" file="y.ogg" format="ogg"/>
  </resources>
</resource>)";

class GroupResourceTest : public ::testing::Test {
protected:
    // A fixed seed makes the draws repeat from run to run, which keeps the counts checked below
    // stable.
    void SetUp() override { Randomize(12345); }

    template <class I>
    Ref<I> Group(std::string_view xml)
    {
        return test::OwnedResource<I>(*m_owner, xml);
    }

    // Made anew for each test, so handle numbers start again at 1.
    Ref<test::FakeOwner> m_owner = Create<test::FakeOwner>();
};

TEST_F(GroupResourceTest, EmptyGroupsAnswerNothing)
{
    for (const char* members : {"", "<resources/>"}) {
        Ref<ISoundResource> sounds = Group<ISoundResource>(
            std::string(R"(<resource name="s" type="SoundGroupResource">)") + members + "</resource>");
        Ref<IMusicResource> music = Group<IMusicResource>(
            std::string(R"(<resource name="m" type="MusicGroupResource">)") + members + "</resource>");
        ASSERT_TRUE(sounds && music);
        for (int pass = 0; pass < 2; ++pass) { // before and after a selection
            EXPECT_EQ(sounds->GetSample(), 0u);
            // The defaults for "no member" are handle 0, volume 100 and music format 1.
            EXPECT_EQ(sounds->GetMasterVolume(), 100);
            EXPECT_EQ(music->GetHandle(), 0u);
            EXPECT_EQ(music->GetFormat(), 1);
            sounds->SelectMember();
            music->SelectMember();
        }
    }
    EXPECT_TRUE(m_owner->calls.empty());
}

TEST_F(GroupResourceTest, MembersLoadWithTheOwnerButAnswerOnlyOnceSelected)
{
    Ref<ISoundResource> sounds = Group<ISoundResource>(kSoundGroup);
    Ref<IMusicResource> music = Group<IMusicResource>(kMusicGroup);
    // The sound "c" is missing here because it loads on demand. For y.ogg the sample takes handle
    // 4 and its channel 5, and the log shows the channel first.
    EXPECT_EQ(m_owner->calls, (Calls{"LoadSample(a.wav,1,0)=1", "LoadSample(b.wav,3,0)=2", "LoadMusic(x.mo3)=3",
                                     "LoadSampleChannel(y.ogg)=5,4"}));
    // Loaded members are not enough: without a draw the groups still give the defaults.
    EXPECT_EQ(sounds->GetSample(), 0u);
    EXPECT_EQ(sounds->GetMasterVolume(), 100);
    EXPECT_EQ(music->GetHandle(), 0u);
    EXPECT_EQ(music->GetFormat(), 1);
}

TEST_F(GroupResourceTest, EachSelectionIsAnIndependentDraw)
{
    Ref<ISoundResource> sounds = Group<ISoundResource>(kSoundGroup);
    std::map<int, int> drawn; // master volume -> times
    int repeats = 0;
    AudioHandle last = 0;
    for (int i = 0; i < 300; ++i) {
        sounds->SelectMember();
        const AudioHandle sample = sounds->GetSample();
        ASSERT_NE(sample, 0u);
        // The three master volumes differ, so the volume identifies the member that was drawn.
        ++drawn[sounds->GetMasterVolume()];
        if (sample == last) ++repeats;
        last = sample;
    }
    EXPECT_EQ(drawn.size(), 3u);
    // An even draw gives about 100 of 300 each. The bound of 50 leaves wide room for chance but
    // still catches a member that is hardly drawn.
    for (const auto& [volume, times] : drawn) EXPECT_GT(times, 50) << volume;
    EXPECT_GT(repeats, 0); // the same member may come twice in a row
    // The member on demand loaded when first drawn.
    EXPECT_EQ(m_owner->calls.back(), "LoadSample(c.wav,1,0)=3");

    Ref<IMusicResource> music = Group<IMusicResource>(kMusicGroup);
    std::map<int, AudioHandle> byFormat;
    for (int i = 0; i < 50; ++i) {
        music->SelectMember();
        byFormat[music->GetFormat()] = music->GetHandle();
    }
    // The sounds took handles 1 to 3, so x.mo3 has 4 with format 0. y.ogg has sample 5 and channel
    // 6 with format 1, and the group answers with the channel.
    EXPECT_EQ(byFormat, (std::map<int, AudioHandle>{{0, 4}, {1, 6}}));
}

TEST_F(GroupResourceTest, MemberOfTheWrongKindSelectsNothing)
{
    Ref<ISoundResource> sounds = Group<ISoundResource>(R"(<resource name="s" type="SoundGroupResource"><resources>
        <resource name="m" type="MusicResource" file="m.mo3"/></resources></resource>)");
    Ref<IMusicResource> music = Group<IMusicResource>(R"(<resource name="m" type="MusicGroupResource"><resources>
        <resource name="s" type="SoundResource" file="s.wav"/></resources></resource>)");
    // With a single member the draw can pick nothing else, so the defaults below come from its
    // kind and not from chance.
    sounds->SelectMember();
    music->SelectMember();
    EXPECT_EQ(sounds->GetSample(), 0u);
    EXPECT_EQ(sounds->GetMasterVolume(), 100);
    EXPECT_EQ(music->GetHandle(), 0u);
    EXPECT_EQ(music->GetFormat(), 1);
}

TEST_F(GroupResourceTest, EveryChildElementIsAMember)
{
    // Created before the group, because the refusals are logged while the group's XML is read.
    test::TLogCapture log;
    Ref<ISoundResource> sounds = Group<ISoundResource>(R"(<resource name="s" type="SoundGroupResource"><resources>
        <resource name="a" type="SoundResource" file="a.wav"/>
        text between <!-- and a comment -->
        <sound name="b" type="SoundResource" file="b.wav"/>
        <resource name="A" type="SoundResource" file="again.wav"/>
        <resource name="inner" type="SoundGroupResource"><resources>
          <resource name="deep" type="SoundResource" file="deep.wav"/></resources></resource>
        <resource name="odd" type="NoSuchResource" file="odd.wav"/>
      </resources><resources><resource name="z" type="SoundResource" file="z.wav"/></resources></resource>)");
    auto* group = dynamic_cast<TGroupResource*>(sounds.Get());
    ASSERT_TRUE(group);
    // Only "a" and "b" remain. The tag name does not matter, as <sound> is accepted; "A" clashes
    // with "a" since names ignore case; and the unknown type yields no member.
    EXPECT_EQ(group->GetMembers()->GetCount(), 2);
    // Only the first "resources" child counts; a name already taken and a group inside the
    // group are refused and reported.
    EXPECT_EQ(m_owner->calls, (Calls{"LoadSample(a.wav,1,0)=1", "LoadSample(b.wav,1,0)=2"}));
    EXPECT_TRUE(log.Contains("\"A\" is listed twice"));
    EXPECT_TRUE(log.Contains("\"inner\" is a group itself"));
}

TEST_F(GroupResourceTest, UnloadAndLoadReachEveryMember)
{
    Ref<ISoundResource> sounds = Group<ISoundResource>(kSoundGroup);
    // At this point "a" and "b" are live and "c" was never loaded.
    sounds->UnloadData();
    EXPECT_TRUE(m_owner->live.empty());
    sounds->LoadData();
    // An explicit LoadData overrides loading on demand, so the count is one more than after
    // setting the owner.
    EXPECT_EQ(m_owner->live.size(), 3u); // the on-demand member too
}

TEST_F(GroupResourceTest, DetachFreesAndDropsTheMembers)
{
    Ref<ISoundResource> sounds = Group<ISoundResource>(kSoundGroup);
    Ref<IMusicResource> music = Group<IMusicResource>(kMusicGroup);
    // A member is selected first so that a selection surviving Detach would show up in the getters
    // below.
    sounds->SelectMember();
    music->SelectMember();
    ASSERT_NE(sounds->GetSample(), 0u);
    sounds->Detach();
    music->Detach();
    EXPECT_TRUE(m_owner->live.empty());
    EXPECT_EQ(sounds->GetSample(), 0u);
    EXPECT_EQ(sounds->GetMasterVolume(), 100);
    EXPECT_EQ(music->GetHandle(), 0u);
    // Detach empties the collection itself, unlike UnloadData, after which the members can be
    // loaded again.
    EXPECT_EQ(dynamic_cast<TGroupResource*>(sounds.Get())->GetMembers()->GetCount(), 0);
    // Empty now: a new owner finds nothing to load.
    const std::size_t callCount = m_owner->calls.size();
    sounds->SetOwner(m_owner.Get());
    sounds->SelectMember();
    EXPECT_EQ(sounds->GetSample(), 0u);
    // An unchanged number of calls proves that neither the new owner nor the draw loaded or freed
    // anything.
    EXPECT_EQ(m_owner->calls.size(), callCount);
}

} // namespace
} // namespace glint
