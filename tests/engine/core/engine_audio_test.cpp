// The engine's audio logic against the recording device: the music stack with its
// cross-fades, sound cues and their volume arithmetic, ducking, housekeeping and the loaders.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/resource.h"
#include "engine/core/sound_cues.h"
#include "engine/storage/hier_storage.h"
#include "support/engine_harness.h"

namespace glint::test {
namespace {

// Drives the engine's music and sound calls against a device that records them, and compares the
// record with the exact sequence expected, so order matters as much as the values. Call and the
// small helpers after it build the expected entries. The fixture loads two modules, one ogg and
// one wave, then empties the record; tests act, then read it, often through TakeChannelCalls,
// which also clears it for the next expectation. Fades and sounds end when a test says so, through
// FinishSlides or SetActivity, and Steps gives the engine the chance to notice.
TAudioCall Call(TAudioOp op, std::vector<std::int64_t> args) { return TAudioCall{op, std::move(args), "", 0}; }
TAudioCall SetAttributes(AudioHandle channel, int volume, int pan)
{
    return Call(TAudioOp::ChannelSetAttributes, {channel, volume, pan});
}
TAudioCall Slide(AudioHandle channel, int volume, int ms) { return Call(TAudioOp::ChannelSlideAttributes, {channel, volume, ms}); }
TAudioCall Play(AudioHandle channel, bool restart) { return Call(TAudioOp::ChannelPlay, {channel, restart ? 1 : 0}); }

class EngineAudioTest : public EngineTest {
protected:
    // The order matters: the files must exist before Load, the resources before their handles are
    // read, and the record is cleared last so that no test sees the loading calls.
    void SetUp() override
    {
        StartShown();
        WriteFile("data/a.mo3", "module a");
        WriteFile("data/b.mo3", "module b");
        // The nine bytes of this text are what the loader test expects the device to be handed, so
        // changing the text changes that number.
        WriteFile("data/menu.ogg", "ogg music");
        WriteFile("data/click.wav", "wave");
        Load(R"(<resource name="music_a" type="MusicResource" file="data\a.mo3"/>)"
             R"(<resource name="music_b" type="MusicResource" file="data\b.mo3"/>)"
             R"(<resource name="music_menu" type="MusicResource" file="data\menu.ogg" format="ogg"/>)"
             R"(<resource name="click" type="SoundResource" file="data\click.wav" maxplaybacks="4"/>)");
        m_a = MusicHandle("music_a");
        m_b = MusicHandle("music_b");
        ASSERT_NE(m_a, kNoAudioHandle);
        ASSERT_NE(m_b, kNoAudioHandle);
        m_cueA = MusicCue("music_a");
        m_cueB = MusicCue("music_b");
        Audio().ClearCalls();
    }
    // Wraps bare resource elements in the document shape the engine's loader takes. The tag is
    // what UnloadResources later frees them by, so a test that unloads something passes its own
    // tag and leaves the fixture's resources alone.
    void Load(const std::string& resources, const char* tag = "test")
    {
        Ref<IHierStorage> list = ParseStorage("<resources><content>" + resources + "</content></resources>");
        m_engine->LoadResources(list.Get(), tag, false);
    }
    // Gives kNoAudioHandle both for an unknown name and for a resource that is not music, so
    // callers can assert on the result.
    AudioHandle MusicHandle(const char* name)
    {
        Ref<IMusicResource> music = Query<IMusicResource>(m_engine->GetResource(name));
        return music ? music->GetHandle() : kNoAudioHandle;
    }
    // Unlike MusicHandle this does not check the lookup: the name must belong to a loaded sound.
    AudioHandle Sample(const char* name) { return Query<ISoundResource>(m_engine->GetResource(name))->GetSample(); }
    // The name is only stored here and not looked up, which lets tests build cues for resources
    // that are absent or of the wrong kind.
    static Ref<TMusic> MusicCue(const char* resource)
    {
        Ref<TMusic> cue = Create<TMusic>();
        cue->SetProperty("resourcename", TVariant(resource));
        return cue;
    }
    // Goes through the cue's own Load, so the attributes are parsed as they would be from a
    // description. The argument is pasted into the element and must be complete name="value" text.
    static Ref<TSound> SoundCue(const std::string& attributes)
    {
        Ref<TSound> cue = Create<TSound>();
        Ref<IHierStorage> element = ParseStorage("<sound " + attributes + "/>");
        cue->Load(element.Get());
        return cue;
    }
    // Clears the whole record, not just the channel calls it returns. A test that needs loads or
    // other calls has to read them from Audio() first.
    std::vector<TAudioCall> TakeChannelCalls()
    {
        std::vector<TAudioCall> calls = ChannelCalls();
        Audio().ClearCalls();
        return calls;
    }

