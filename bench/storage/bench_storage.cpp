// What the storage layer costs over the XML parse itself: a 1 MB enciphered storage file
// (its hexadecimal text read, decoded, deciphered and parsed) against pugixml parsing the
// same XML from memory, plus the steps on their own.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/storage/cipher.h"
#include "engine/storage/hier_storage.h"
#include "engine/storage/text_encoding.h"

namespace {

constexpr char kKey[] = "GlintHighScores-2020";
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
        for (int i = 0; xml.size() < kFileBytes / 2 - 200; ++i) {
            xml += "<record name=\"player " + std::to_string(i) + "\" Score=\"" + std::to_string(i * 7919 % 100000) +
                   "\" Level=\"" + std::to_string(i % 60 + 1) + "\"><note>Zoë played level " +
                   std::to_string(i % 60 + 1) + " &amp; won</note></record>";
        }
        xml += "</record_table></highscores>";
        const glint::TCipher_Xtea cipher(kKey);
        hex = cipher.Code(xml, glint::TCipher::kEncipher, glint::TCipher::kHexFormat);
        enciphered = glint::XteaEncipherText(xml, kKey);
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
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

const Fixture& Data()
{
    static const Fixture fixture;
    return fixture;
}

void SetBytes(benchmark::State& state, std::size_t bytes)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_OpenEncipheredStorageFile(benchmark::State& state)
{
    const Fixture& data = Data();
    for (auto _ : state) {
        glint::Ref<glint::IHierStorage> storage = glint::OpenStorageSpec(data.spec);
        if (!storage->GetNode()) state.SkipWithError("the file did not load");
        benchmark::DoNotOptimize(storage.Get());
    }
    SetBytes(state, data.hex.size());
}
BENCHMARK(BM_OpenEncipheredStorageFile)->Unit(benchmark::kMillisecond);

void BM_PugixmlParseAlone(benchmark::State& state)
{
    const Fixture& data = Data();
    for (auto _ : state) {
        pugi::xml_document document;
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

} // namespace
