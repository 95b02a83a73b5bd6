/*
 * Checks name resolution, folder creation, whole-file writes, bounded reads and the limit on where
 * writes may go, with real files in a temporary folder of each test's own. A test lays out files,
 * calls the function with a full path and then looks at the disk, mostly through std::filesystem,
 * so the outcome is judged apart from the code under test. The list of writable folders belongs to
 * the process: the last test sets it and must clear it again.
 */
#include "engine/storage/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "engine/foundation/error.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace glint {
namespace {

namespace fs = std::filesystem;

// On POSIX a backslash is an ordinary character to std::filesystem, so mixed slashes in the
// relative part reach ToDataPath unchanged.
std::string Under(const test::TTempDir& dir, const std::string& relative)
{
    return ToDataPath((dir.Path() / relative).string());
}

TEST(FileSystemTest, ResolvesEachComponentExactlyThenWithoutCase)
{
    test::TTempDir dir;
    dir.Write("Alpha/beta/Gamma.txt", "");
    dir.Write("Alpha/Beta/other.txt", "");
    const std::string root = dir.Path().string();
    struct Case {
        const char* path;
        const char* resolved;
    };
    // A chosen component is not reconsidered: /alpha/BETA/gamma.txt takes Beta, which lacks the
    // file, so the rest stays as given although beta holds Gamma.txt.
    const Case cases[] = {
        {"/Alpha/beta/Gamma.txt", "/Alpha/beta/Gamma.txt"},
        {"\\ALPHA\\beta\\gamma.TXT", "/Alpha/beta/Gamma.txt"},
        {"/alpha/Beta/OTHER.txt", "/Alpha/Beta/other.txt"},       // the exact "Beta" first
        {"/alpha/BETA/gamma.txt", "/Alpha/Beta/gamma.txt"},       // "Beta" sorts before "beta"
        {"/alpha/missing/more/x.txt", "/Alpha/missing/more/x.txt"}, // the rest as given
        {"//alpha//beta\\", "/Alpha/beta"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveNativePath(root + c.path), root + c.resolved) << c.path;
    }
    EXPECT_EQ(ResolveNativePath(""), "");
}

TEST(FileSystemTest, CreateFolderChainMakesMissingParentsOnly)
{
    test::TTempDir dir;
    dir.Write("Existing/keep.txt", "");
    EXPECT_TRUE(CreateFolderChain(Under(dir, "existing\\new\\deeper\\")));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "Existing/new/deeper"));
    EXPECT_FALSE(fs::exists(dir.Path() / "existing")) << "the existing folder is reused whatever its case";
    EXPECT_TRUE(CreateFolderChain(Under(dir, "Existing")));
    EXPECT_TRUE(CreateFolderChain("/"));

    test::TLogCapture log;
    // A file in the way gives false and a log line naming it, while an empty path raises.
    EXPECT_FALSE(CreateFolderChain(Under(dir, "Existing/keep.txt/sub")));
    EXPECT_TRUE(log.Contains("keep.txt"));
    EXPECT_THROW((void)CreateFolderChain(""), TEngineError);
}

TEST(FileSystemTest, AtomicWriteReplacesTheWholeFileAndKeepsItsMode)
{
    test::TTempDir dir;
    const fs::path file = dir.Write("saves/state.dat", "old state");
    // A replacement made as a new file would bring its own mode, so the old file first gets one to
    // be recognised by.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(WriteFileAtomically(Under(dir, "SAVES\\state.dat"), "new state"));
    EXPECT_EQ(dir.Read("saves/state.dat"), "new state");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Nothing but the file is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / "saves"), fs::directory_iterator()), 1);

    ASSERT_TRUE(WriteFileAtomically(Under(dir, "saves/fresh.dat"), ""));
    EXPECT_TRUE(fs::is_regular_file(dir.Path() / "saves/fresh.dat"));
}

