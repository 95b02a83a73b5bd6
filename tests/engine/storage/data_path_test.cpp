/*
 * Exercises the lookup of data paths in plain folders, zip archives and program resources, then
 * the stream classes beneath it. The fixture moves the process into a temporary folder, where
 * tests write files or zips and read them back through ReadDataFile or OpenDataStream. A cached
 * reader lives on between lookups, so FreeCachedReader is what forces a fresh search; the tests
 * about the cache read again without it. The tests after the fixture's own need no current folder,
 * since they use full paths or bytes in memory.
 */
#include "engine/storage/data_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/foundation/error.h"
#include "engine/storage/app_path.h"
#include "engine/storage/file_system.h"
#include "engine/storage/program_resources.h"
#include "engine/storage/stream.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "zip_writer.h"

namespace glint {
namespace {

namespace fs = std::filesystem;
using test::ZipMember;

// Runs each test in a fresh current folder with the ".kdt" stand-in for folders and no
// cached reader, and puts everything back afterwards.
class DataPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = fs::current_path();
        fs::current_path(m_dir.Path());
        SetDataArchiveExtension(".kdt");
        FreeCachedReader();
        SetProgramResources(EmbeddedProgramResources());
    }
    void TearDown() override
    {
        // The reader, the extension, the application path and the resources belong to the process
        // and not to the fixture, so a value left here would reach the next test.
        FreeCachedReader();
        SetDataArchiveExtension("");
        SetAppPath("");
        SetProgramResources({});
        fs::current_path(m_previous);
    }

    void Write(const std::string& relative, const std::string& bytes) const { m_dir.Write(relative, bytes); }
    void Zip(const std::string& relative, const std::vector<ZipMember>& members) const
    {
        fs::create_directories((m_dir.Path() / relative).parent_path());
        test::WriteZip(m_dir.Path() / relative, members);
    }
    const fs::path& Dir() const { return m_dir.Path(); }

    test::TTempDir m_dir;
    fs::path m_previous;
};

TEST_F(DataPathTest, FolderFileAndArchiveMemberAnswerTheSamePath)
{
    Write("data/images/a.png", "from the folder");
    EXPECT_EQ(ReadDataFile("data/images/a.png"), "from the folder");
    EXPECT_EQ(ReadDataFile("data\\images\\a.png"), "from the folder");

    fs::remove_all(Dir() / "data");
    FreeCachedReader();
    Zip("data.kdt", {{"images/A.PNG", "from the archive"}});
    EXPECT_EQ(ReadDataFile("data/images/a.png"), "from the archive");
}

TEST_F(DataPathTest, SearchOrderFromDeepestFolderUp)
{
    struct Case {
        const char* path;
        const char* expected;
    };
    Write("plain.txt", "bare name");
    Zip("deep.kdt", {{"a/b/c.txt", "three folders down"}, {"top.txt", "top"}});
    Write("mixed/real/x.txt", "in a real folder");
    Zip("mixed/packed.kdt", {{"y.txt", "in an archive inside a real folder"}});
    Zip("named.zip", {{"inner.txt", "an archive named by its own file name"}});
    // Each row splits the path at another place. For deep/a/b/c.txt no folder deep exists, so
    // deep.kdt answers with its member a/b/c.txt; named.zip/inner.txt finds the archive by its
    // full file name, without .kdt.
    const Case cases[] = {
        {"plain.txt", "bare name"}, // found as .\plain.txt
        {"deep/a/b/c.txt", "three folders down"},
        {"deep\\top.txt", "top"},
        {"mixed/real/x.txt", "in a real folder"},
        {"mixed/packed/y.txt", "in an archive inside a real folder"},
        {"named.zip/inner.txt", "an archive named by its own file name"},
        {"deep/missing.txt", ""},
        {"nowhere/at/all.txt", ""},
        {"mixed", ""}, // a folder is not a file
        {"", ""},
    };
    for (const Case& c : cases) {
        // Without this, deep\top.txt could be answered by the archive still open from the row
        // before instead of by a search.
        FreeCachedReader();
        EXPECT_EQ(ReadDataFile(c.path), c.expected) << c.path;
    }
}

