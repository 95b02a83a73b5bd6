// glintmarsh-musicgen: writes the game's music into data/music: the in-game songs as
// extended modules (each checked by loading and rendering it with libopenmpt, and its level
// set from that render), the calm menu loop as Ogg Vorbis, and the resource list.
//   glintmarsh-musicgen --out DIR [--data-path PREFIX]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/log.h"
#include "tools/fontbake/resource_list.h"
#include "tools/musicgen/calm_loop.h"
#include "tools/musicgen/module_check.h"
#include "tools/musicgen/songs.h"
#include "tools/musicgen/xm_writer.h"
#include "tools/soundgen/audio_output.h"
#include "tools/soundgen/synth.h"

namespace {

constexpr const char* kTag = "musicgen";
constexpr double kModulePeakDb = -4.0; // the level a module's loudest moment is set to
// The ceiling sits 1 dB above the module target, so the second render may miss the predicted peak
// slightly and still pass. It also serves as the peak limit of the menu loop's encoding.
constexpr double kPeakCeilingDb = -3.0;
constexpr int kCheckRate = 44100;
constexpr const char* kMenuFile = "menu.ogg";
constexpr const char* kMenuResource = "music_menu";

int Usage()
{
    std::fprintf(stderr, "usage: glintmarsh-musicgen --out DIR [--data-path PREFIX]\n");
    return 2;
}

double PeakOf(const glint::music::TModuleRender& r)
{
    double peak = 0.0;
    for (const float s : r.left) peak = std::max(peak, static_cast<double>(std::fabs(s)));
    for (const float s : r.right) peak = std::max(peak, static_cast<double>(std::fabs(s)));
    return peak;
}

// Every second of the render carries sound: a song that falls silent somewhere is broken.
bool AudibleThroughout(const glint::music::TModuleRender& r)
{
    // The windows are whole seconds of 44100 frames. A tail shorter than that is not measured, so
    // a render under one second passes as long as it has frames.
    const size_t second = kCheckRate;
    for (size_t from = 0; from + second <= r.left.size(); from += second) {
        double energy = 0.0;
        for (size_t i = from; i < from + second; ++i) energy += static_cast<double>(r.left[i]) * r.left[i];
        // This compares the RMS of the left channel's window with 0.001, which is 60 dB below full
        // scale.
        if (std::sqrt(energy / static_cast<double>(second)) < 1e-3) return false;
    }
    return !r.left.empty();
}

// Composes and checks one song; the bytes, or nothing after logging what failed.
std::optional<std::vector<uint8_t>> MakeSong(const glint::music::TSong& song, double* seconds)
{
    using namespace glint;
    // Pass 0 renders at gain 1 purely to measure the peak, and pass 1 composes the song again with
    // the gain worked out from it. An amplitude of -4 dB is about 0.631, so a first peak of 0.8
    // gives a gain of about 0.79.
    double gain = 1.0;
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<uint8_t> bytes = music::EncodeXm(music::ComposeSong(song, gain));
        // The repeat count is left at 0, so the render stops after one pass through the song. The
        // 600 seconds are an upper bound.
        const auto render = music::RenderModule(bytes, kCheckRate, 600.0);
        if (!render || render->type != "xm") {
            LogError(kTag, "libopenmpt does not load " + std::string(song.file));
            return std::nullopt;
        }
        const double peak = PeakOf(*render);
        // The peak test is needed besides the window test: a render shorter than a second has no
        // window to fail, and a peak of zero would later be divided by.
        if (!AudibleThroughout(*render) || peak <= 0.0) {
            LogError(kTag, std::string(song.file) + " falls silent");
            return std::nullopt;
        }
        // The ceiling applies to the second pass alone, because the first may be louder before its
        // gain is known.
        if (pass == 1) {
            if (peak > synth::DbToGain(kPeakCeilingDb)) {
                LogError(kTag, std::string(song.file) + " peaks above the ceiling");
                return std::nullopt;
            }
            *seconds = render->duration;
            return bytes;
        }
        gain = synth::DbToGain(kModulePeakDb) / peak;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace glint;
    std::filesystem::path out;
    std::string dataPath = "data\\music";
    // An option counts only when a value follows it, so a trailing --out ends in the usage text
    // like an unknown argument does.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) out = argv[++i];
        else if (arg == "--data-path" && i + 1 < argc) dataPath = argv[++i];
        else return Usage();
    }
    if (out.empty()) return Usage();
    // The error code overload reports a failure without throwing; a failed write into the folder
    // is what ends the run.
    std::error_code ec;
    std::filesystem::create_directories(out, ec);

    std::vector<assets::TXmlElement> resources;
    for (const music::TSong& song : music::AllSongs()) {
        double seconds = 0.0;
        const auto bytes = MakeSong(song, &seconds);
        // The song is tested before it is dereferenced, and the first failure ends the run with
        // exit code 1. Files written earlier stay on disk, but the resource list has not been
        // written yet.
        if (!bytes || !synth::WriteFileBytes(out / std::string(song.file), *bytes, kTag)) return 1;
        std::printf("%-12s %-10s %6.1f s %7zu bytes\n", std::string(song.resource).c_str(),
                    std::string(song.file).c_str(), seconds, bytes->size());
        // The default music format routes a file to the module player, whatever module it is.
        resources.push_back(assets::ResourceElement(std::string(song.resource), "MusicResource",
                                                    dataPath + "\\" + std::string(song.file)));
    }

    // The menu loop skips the two-pass levelling of the songs and relies on the encoder's peak
    // limit instead. Its stream serial comes from the resource name, which is constant, so it does
    // not depend on the time of the run.
    const music::TStereoSignal menu = music::RenderCalmLoop(music::MenuLoop());
    const synth::TEncodeSettings settings{.format = synth::AudioFormat::Ogg, .channels = 2, .peakLimitDb = kPeakCeilingDb,
                                         .oggQuality = 0.0f, .serial = synth::SeedFromName(kMenuResource)};
    const auto ogg = synth::EncodeAudio(synth::Interleave(menu.left, menu.right), settings);
    if (!ogg) {
        LogError(kTag, std::string("cannot encode ") + kMenuFile);
        return 1;
    }
    if (!synth::WriteFileBytes(out / kMenuFile, *ogg, kTag)) return 1;
    std::printf("%-12s %-10s %6.1f s %7zu bytes\n", kMenuResource, kMenuFile,
                static_cast<double>(menu.left.size()) / synth::kSampleRate, ogg->size());
    assets::TXmlElement menuResource = assets::ResourceElement(kMenuResource, "MusicResource", dataPath + "\\" + kMenuFile);
    // The menu entry must name its format, since an entry without one goes to the module player.
    menuResource.Set("format", "ogg");
    resources.push_back(std::move(menuResource));

    // The list is written last, after the songs and the menu loop are on disk.
    const std::string xml = assets::ResourceListXml(resources);
    return synth::WriteFileBytes(out / "music.xml", std::vector<uint8_t>(xml.begin(), xml.end()), kTag) ? 0 : 1;
}
