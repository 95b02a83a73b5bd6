// What real-time playback costs: 32 playing sample channels (looping, mono and stereo, at
// varied volumes and pans, some sliding) and one 8-channel module, mixed offline in
// callback-sized buffers. Items processed are output frames, so items_per_second / 44100 is the
// real-time factor; core_percent is the share of one core that playing in real time takes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/audio_device.h"
#include "engine/foundation/convert.h"
#include "platform/audio/mixer.h"
#include "platform/sdl/sdl_audio.h"
#include "tests/platform/audio/sound_bytes.h"

namespace {

using glint::AudioHandle;
using glint::test::Bytes;

constexpr std::size_t kCallbackFrames = 1024;
constexpr std::size_t kSecondsPerIteration = 10;

// A decaying tone with a little noise, as a game's cues sound.
Bytes MakeCue(double hz, std::size_t frames, int channels, unsigned seed)
{
    std::vector<std::int16_t> samples;
    unsigned noise = seed;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / 44100.0;
        noise = noise * 1664525u + 1013904223u;
        const double value = std::exp(-3.0 * t) * (0.6 * std::sin(2.0 * std::numbers::pi * hz * t) +
                                                   0.1 * (static_cast<double>(noise >> 16) / 32768.0 - 1.0));
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<std::int16_t>(glint::RoundHalfEven(value * 12000.0 * (c == 0 ? 1.0 : 0.8))));
    }
    return glint::test::MakeWav16(samples, channels, 44100);
}

// Eight channels, a note on every channel every other row, at speed 3.
Bytes MakeSong()
{
    std::vector<glint::test::ModNote> notes;
    const int periods[] = {428, 381, 339, 320, 285, 254, 226, 214};
    for (int row = 0; row < 64; row += 2)
        for (int channel = 0; channel < 8; ++channel)
            notes.push_back({row, channel, periods[(row / 2 + channel * 3) % 8], 1, row == 0 && channel == 0 ? 0xF : 0,
                             row == 0 && channel == 0 ? 3 : 0});
    return glint::test::MakeMod(glint::test::SquareWave(256, 32, 48), true, notes, 8);
}

void Mix32(benchmark::State& state)
{
    glint::TMixer mixer{nullptr, &glint::DecodeWavWithSdl};
    std::vector<AudioHandle> samples;
    for (int i = 0; i < 8; ++i) {
        const Bytes cue = MakeCue(220.0 * (1 + i % 4), 44100 / 2 + static_cast<std::size_t>(i) * 3000, i % 2 + 1,
                                  static_cast<unsigned>(i));
        samples.push_back(mixer.SampleLoad(cue, 4, true));
    }
    for (int i = 0; i < 32; ++i) {
        const AudioHandle channel = mixer.SampleGetChannel(samples[static_cast<std::size_t>(i % 8)]);
        mixer.ChannelSetAttributes(channel, 30 + i * 2, (i * 37) % 201 - 100);
        // A quarter of them fade up and down all the time.
        if (i % 4 == 0) mixer.ChannelSlideAttributes(channel, 100 - i, 1500);
        mixer.ChannelPlay(channel, true);
    }
    const AudioHandle music = mixer.MusicLoad(MakeSong());
    mixer.ChannelSetAttributes(music, 30, glint::kPanUnchanged);
    mixer.ChannelPlay(music, true);
    if (music == glint::kNoAudioHandle) state.SkipWithError("module not loaded");

    std::vector<float> buffer(kCallbackFrames * 2);
    const std::size_t framesPerIteration = kSecondsPerIteration * glint::kAudioOutputRate;
    for (auto _ : state) {
        for (std::size_t done = 0; done < framesPerIteration; done += kCallbackFrames) {
            mixer.Render(buffer.data(), std::min(kCallbackFrames, framesPerIteration - done));
            benchmark::DoNotOptimize(buffer.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(framesPerIteration));
    // Seconds of CPU per second of audio, in percent.
    state.counters["core_percent"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kSecondsPerIteration / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(Mix32)->Name("mix32/glint")->Unit(benchmark::kMillisecond);

} // namespace