    AudioHandle m_a = kNoAudioHandle;
    AudioHandle m_b = kNoAudioHandle;
    Ref<TMusic> m_cueA;
    Ref<TMusic> m_cueB;
};

TEST_F(EngineAudioTest, MusicStackCrossFadesAndResumesTheOneBelow)
{
    EXPECT_EQ(m_engine->PlayMusic(m_cueA.Get()), m_a);
    // Music starts silent and slides up to the default volume of 30 over two seconds. Setting 0
    // before Play keeps the first moment from sounding at full volume.
    EXPECT_EQ(TakeChannelCalls(), (std::vector<TAudioCall>{SetAttributes(m_a, 0, kPanUnchanged), Slide(m_a, 30, 2000),
                                                          Play(m_a, true)}));
    EXPECT_EQ(m_engine->PlayMusic(m_cueB.Get()), m_b);
    EXPECT_EQ(TakeChannelCalls(), (std::vector<TAudioCall>{Slide(m_a, kSlideToStop, 2000),
                                                          SetAttributes(m_b, 0, kPanUnchanged), Slide(m_b, 30, 2000),
                                                          Play(m_b, true)}));
    Audio().FinishSlides(); // A has faded out and stopped
    EXPECT_EQ(Audio().ChannelIsActive(m_a), TChannelActivity::Stopped);

    m_engine->StopMusic(m_cueA.Get()); // not on top: nothing
    EXPECT_TRUE(TakeChannelCalls().empty());

    m_engine->StopMusic(m_cueB.Get());
    // The resumed music is played without restart, unlike a fresh PlayMusic, but fades in from
    // silence in the same way.
    EXPECT_EQ(TakeChannelCalls(), (std::vector<TAudioCall>{Slide(m_b, kSlideToStop, 2000),
                                                          SetAttributes(m_a, 0, kPanUnchanged), Slide(m_a, 30, 2000),
                                                          Play(m_a, false)}));
    EXPECT_EQ(Audio().ChannelIsActive(m_a), TChannelActivity::Playing);

    // Playing the top again stops it first and starts it over from silence.
    EXPECT_EQ(m_engine->PlayMusic(m_cueA.Get()), m_a);
    EXPECT_EQ(TakeChannelCalls(),
              (std::vector<TAudioCall>{Slide(m_a, kSlideToStop, 2000), Call(TAudioOp::ChannelStop, {m_a}),
                                      SetAttributes(m_a, 0, kPanUnchanged), Slide(m_a, 30, 2000), Play(m_a, true)}));
}

// Music freed with its tag leaves the stack; when it was on top, the one below comes back.
TEST_F(EngineAudioTest, UnloadedMusicLeavesTheStackAndTheOneBelowResumes)
{
    WriteFile("data/level.ogg", "ogg level");
    const char* const levels[] = {
        R"(<resource name="level" type="MusicResource" file="data\b.mo3"/>)",
        R"(<resource name="level" type="MusicResource" file="data\level.ogg" format="ogg"/>)",
    };
    // Both forms are tried because they are held differently: a module is freed as music, an ogg
    // as a sample.
    for (const char* resource : levels) {
        SCOPED_TRACE(resource);
        Load(resource, "level");
        const AudioHandle level = MusicHandle("level");
        ASSERT_NE(level, kNoAudioHandle);
        m_engine->PlayMusic(m_cueA.Get());
        m_engine->PlayMusic(MusicCue("level").Get());
        m_engine->PlayMusic(m_cueA.Get());
        m_engine->PlayMusic(MusicCue("level").Get()); // the level twice on the stack
        // Ends the pending fades so that A has really stopped. Finding it Playing after the unload
        // then proves that it was brought back.
        Audio().FinishSlides();
        Audio().ClearCalls();
        // The stack is A, level, A, level. Removing both level entries leaves A, A, and as the top
        // was removed, the upper A resumes. No fade is expected for the level itself.
        m_engine->UnloadResources("level");
        EXPECT_EQ(ChannelCalls(), (std::vector<TAudioCall>{SetAttributes(m_a, 0, kPanUnchanged), Slide(m_a, 30, 2000),
                                                          Play(m_a, false)}));
        EXPECT_EQ(Audio().ChannelIsActive(m_a), TChannelActivity::Playing);
        // Both of the level's entries went: stopping the top (A) resumes the A below it.
        Audio().ClearCalls();
        m_engine->StopMusic(m_cueA.Get());
        // The same channel is faded out as the stopped top and at once faded in again as the entry
        // below, so all four calls name A.
        EXPECT_EQ(TakeChannelCalls(), (std::vector<TAudioCall>{Slide(m_a, kSlideToStop, 2000),
                                                              SetAttributes(m_a, 0, kPanUnchanged),
                                                              Slide(m_a, 30, 2000), Play(m_a, false)}));
        m_engine->StopMusic(m_cueA.Get());
        EXPECT_EQ(TakeChannelCalls(), std::vector<TAudioCall>{Slide(m_a, kSlideToStop, 2000)});
        m_engine->StopMusic(m_cueA.Get()); // the stack is empty now
        EXPECT_TRUE(TakeChannelCalls().empty());
    }
    // Music freed below the top leaves the top playing.
    Load(R"(<resource name="level" type="MusicResource" file="data\b.mo3"/>)", "level");
    m_engine->PlayMusic(MusicCue("level").Get());
    m_engine->PlayMusic(m_cueA.Get());
    Audio().ClearCalls();
    m_engine->UnloadResources("level");
    EXPECT_TRUE(ChannelCalls().empty());
    // Only the fade-out of A may follow. Had the freed level kept its entry below, this stop would
    // try to resume it.
    m_engine->StopMusic(m_cueA.Get());
    EXPECT_EQ(TakeChannelCalls(), std::vector<TAudioCall>{Slide(m_a, kSlideToStop, 2000)});
}

TEST_F(EngineAudioTest, MusicCuesThatNameNoMusicPlayNothing)
{
    // Three ways to name no music: a resource that is a sound, a name that is not loaded, and no
    // cue at all.
    EXPECT_EQ(m_engine->PlayMusic(MusicCue("click").Get()), kNoAudioHandle);
    EXPECT_EQ(m_engine->PlayMusic(MusicCue("absent").Get()), kNoAudioHandle);
    EXPECT_EQ(m_engine->PlayMusic(nullptr), kNoAudioHandle);
    m_engine->StopMusic(nullptr);
    EXPECT_TRUE(ChannelCalls().empty());
}

TEST_F(EngineAudioTest, MusicVolumeReachesTheTopAtOnceOnlyInItsExactSpelling)
{
    m_engine->PlayMusic(m_cueA.Get());
    Audio().ClearCalls();
    // The lower-case spelling does store the value, as the next line shows, yet sends nothing to
    // the device. The text "loud" is not a number and sends nothing either; the empty record
    // covers both.
    m_engine->SetEngineParam("musicvolume", TVariant("50"));
    EXPECT_EQ(m_engine->GetEngineParam("MusicVolume"), TVariant("50"));
    m_engine->SetEngineParam("MusicVolume", TVariant("loud"));
    EXPECT_TRUE(TakeChannelCalls().empty());
    // Above the device's range: the loudest it has.
    m_engine->SetEngineParam("MusicVolume", TVariant("150"));
    EXPECT_EQ(TakeChannelCalls(), std::vector<TAudioCall>{SetAttributes(m_a, 100, kPanUnchanged)});
    m_engine->PlayMusic(m_cueB.Get());
    // Index 2 is the slide of the new music: first comes the fade-out of A, then B set to 0, then
    // B rising to its target.
    EXPECT_EQ(TakeChannelCalls()[2], Slide(m_b, 100, 2000));

    // A negative volume is silence; it never becomes the device's "unchanged" or "stop".
    m_engine->SetEngineParam("MusicVolume", TVariant("-2"));
    EXPECT_EQ(TakeChannelCalls(), std::vector<TAudioCall>{SetAttributes(m_b, 0, kPanUnchanged)});
    Audio().FinishSlides(); // A has stopped below B
    m_engine->PlayMusic(m_cueA.Get());
    EXPECT_EQ(TakeChannelCalls()[2], Slide(m_a, 0, 2000));
    m_engine->StopMusic(m_cueA.Get());
    // At volume 0 the resumed music gets no slide, since it is already set to its target.
    // PlayMusic just above does send a slide to 0, so the two paths differ here.
    EXPECT_EQ(TakeChannelCalls(), (std::vector<TAudioCall>{Slide(m_a, kSlideToStop, 2000),
                                                          SetAttributes(m_b, 0, kPanUnchanged), Play(m_b, false)}));
}

TEST_F(EngineAudioTest, OggMusicPlaysItsLoopingSampleChannel)
{
    const AudioHandle menu = MusicHandle("music_menu");
    ASSERT_NE(menu, kNoAudioHandle);
    EXPECT_EQ(m_engine->PlayMusic(MusicCue("music_menu").Get()), menu);
    // Only the last call is compared: the handle stored at load time is itself the channel to
    // play, so no new one is needed.
    EXPECT_EQ(TakeChannelCalls().back(), Play(menu, true));
}

TEST_F(EngineAudioTest, SoundVolumeIsCueTimesMasterTimesSoundVolume)
{
    struct Case {
        int master;
        const char* cueVolume;
        const char* soundVolume; // nullptr: the default, 70
        int expected;
    };
    // The limit of 100 applies to the final product and not to the steps: 80 x 200 % = 160, x 70 %
    // = 112, which becomes 100. Limiting 160 first would give 70. The row with 2147483647 makes
    // sure that the product does not wrap around to a small or negative volume.
    const Case cases[] = {
        {80, "50", nullptr, 28},   // 80 x 50 % = 40, x 70 % = 28
        {80, "0", nullptr, 56},    // below 1: the master volume itself
        {80, "-1", nullptr, 56},
        {80, "50", "150", 40},     // kept within 0..100
        {80, "50", "abc", 28},     // not a number: unchanged
        {80, "50", "-5", 0},
        {80, "200", nullptr, 100}, // the device plays nothing louder than 100
        {100, "2147483647", nullptr, 100},
        {0, "50", nullptr, 0},
    };
    int index = 0;
    for (const Case& c : cases) {
        // Each row gets a name of its own, so its cue finds the resource loaded with that row's
        // master volume and not an earlier one.
        const std::string name = "sound" + std::to_string(index++);
        Load("<resource name=\"" + name + "\" type=\"SoundResource\" file=\"data\\click.wav\" master_volume=\"" +
             std::to_string(c.master) + "\"/>");
        // Put back to 70 for every row, because the engine keeps the value between rows. The "abc"
        // row follows the one with "150"; without this it would keep 100 % and give 40 instead of
        // 28.
        m_engine->SetEngineParam("SoundVolume", TVariant("70"));
        if (c.soundVolume) m_engine->SetEngineParam("SoundVolume", TVariant(c.soundVolume));
        Audio().ClearCalls();
        const AudioHandle channel =
            m_engine->PlaySound(SoundCue("resourcename=\"" + name + "\" volume=\"" + c.cueVolume + "\" pan=\"25\"").Get());
        ASSERT_NE(channel, kNoAudioHandle);
        EXPECT_EQ(ChannelCalls(), (std::vector<TAudioCall>{SetAttributes(channel, c.expected, 25), Play(channel, true)}))
            << "master " << c.master << ", cue " << c.cueVolume;
    }
}

TEST_F(EngineAudioTest, MuteMusicCuesDuckUntilTheLastHasEnded)
{
    m_engine->PlayMusic(m_cueA.Get());
    Ref<TSound> duck = SoundCue(R"(resourcename="click" mutemusic="yes")");
    Audio().ClearCalls();
    const AudioHandle first = m_engine->PlaySound(duck.Get());
    const AudioHandle second = m_engine->PlaySound(duck.Get());
    ASSERT_NE(first, second);
    // Neither the resource nor the cue sets a volume here, so the 70 is the default sound volume
    // alone. Each ducking cue sends its own slide to 0, even when the music is already ducked.
    EXPECT_EQ(TakeChannelCalls(),
              (std::vector<TAudioCall>{SetAttributes(first, 70, kPanUnchanged), Play(first, true), Slide(m_a, 0, 100),
                                      SetAttributes(second, 70, kPanUnchanged), Play(second, true),
                                      Slide(m_a, 0, 100)}));
    Steps(1);
    // Ending the first sound must not bring the music back while the second still holds it down,
    // so the record has to stay empty until both have stopped.
    Audio().SetActivity(first, TChannelActivity::Stopped);
    Steps(1);
    Audio().SetActivity(second, TChannelActivity::Paused); // paused still ducks
    Steps(1);
    EXPECT_TRUE(TakeChannelCalls().empty());
    Audio().SetActivity(second, TChannelActivity::Stopped);
    Steps(1);
    EXPECT_EQ(TakeChannelCalls(), std::vector<TAudioCall>{Slide(m_a, 30, 100)});
    // The return to full volume is sent once; later passes must not repeat it.
    Steps(2);
    EXPECT_TRUE(TakeChannelCalls().empty());
}

TEST_F(EngineAudioTest, StoppingSoundsStopsTheirSamplesAndUnducks)
{
    Load(R"(<resource name="boom" type="SoundResource" file="data\click.wav"/>)");
    m_engine->PlayMusic(m_cueA.Get());
    Ref<TSound> duck = SoundCue(R"(resourcename="click" mutemusic="yes")");
    m_engine->PlaySound(duck.Get());
    Audio().ClearCalls();
    m_engine->StopSound(duck.Get());
    // The music comes back within StopSound itself, without waiting for a frame to notice that the
    // sound has ended.
    EXPECT_EQ(TakeChannelCalls(), (std::vector<TAudioCall>{Call(TAudioOp::SampleStop, {Sample("click")}),
                                                          Slide(m_a, 30, 100)}));
    m_engine->StopAllSounds();
    // Every loaded sound is stopped whether or not it was played: boom never was. The ogg music is
    // also held as a sample but must not be touched, and the music, already unducked, gets no
    // second slide.
    EXPECT_EQ(TakeChannelCalls(), (std::vector<TAudioCall>{Call(TAudioOp::SampleStop, {Sample("click")}),
                                                          Call(TAudioOp::SampleStop, {Sample("boom")})}));
    // A sound cue that names a music resource finds no sound, so nothing is stopped.
    m_engine->StopSound(SoundCue(R"(resourcename="music_a")").Get());
    EXPECT_TRUE(TakeChannelCalls().empty());
}

TEST_F(EngineAudioTest, AChannelOfAPlayedCueAnswersWhetherItPlaysAndStops)
{
    Ref<TSound> cue = SoundCue(R"(resourcename="click")");
    const AudioHandle channel = m_engine->PlaySound(cue.Get());
    ASSERT_NE(channel, kNoAudioHandle);
    EXPECT_TRUE(m_engine->IsChannelPlaying(channel));
    // Only playing counts: a paused channel, like an ended one, is not playing.
    for (const TChannelActivity activity : {TChannelActivity::Paused, TChannelActivity::Stopped}) {
        Audio().SetActivity(channel, activity);
        EXPECT_FALSE(m_engine->IsChannelPlaying(channel));
    }
    // Set back to playing, so that the false answer after StopChannel comes from that call and not
    // from the Stopped state the loop left behind.
    Audio().SetActivity(channel, TChannelActivity::Playing);
    Audio().ClearCalls();
    m_engine->StopChannel(channel);
    EXPECT_EQ(TakeChannelCalls(), (std::vector<TAudioCall>{Call(TAudioOp::ChannelStop, {channel})}));
    EXPECT_FALSE(m_engine->IsChannelPlaying(channel));
    EXPECT_FALSE(m_engine->IsChannelPlaying(kNoAudioHandle));

    // Without audio nothing plays and nothing reaches a device.
    m_engine->Finalize();
    EXPECT_FALSE(m_engine->IsChannelPlaying(channel));
    m_engine->StopChannel(channel);
}

TEST_F(EngineAudioTest, LoadersReadTheWholeFileThroughTheDataPaths)
{
    // The second file is named in other letter case and with a forward slash, and must still find
    // data/menu.ogg.
    Load(R"(<resource name="missing" type="SoundResource" file="data\missing.wav"/>)"
         R"(<resource name="menu2" type="MusicResource" file="DATA/MENU.OGG" format="ogg"/>)");
    EXPECT_TRUE(m_log.Contains("data\\missing.wav"));
    const std::vector<TAudioCall> loads = Audio().Calls(TAudioOp::SampleLoad);
    // The fixture cleared its own loads, so the single one left is menu2: a file that cannot be
    // read never reaches the device.
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].args, (std::vector<std::int64_t>{9, 1, 1})); // "ogg music", one looping playback
    // The channel of ogg music is taken once while loading, and that channel is what GetHandle
    // gives out.
    EXPECT_EQ(Audio().Calls(TAudioOp::SampleGetChannel).size(), 1u);
    EXPECT_EQ(m_engine->PlaySound(SoundCue(R"(resourcename="missing" mutemusic="yes")").Get()), kNoAudioHandle);
}