TEST_F(DataPathTest, AppPathStandsForTheProgramFolderWhateverTheCurrentFolder)
{
    Write("app/data/x.xml", "<x/>");
    Write("elsewhere/keep.txt", "");
    SetAppPath((Dir() / "app").string());
    fs::current_path(Dir() / "elsewhere");
    EXPECT_EQ(ReadDataFile("%apppath%data\\x.xml"), "<x/>");
    EXPECT_EQ(ReadDataFile("%apppath%data/x.xml"), "<x/>");
    EXPECT_EQ(ReadDataFile("%APPPATH%data\\x.xml"), ""); // the macro's case is exact
    // The path was set without a trailing separator, and the macro is followed directly by data,
    // so GetAppPath has to supply one.
    EXPECT_EQ(GetAppPath().back(), '\\');
}

TEST_F(DataPathTest, CachedArchiveAnswersEveryPathBelowItsRootThereOnly)
{
    Zip("data.kdt", {{"images/a.png", "archived a"}, {"images/missing.png", "archived missing"}});
    EXPECT_EQ(ReadDataFile("data/images/a.png"), "archived a");

    // A folder that appears beside the cached archive is not consulted for paths below the
    // archive's root, not even for a file only the folder holds.
    Write("data/images/a.png", "folder a");
    Write("data/images/only_here.png", "folder only");
    EXPECT_EQ(ReadDataFile("data/images/a.png"), "archived a");
    EXPECT_EQ(ReadDataFile("data/images/only_here.png"), "");

    // After a fresh search the folder answers although data.kdt is still there, so a folder is
    // tried before the archive of the same name.
    FreeCachedReader();
    EXPECT_EQ(ReadDataFile("data/images/only_here.png"), "folder only");
}

TEST_F(DataPathTest, CachedFolderGivesNothingForMembersItLacks)
{
    Write("data/images/a.png", "folder a");
    // The folder data/images and this archive stand for the same path. The first read settles on
    // the folder, so missing.png, held only by the archive, reads as empty.
    Zip("data/images.kdt", {{"missing.png", "only archived"}});
    EXPECT_EQ(ReadDataFile("data/images/a.png"), "folder a");
    EXPECT_EQ(ReadDataFile("data/images/missing.png"), "");
    // A path outside the cached root walks again.
    Write("other/b.txt", "b");
    EXPECT_EQ(ReadDataFile("other/b.txt"), "b");
}

TEST_F(DataPathTest, FolderComponentsAndMembersMatchWithoutRegardToCase)
{
    Write("Data/Images/Logo.PNG", "logo");
    Zip("Packs/Sounds.KDT", {{"Music/Theme.OGG", "theme"}});
    EXPECT_EQ(ReadDataFile("data/images/logo.png"), "logo");
    EXPECT_EQ(ReadDataFile("DATA\\IMAGES\\LOGO.PNG"), "logo");
    EXPECT_EQ(ReadDataFile("packs/sounds/music/theme.ogg"), "theme");
    EXPECT_TRUE(FolderExists("DATA/images"));
    EXPECT_FALSE(FolderExists("data/images/logo.png"));
    EXPECT_TRUE(FileExists("data\\IMAGES\\logo.png"));
}

TEST_F(DataPathTest, ExactNameWinsOverOneThatDiffersInCase)
{
    // Two folders exist here only on a case-sensitive file system, which this test relies on.
    Write("pics/a.txt", "lower");
    Write("PICS/a.txt", "upper");
    EXPECT_EQ(ReadDataFile("PICS/a.txt"), "upper");
    FreeCachedReader();
    EXPECT_EQ(ReadDataFile("pics/a.txt"), "lower");
}

