// The SDL output device on SDL's dummy driver (no sound card): the callback really runs the
// mixer, and pausing the output holds playback.
#include "platform/sdl/sdl_audio.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "sound_bytes.h"
#include "support/log_capture.h"

namespace glint {
namespace {

bool WaitUntilStopped(IAudioDevice& device, AudioHandle channel, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (device.ChannelIsActive(channel) == TChannelActivity::Stopped) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(SdlAudioDeviceTest, CallbackPlaysSamplesAndPauseHoldsThem)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::unique_ptr<IAudioDevice> device = CreateSdlAudioDevice();
    {
        test::TLogCapture log;
        if (!device->Init()) GTEST_SKIP() << "no SDL audio driver here";
    }
    // A tenth of a second of sound.
    const AudioHandle sample = device->SampleLoad(test::MakeWav16(test::ConstantPcm(3000, 4410), 1, 44100), 1, false);
    ASSERT_NE(sample, kNoAudioHandle);
    const AudioHandle channel = device->SampleGetChannel(sample);

    device->Pause();
    device->ChannelPlay(channel, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(device->ChannelIsActive(channel), TChannelActivity::Playing);

    device->Start();
    EXPECT_TRUE(WaitUntilStopped(*device, channel, std::chrono::seconds(5)));
    device->Free();
    EXPECT_EQ(device->SampleGetChannel(sample), kNoAudioHandle);
}

} // namespace
} // namespace glint