TEST_F(EngineAudioTest, FinalizeFreesTheResourcesBeforeTheDevice)
{
    m_engine->PlayMusic(m_cueA.Get());
    Audio().ClearCalls();
    // Taken before Finalize, so that the calls made during the shutdown can be read afterwards.
    TRecordingAudioDevice& device = Audio();
    m_engine->Finalize();
    std::vector<TAudioOp> ops;
    for (const TAudioCall& call : device.Calls()) ops.push_back(call.op);
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops.back(), TAudioOp::Free);
    // The two modules count as music. The ogg is a sample, so it is freed together with the click,
    // which makes two of each.
    EXPECT_EQ(std::count(ops.begin(), ops.end(), TAudioOp::MusicFree), 2);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), TAudioOp::SampleFree), 2);
}

TEST_F(EngineAudioTest, GroupCuesPlayAFreshMemberAndStopTheOneDrawnLast)
{
    Load(R"(<resource name="swap" type="SoundGroupResource"><resources>)"
         R"(<resource name="swap1" type="SoundResource" file="data\click.wav" master_volume="50"/>)"
         R"(<resource name="swap2" type="SoundResource" file="data\click.wav" master_volume="50"/>)"
         R"(<resource name="swap3" type="SoundResource" file="data\click.wav" master_volume="50"/>)"
         R"(</resources></resource>)"
         R"(<resource name="songs" type="MusicGroupResource"><resources>)"
         R"(<resource name="song_a" type="MusicResource" file="data\a.mo3"/>)"
         R"(<resource name="song_b" type="MusicResource" file="data\b.mo3"/>)"
         R"(</resources></resource>)");
    std::vector<std::int64_t> samples;
    // The result of a load is the sample's handle. The three members share one file but each loads
    // its own sample, so the handles tell which member was drawn.
    for (const TAudioCall& load : Audio().Calls(TAudioOp::SampleLoad)) samples.push_back(load.result);
    ASSERT_EQ(samples.size(), 3u);
    Audio().ClearCalls();

    Ref<TSound> cue = SoundCue(R"(resourcename="swap" volume="50")");
    std::vector<std::int64_t> drawn;
    for (int i = 0; i < 30; ++i) {
        const AudioHandle channel = m_engine->PlaySound(cue.Get());
        ASSERT_NE(channel, kNoAudioHandle);
        // The sample whose channel was asked for shows which member this PlaySound drew.
        drawn.push_back(Audio().Calls(TAudioOp::SampleGetChannel).back().args[0]);
        // 50 x 50 % = 25, and 25 x 70 % = 17.5, which is cut to 17 and not rounded.
        EXPECT_EQ(ChannelCalls().front(), SetAttributes(channel, 17, kPanUnchanged)); // 50 % of 50, at 70
        Audio().ClearCalls();
        Audio().SetActivity(channel, TChannelActivity::Stopped);
    }
    for (const std::int64_t sample : drawn) EXPECT_NE(std::find(samples.begin(), samples.end(), sample), samples.end());
    // Independent draws: 30 alike out of three members would be a one in 10^14 chance.
    EXPECT_GT(std::count(drawn.begin(), drawn.end(), drawn[0]), 0);
    EXPECT_LT(std::count(drawn.begin(), drawn.end(), drawn[0]), 30);

    m_engine->StopSound(cue.Get());
    EXPECT_EQ(ChannelCalls(), std::vector<TAudioCall>{Call(TAudioOp::SampleStop, {drawn.back()})});

    const AudioHandle song = m_engine->PlayMusic(MusicCue("songs").Get());
    EXPECT_NE(song, kNoAudioHandle);
    // Asking the group for its handle gives the member already drawn and does not draw again;
    // otherwise this could differ from the song that plays.
    EXPECT_TRUE(song == Query<IMusicResource>(m_engine->GetResource("songs"))->GetHandle());

    // Every member may still be playing: StopAllSounds stops them all, not the last drawn only.
    Audio().ClearCalls();
    m_engine->StopAllSounds();
    std::vector<std::int64_t> stopped;
    for (const TAudioCall& call : Audio().Calls(TAudioOp::SampleStop)) stopped.push_back(call.args[0]);
    // The fixture's click is stopped as well, so the members are searched for among the stops
    // instead of comparing the two lists.
    for (const std::int64_t sample : samples)
        EXPECT_NE(std::find(stopped.begin(), stopped.end(), sample), stopped.end()) << sample;
}

} // namespace
} // namespace glint::test
