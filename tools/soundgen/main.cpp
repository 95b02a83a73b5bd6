// glintmarsh-soundgen: synthesises the game's sound cues into data/sounds and writes the
// resource list that declares them.
//   glintmarsh-soundgen --out DIR [--data-path PREFIX] [CUE...]
// With cue names only those are made (and the list is not rewritten).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/log.h"
#include "tools/fontbake/resource_list.h"
#include "tools/soundgen/audio_output.h"
#include "tools/soundgen/cues.h"

namespace {

constexpr const char* kTag = "soundgen";
// Handed to the encoder as its limit for every cue, so a peakDb above this in the cue table would
// go against it.
constexpr double kPeakCeilingDb = -3.0;

// Returns 2 for a wrong command line, which scripts can tell from the 1 that main returns when a
// cue fails.
int Usage()
{
    std::fprintf(stderr, "usage: glintmarsh-soundgen --out DIR [--data-path PREFIX] [CUE...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace glint;
    std::filesystem::path out;
    // This prefix only goes into the resource list; the files themselves are written to the --out
    // directory.
    std::string dataPath = "data\\sounds";
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last without its value fails this test and ends in the "--" branch
        // below, which prints the usage text.
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--data-path" && i + 1 < argc) {
            dataPath = argv[++i];
        } else if (arg.starts_with("--")) {
            return Usage();
        } else {
            only.push_back(arg);
        }
    }
    if (out.empty()) return Usage();
    std::error_code ec;
    std::filesystem::create_directories(out, ec);

    std::vector<const synth::TCueInfo*> cues;
    if (only.empty()) {
        for (const synth::TCueInfo& cue : synth::AllCues()) cues.push_back(&cue);
    } else {
        // Names are looked up before the first render, so a mistyped one stops the run with no
        // sound written.
        for (const std::string& name : only) {
            const synth::TCueInfo* cue = synth::FindCue(name);
            if (cue == nullptr) {
                LogError(kTag, "no cue named " + name);
                return 1;
            }
            cues.push_back(cue);
        }
    }

    std::vector<assets::TXmlElement> resources;
    for (const synth::TCueInfo* cue : cues) {
        const synth::Signal samples = synth::RenderCue(*cue);
        const synth::TEncodeSettings settings{.format = cue->format, .channels = 1, .peakLimitDb = kPeakCeilingDb,
                                             .oggQuality = 0.4f, .serial = synth::SeedFromName(cue->name)};
        const auto bytes = synth::EncodeAudio(samples, settings);
        if (!bytes) {
            LogError(kTag, "cannot encode " + std::string(cue->name));
            return 1;
        }
        if (!synth::WriteFileBytes(out / std::string(cue->file), *bytes, kTag)) return 1;
        // The string_view fields become strings first because %s needs a terminating zero.
        std::printf("%-24s %5.2f s %7zu bytes  %s\n", std::string(cue->name).c_str(), cue->length, bytes->size(),
                    std::string(cue->file).c_str());
        assets::TXmlElement r = assets::ResourceElement(std::string(cue->name), "SoundResource",
                                                       dataPath + "\\" + std::string(cue->file));
        // The attribute is left out for 0 and 1, which both mean a single playback.
        if (cue->maxPlaybacks > 1) r.Set("maxplaybacks", std::to_string(cue->maxPlaybacks));
        resources.push_back(std::move(r));
    }
    // A list built from a few named cues would drop the others, so it is written on full runs
    // only, after the last sound has been written.
    if (only.empty()) {
        const std::string xml = assets::ResourceListXml(resources);
        if (!synth::WriteFileBytes(out / "sounds.xml", std::vector<uint8_t>(xml.begin(), xml.end()), kTag)) return 1;
    }
    return 0;
}
