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

std::string Under(const test::TempDir& dir, const std::string& relative)
{
    return ToDataPath((dir.Path() / relative).string());
}

TEST(FileSystemTest, ResolvesEachComponentExactlyThenWithoutCase)
{
    test::TempDir dir;
    dir.Write("Alpha/beta/Gamma.txt", "");
    dir.Write("Alpha/Beta/other.txt", "");
    const std::string root = dir.Path().string();
    struct Case {
        const char* path;
        const char* resolved;
    };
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
    test::TempDir dir;
    dir.Write("Existing/keep.txt", "");
    EXPECT_TRUE(CreateFolderChain(Under(dir, "existing\\new\\deeper\\")));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "Existing/new/deeper"));
    EXPECT_FALSE(fs::exists(dir.Path() / "existing")) << "the existing folder is reused whatever its case";
    EXPECT_TRUE(CreateFolderChain(Under(dir, "Existing")));
    EXPECT_TRUE(CreateFolderChain("/"));

    test::LogCapture log;
    EXPECT_FALSE(CreateFolderChain(Under(dir, "Existing/keep.txt/sub")));
    EXPECT_TRUE(log.Contains("keep.txt"));
    EXPECT_THROW(CreateFolderChain(""), EngineError);
}

TEST(FileSystemTest, AtomicWriteReplacesTheWholeFileAndKeepsItsMode)
{
    test::TempDir dir;
    const fs::path file = dir.Write("saves/state.dat", "old state");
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
    test::TempDir dir;
    dir.Write("blocker", "a file where a folder should be");
    dir.Write("target/keep.dat", "precious");
    fs::create_directories(dir.Path() / "target/occupied.dat");
    struct Case {
        const char* path;
    };
    const Case cases[] = {{"blocker/state.dat"}, {"target/occupied.dat"}, {"target/"}};
    for (const Case& c : cases) {
        test::LogCapture log;
        EXPECT_FALSE(WriteFileAtomically(Under(dir, c.path), "new")) << c.path;
        EXPECT_FALSE(log.Lines().empty()) << c.path;
    }
    EXPECT_EQ(dir.Read("blocker"), "a file where a folder should be");
    EXPECT_EQ(dir.Read("target/keep.dat"), "precious");
    EXPECT_TRUE(fs::is_directory(dir.Path() / "target/occupied.dat"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / "target"), fs::directory_iterator()), 2)
        << "no temporary file is left behind";
}

} // namespace
} // namespace glint
