// What the storage layer costs over the XML parse itself: a 1 MB enciphered storage file
// (its hexadecimal text read, decoded, deciphered and parsed) against pugixml parsing the
// same XML from memory, plus the steps on their own. Then the loads that walk a long list of
// children by index: a resource list and a language file of 100,000 entries each, whose time
// per entry must not grow with the length of the list.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/core/engine.h"
#include "engine/core/resources/image_resource.h"
#include "engine/foundation/registry.h"
#include "engine/services/language.h"
#include "engine/services/product.h"
#include "engine/services/services_module.h"
#include "engine/storage/app_path.h"
#include "engine/storage/cipher.h"
#include "engine/storage/hier_storage.h"
#include "engine/storage/text_encoding.h"

namespace {

// Both sides of the cipher use this key: the fixture enciphers with it, and the spec string and
// BM_Decipher decipher with it. It goes into the spec as it stands, where a backslash starts the
// next part, so a new key must not contain one.
constexpr char kKey[] = "GlintHighScores-2020";
// 1,048,576 hexadecimal digits stand for 524,288 bytes, so the XML is grown to about half this
// size.
constexpr std::size_t kFileBytes = 1 << 20; // the enciphered file: two hex digits per byte

struct Fixture {
    std::string xml;
    std::string hex;
    std::string enciphered;
    std::string spec;
    std::filesystem::path folder;