TEST_F(DataPathTest, ProgramResourceArchivesAnswerResPaths)
{
    struct Case {
        const char* path;
        const char* expected;
    };
    // The name between res: and the first slash picks the archive, and the rest is the member.
    // res:PACK names no member and gives nothing, as does an archive name that is not among the
    // resources.
    const Case cases[] = {
        {"res:PACK\\readme.txt", "embedded readme\n"},
        {"RES:pack/README.TXT", "embedded readme\n"},
        {"res:Pack\\docs\\guide.txt", "guide inside a folder of the archive\n"},
        {"res:PACK\\nothing.txt", ""},
        {"res:OTHER\\readme.txt", ""},
        {"res:PACK", ""},
    };
    for (const Case& c : cases) {
        FreeCachedReader();
        EXPECT_EQ(ReadDataFile(c.path), c.expected) << c.path;
    }
    // Asking to write into a resource gives null and does not raise, unlike a file on disk that
    // cannot be created.
    EXPECT_EQ(OpenDataStream("res:PACK\\new.txt", false), nullptr);
}

TEST_F(DataPathTest, WritingCreatesOrEmptiesTheFileAndRaisesWhenItCannot)
{
    Write("existing.txt", "old content");
    {
        // False asks for writing. Opening alone empties the file, and the block closes the stream
        // before the content is checked.
        std::unique_ptr<TStream> stream = OpenDataStream("existing.txt", false);
        ASSERT_NE(stream, nullptr);
    }
    EXPECT_EQ(m_dir.Read("existing.txt"), "");
    {
        std::unique_ptr<TStream> stream = OpenDataStream("Existing.TXT", false);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->Write("new", 3), 3u);
    }
    EXPECT_EQ(m_dir.Read("existing.txt"), "new") << "an existing file is found without regard to case";
    EXPECT_THROW(OpenDataStream("existing.txt/below.txt", false), TEngineError);
}