// The write must fail in ways that also stop root, who ignores permissions.
TEST(FileSystemTest, FailedAtomicWriteLeavesTheOldFile)
{
    test::TTempDir dir;
    dir.Write("blocker", "a file where a folder should be");
    dir.Write("target/keep.dat", "precious");
    fs::create_directories(dir.Path() / "target/occupied.dat");
    struct Case {
        const char* path;
    };
    // The parent is a file, then the target itself is a folder, then the path has no file name.
    const Case cases[] = {{"blocker/state.dat"}, {"target/occupied.dat"}, {"target/"}};
    for (const Case& c : cases) {
        test::TLogCapture log;
        EXPECT_FALSE(WriteFileAtomically(Under(dir, c.path), "new")) << c.path;
        EXPECT_FALSE(log.Lines().empty()) << c.path;
    }
    EXPECT_EQ(dir.Read("blocker"), "a file where a folder should be");
    EXPECT_EQ(dir.Read("target/keep.dat"), "precious");
    EXPECT_TRUE(fs::is_directory(dir.Path() / "target/occupied.dat"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / "target"), fs::directory_iterator()), 2)
        << "no temporary file is left behind";
}

TEST(FileSystemTest, ReadRegularFileTakesOnlyRegularFilesUpToTheBound)
{
    test::TTempDir dir;
    dir.Write("eight.txt", "12345678");
    dir.Write("empty.txt", "");
    fs::create_directory(dir.Path() / "folder");
    // Opening a fifo for reading normally waits for a writer, so a plain open without a look at
    // the file type would hang the test.
    ASSERT_EQ(::mkfifo((dir.Path() / "fifo").c_str(), 0600), 0);
    fs::create_symlink(dir.Path() / "eight.txt", dir.Path() / "link.txt");
    // The bound is inclusive and nothing is cut short: 8 bytes pass with a bound of 8, and with 7
    // the file is unreadable with no bytes. A path that runs through a file counts as missing.
    struct Case {
        const char* name;
        std::size_t bound;
        TReadStatus status;
        const char* bytes;
    } cases[] = {
        {"eight.txt", 8, TReadStatus::Ok, "12345678"}, {"eight.txt", 7, TReadStatus::Unreadable, ""},
        {"link.txt", 8, TReadStatus::Ok, "12345678"},  {"empty.txt", 0, TReadStatus::Ok, ""},
        {"absent.txt", 8, TReadStatus::Missing, ""},   {"eight.txt/x", 8, TReadStatus::Missing, ""},
        {"folder", 8, TReadStatus::Unreadable, ""},    {"fifo", 8, TReadStatus::Unreadable, ""},
    };
    for (const Case& c : cases) {
        const TFileRead read = ReadRegularFile((dir.Path() / c.name).string(), c.bound);
        EXPECT_EQ(read.status, c.status) << c.name << " " << c.bound;
        EXPECT_EQ(read.bytes, c.bytes) << c.name;
        // A reason is given exactly when the status is Unreadable; a missing file has none.
        EXPECT_EQ(read.reason.empty(), c.status != TReadStatus::Unreadable) << c.name;
    }
}

TEST(FileSystemTest, WritesStayInsideTheWritableFolders)
{
    test::TTempDir dir;
    fs::create_directories(dir.Path() / "game");
    fs::create_directories(dir.Path() / "elsewhere");
    fs::create_directory_symlink(dir.Path() / "elsewhere", dir.Path() / "game" / "link");
    SetWritableFolders({(dir.Path() / "game").string()});
    struct Case {
        const char* relative;
        bool allowed;
    } cases[] = {
        {"game/a.xml", true},
        {"game/sub/../b.xml", true},
        {"game/../elsewhere/c.xml", false},
        {"game/link/d.xml", false}, // a link out of the folder does not count as inside
        {"gamex/e.xml", false},     // a name that only begins like the folder
        {"elsewhere/f.xml", false},
    };
    test::TLogCapture log;
    for (const Case& c : cases) {
        const std::string path = (dir.Path() / c.relative).string();
        // Asked before game/sub exists, so the .. must be worked out without the folder being
        // there.
        EXPECT_EQ(IsWritableLocation(path), c.allowed) << c.relative;
        // Makes the parent, so that a refused write is due to its location and not to a missing
        // folder.
        fs::create_directories(fs::path(path).parent_path());
        EXPECT_EQ(WriteFileAtomically(path, "x"), c.allowed) << c.relative;
    }
    EXPECT_FALSE(fs::exists(dir.Path() / "elsewhere" / "d.xml"));
    // An empty list lifts the limit; left set, it would refuse the writes of later tests.
    SetWritableFolders({});
    EXPECT_TRUE(IsWritableLocation((dir.Path() / "elsewhere/g.xml").string()));
}

} // namespace
} // namespace glint