    Fixture()
    {
        xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><highscores><record_table name=\"kingdom\">";
        // The loop stops once the text reaches 524,088 bytes. The 200 bytes held back leave room
        // for the last record, a little over 100 bytes, and for the closing tags. Entry 13, for
        // example, gets Score 13 * 7919 % 100000 = 2947 and Level 14. The note holds a non-ASCII
        // letter and an entity, so the parsers have more than plain ASCII to handle.
        for (int i = 0; xml.size() < kFileBytes / 2 - 200; ++i) {
            xml += "<record name=\"player " + std::to_string(i) + "\" Score=\"" + std::to_string(i * 7919 % 100000) +
                   "\" Level=\"" + std::to_string(i % 60 + 1) + "\"><note>Zoë played level " +
                   std::to_string(i % 60 + 1) + " &amp; won</note></record>";
        }
        xml += "</record_table></highscores>";
        const glint::TCipher_Xtea cipher(kKey);
        hex = cipher.Code(xml, glint::TCipher::kEncipher, glint::TCipher::kHexFormat);
        // The enciphered text without the hexadecimal step, so that BM_Decipher times the cipher
        // with no decoding in it.
        enciphered = glint::XteaEncipherText(xml, kKey);
        // The process id keeps two runs at the same time from writing into, or removing, each
        // other's folder.
        folder = std::filesystem::temp_directory_path() / ("glint-bench-storage-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const std::filesystem::path file = folder / "highscores.dat";
        std::FILE* out = std::fopen(file.c_str(), "wb");
        std::fwrite(hex.data(), 1, hex.size(), out);
        std::fclose(out);
        spec = "file=" + file.string() + "\\cryptkey=" + kKey;
    }
    ~Fixture()
    {
        // The overload with an error code reports a failed removal through it instead of throwing
        // out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

const Fixture& Data()
{
    // Built on the first call and destroyed at program exit, which removes the folder. The
    // benchmarks call Data() before their timed loops, so the building is not measured.
    static const Fixture fixture;
    return fixture;
}

void SetBytes(benchmark::State& state, std::size_t bytes)
{
    // Needs the final iteration count, so it is called after the loop.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_OpenEncipheredStorageFile(benchmark::State& state)
{
    const Fixture& data = Data();
    for (auto _ : state) {
        // The storage is released at the end of each iteration, so the time covers freeing the
        // tree as well as building it.
        glint::Ref<glint::IHierStorage> storage = glint::OpenStorageSpec(data.spec);
        if (!storage->GetNode()) state.SkipWithError("the file did not load");
        benchmark::DoNotOptimize(storage.Get());
    }
    // The rate is per byte of the file, about twice the XML it holds. Against BM_PugixmlParseAlone
    // compare the times, not the bytes per second.
    SetBytes(state, data.hex.size());
}
BENCHMARK(BM_OpenEncipheredStorageFile)->Unit(benchmark::kMillisecond);

void BM_PugixmlParseAlone(benchmark::State& state)
{
    const Fixture& data = Data();
    for (auto _ : state) {
        pugi::xml_document document;
        // load_buffer works on its own copy, so the shared text stays intact for the next
        // iteration; the in-place variant would overwrite it. The two extra flags keep the
        // declaration and the processing instructions, which parse_default drops.
        const pugi::xml_parse_result result = document.load_buffer(
            data.xml.data(), data.xml.size(), pugi::parse_default | pugi::parse_declaration | pugi::parse_pi,
            pugi::encoding_utf8);
        if (!result) state.SkipWithError("pugixml rejected the text");
        benchmark::DoNotOptimize(document.first_child());
    }
    SetBytes(state, data.xml.size());
}
BENCHMARK(BM_PugixmlParseAlone)->Unit(benchmark::kMillisecond);

void BM_ParseStorageFromPlainText(benchmark::State& state)
{
    const Fixture& data = Data();
    for (auto _ : state) {
        // The same XML with no file, hexadecimal text or cipher: the gap to
        // BM_OpenEncipheredStorageFile is what those steps cost.
        glint::Ref<glint::IHierStorage> storage = glint::ParseStorage(data.xml);
        benchmark::DoNotOptimize(storage.Get());
    }
    SetBytes(state, data.xml.size());
}
BENCHMARK(BM_ParseStorageFromPlainText)->Unit(benchmark::kMillisecond);

void BM_HexDecode(benchmark::State& state)
{
    const Fixture& data = Data();
    const glint::TStringFormat_HEX hex;
    for (auto _ : state) benchmark::DoNotOptimize(hex.Decode(data.hex));
    SetBytes(state, data.hex.size());
}
BENCHMARK(BM_HexDecode)->Unit(benchmark::kMillisecond);

void BM_Decipher(benchmark::State& state)
{
    const Fixture& data = Data();
    for (auto _ : state) benchmark::DoNotOptimize(glint::XteaDecipherText(data.enciphered, kKey));
    SetBytes(state, data.enciphered.size());
}
BENCHMARK(BM_Decipher)->Unit(benchmark::kMillisecond);

void BM_DecodeXmlText(benchmark::State& state)
{
    const Fixture& data = Data();
    for (auto _ : state) benchmark::DoNotOptimize(glint::DecodeXmlText(data.xml));
    SetBytes(state, data.xml.size());
}
BENCHMARK(BM_DecodeXmlText)->Unit(benchmark::kMillisecond);

// The checks for "picture99999" and "text99999" name the last entry of each list, so they must
// change together with this number.
constexpr int kListEntries = 100000;

// A program folder holding the enciphered resource list and the language file.
struct LongLists {
    std::filesystem::path folder;

    LongLists()
    {
        folder = std::filesystem::temp_directory_path() / ("glint-bench-lists-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "data" / "lists");
        std::filesystem::create_directories(folder / "lang");
        std::string list = "<resources><content>";
        std::string language = "<language id=\"en\" name=\"English\"><strings>";
        for (int i = 0; i < kListEntries; ++i) {
            const std::string n = std::to_string(i);
            // No picture files are written to the folder; the entries are marked loadbydemand and
            // the benchmark times the list alone.
            list += "<resource name=\"picture" + n + "\" type=\"ImageResource\" file=\"data\\pictures\\p" + n +
                    ".png\" format=\"png\" loadbydemand=\"yes\"/>";
            language += "<string name=\"text" + n + "\">Text number " + n + " of the game</string>";
        }
        list += "</content></resources>";
        language += "</strings></language>";
        // The list is enciphered with the engine's own data key, while the language file below is
        // written as plain XML.
        Write(folder / "data" / "lists" / "pictures.xml",
              glint::TCipher_Xtea(glint::kEngineDataKey)
                  .Code(list, glint::TCipher::kEncipher, glint::TCipher::kHexFormat));
        Write(folder / "lang" / "default.lng", language);
    }
    ~LongLists()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    static void Write(const std::filesystem::path& file, const std::string& bytes)
    {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
};

const LongLists& Lists()
{
    static const LongLists lists;
    return lists;
}

// Seconds per entry beside the time per load.
void CountEntries(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kListEntries);
    // The rate is entries times iterations over the elapsed time, and kInvert turns it into time
    // per entry: a load of 50 ms gives 0.05 / 100,000 s, or 500 ns. A figure that rises when
    // kListEntries is raised points to a walk that is no longer linear.
    state.counters["per_entry"] =
        benchmark::Counter(kListEntries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LoadResourceList(benchmark::State& state)
{
    const LongLists& lists = Lists();
    // The path is set before the services start and before any "%apppath%" name is used.
    glint::SetAppPath(lists.folder.string());
    glint::StartServices();
    {
        // The inner block ends before EndServices, so the engine and then the key are destroyed
        // while the services still run.
        const glint::TScopedTypeKey key = glint::TScopedTypeKey::Of<glint::TImageResource>();
        glint::Ref<glint::TEngine> engine = glint::Create<glint::TEngine>();
        for (auto _ : state) {
            engine->LoadResourcesFromFile("%apppath%data\\lists\\pictures.xml", "bench", false);
            // The check and the unloading stay out of the measured time. Unloading the "bench"
            // group makes the next iteration load the list afresh; finding the last entry shows
            // that the walk reached the end.
            state.PauseTiming();
            if (!engine->GetResource("picture99999")) state.SkipWithError("the list did not load");
            engine->UnloadResources("bench");
            state.ResumeTiming();
        }
    }
    glint::EndServices();
    glint::SetAppPath("");
    CountEntries(state);
}
BENCHMARK(BM_LoadResourceList)->Unit(benchmark::kMillisecond);

void BM_LoadLanguageFile(benchmark::State& state)
{
    const LongLists& lists = Lists();
    glint::SetAppPath(lists.folder.string());
    glint::StartServices();
    glint::SetDefaultLanguageFile("%apppath%lang\\default.lng");
    for (auto _ : state) {
        if (!glint::LoadLanguage("")) state.SkipWithError("the language file did not load");
    }
    // Looked up after the timed loop but before EndServices, while the loaded strings are still
    // there.
    if (glint::Translate("%text99999%", false) != "Text number 99999 of the game")
        state.SkipWithError("the last entry is missing");
    glint::EndServices();
    glint::SetAppPath("");
    CountEntries(state);
}
BENCHMARK(BM_LoadLanguageFile)->Unit(benchmark::kMillisecond);

} // namespace