// Damaged archives: each gives nothing and a line on the log, never more than it holds.
TEST_F(DataPathTest, DamagedArchivesGiveNothing)
{
    struct Case {
        const char* name;
        std::vector<ZipMember> members;
        uintmax_t truncateTo; // 0: keep whole
        const char* logged;
    };
    const std::string text(5000, 'q');
    // The row larger declares 1000 bytes for the 5 of short, and huge declares 300 << 20, which is
    // 314572800. Cutting truncated to 100 bytes loses the directory that a zip keeps at its end.
    const Case cases[] = {
        {"larger", {{"m.txt", "short", 1000}}, 0, "fewer bytes"},
        {"huge", {{"m.txt", "short", 300ull << 20}}, 0, "larger than"},
        {"crc", {{"m.txt", "checked bytes", std::nullopt, 0x12345678u}}, 0, "CRC"},
        {"truncated", {{"m.txt", text}}, 100, "not a readable zip archive"},
        {"empty", {}, 1, "not a readable zip archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeCachedReader();
        const std::string archive = std::string(c.name) + ".kdt";
        Zip(archive, c.members);
        if (c.truncateTo != 0) fs::resize_file(Dir() / archive, c.truncateTo);
        test::TLogCapture log;
        // A null stream tells a refused member from one that is present but empty; ReadDataFile
        // gives an empty text for both.
        EXPECT_EQ(OpenDataStream(std::string(c.name) + "/m.txt", true), nullptr);
        EXPECT_TRUE(log.Contains(c.logged)) << (log.Lines().empty() ? "" : log.Lines().front());
    }
}

TEST_F(DataPathTest, CorruptDeflatedMemberGivesNothing)
{
    std::string text;
    // 7919 and 1000 share no factor, so the numbers repeat only after 1000 steps and the text does
    // not shrink to a few bytes, which the write at offset 200 needs.
    for (int i = 0; i < 4000; ++i) text += std::to_string(i * 7919 % 1000);
    Zip("bad.kdt", {{"m.txt", text}});
    // Scramble the middle of the compressed data (the local header is 30 bytes + the name).
    std::fstream file(Dir() / "bad.kdt", std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(200);
    file.write("\xff\x00\xff\x00\xff\x00\xff\x00", 8);
    file.close();
    test::TLogCapture log;
    EXPECT_EQ(ReadDataFile("bad/m.txt"), "");
    EXPECT_FALSE(log.Lines().empty());
}

TEST(BufferedFileStreamTest, ReadsAcrossItsBufferAndSeeksAnywhere)
{
    test::TTempDir dir;
    std::string bytes;
    for (int i = 0; i < 2500; ++i) bytes += static_cast<char>(i * 31 % 251);
    const fs::path file = dir.Write("f.bin", bytes);
    std::unique_ptr<TBufferedFileStream> stream = TBufferedFileStream::Open(file.string());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetSize(), 2500);

    std::string got;
    char chunk[333];
    // Reads of 333 bytes take 2500 in seven full chunks and one of 169; the next read gives 0 and
    // ends the loop.
    for (std::size_t n; (n = stream->Read(chunk, sizeof chunk)) > 0;) got.append(chunk, n);
    EXPECT_EQ(got, bytes);
    EXPECT_EQ(stream->GetPosition(), 2500);

    struct Seek {
        int64_t offset;
        TSeekOrigin origin;
        int64_t position;
    };
    // The third offset counts from where the second read ended: 2490 plus 2 bytes read is 2492,
    // less 1500 is 992.
    const Seek seeks[] = {{999, TSeekOrigin::Begin, 999}, {-10, TSeekOrigin::End, 2490}, {-1500, TSeekOrigin::Current, 992}};
    ASSERT_EQ(stream->Seek(0, TSeekOrigin::Begin), 0);
    ASSERT_EQ(stream->Read(chunk, 5), 5u); // the buffer now holds bytes ahead of the position
    for (const Seek& s : seeks) {
        ASSERT_EQ(stream->Seek(s.offset, s.origin), s.position);
        char two[2];
        ASSERT_EQ(stream->Read(two, 2), 2u);
        EXPECT_EQ(std::string(two, 2), bytes.substr(static_cast<std::size_t>(s.position), 2));
    }
    EXPECT_EQ(stream->Write("x", 1), 0u);
    EXPECT_EQ(stream->Seek(-1, TSeekOrigin::Begin), -1);
}

TEST(FileStreamTest, OnlyRegularFilesOpenForReading)
{
    test::TTempDir dir;
    dir.Write("sub/f.txt", "f");
    EXPECT_NE(TFileStream::OpenForReading((dir.Path() / "sub/f.txt").string()), nullptr);
    EXPECT_EQ(TFileStream::OpenForReading((dir.Path() / "sub").string()), nullptr);
    // A device exists and can be opened, but reading this one would never end.
    EXPECT_EQ(TFileStream::OpenForReading("/dev/zero"), nullptr);
}

TEST(MemoryStreamTest, WritesGrowAndOverwrite)
{
    TMemoryStream stream(std::string("abcdef"));
    ASSERT_EQ(stream.Seek(4, TSeekOrigin::Begin), 4);
    // Starting at 4, three bytes replace ef and add one, so the length grows from 6 to 7.
    EXPECT_EQ(stream.Write("XYZ", 3), 3u);
    EXPECT_EQ(stream.Bytes(), "abcdXYZ");
    ASSERT_EQ(stream.Seek(2, TSeekOrigin::End), 9);
    EXPECT_EQ(stream.Write("!", 1), 1u);
    // Position 9 lay 2 beyond the end, so the gap is filled with zeros; the length 10 keeps the
    // literal from ending at the first of them.
    EXPECT_EQ(stream.Bytes(), std::string("abcdXYZ\0\0!", 10));
    // The position is 10 here, and adding the largest value would overflow, so the seek is
    // refused.
    EXPECT_EQ(stream.Seek(INT64_MAX, TSeekOrigin::Current), -1);
}

} // namespace
} // namespace glint
