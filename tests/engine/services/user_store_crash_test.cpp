// The user store's save against a process killed at any moment: a child saves in a loop and
// the parent kills it with SIGKILL at a random moment (tests/support/kill_loop.h). After every
// kill the file must load whole, with the content of the last save the child finished or of the
// one it was in, never broken or missing.
#include <filesystem>
#include <iostream>

#include <gtest/gtest.h>

#include "engine/services/user_files.h"
#include "engine/services/user_store.h"
#include "engine/storage/cipher.h"
#include "engine/storage/file_system.h"
#include "engine/storage/hier_storage.h"
#include "services_fixture.h"
#include "support/kill_loop.h"

namespace glint {
namespace {

constexpr char kFile[] = "crash.dat";
constexpr char kKey[] = "crash test key";

// Some tens of kilobytes, so that many kills land inside the write.
std::string Document(int generation)
{
    const std::string gen = std::to_string(generation);
    std::string xml = "<crash generation=\"" + gen + "\">";
    for (int i = 0; i < 2000; ++i) xml += "<line>" + gen + "." + std::to_string(i) + "</line>";
    return xml + "</crash>";
}

std::string FileBytes(const std::filesystem::path& path)
{
    return ReadRegularFile(path.string(), kMaxUserFileBytes).bytes;
}

class UserStoreCrashTest : public test::ServicesTest {};

TEST_F(UserStoreCrashTest, AKilledSaveLeavesTheOldOrTheNewFileWhole)
{
    const test::TKillLoopOptions options = test::KillLoopOptionsFromEnvironment();
    ASSERT_TRUE(SaveUserStore(kFile, kKey, Document(0)));
    int killsMidSave = 0;
    const test::TKillLoopResult result = test::RunKillLoop(
        options, [](int gen) { return SaveUserStore(kFile, kKey, Document(gen)); },
        [&](int finished) -> std::optional<int> {
            if (test::TemporaryFilesIn(UserFolder()) > 0) ++killsMidSave;
            // A new run, as after the crash: it also clears the dead child's temporary file.
            EndUserStore();
            StartUserStore();
            const TStoreLoad load = LoadUserStore(kFile, kKey);
            if (load.status != TStoreStatus::Loaded) {
                ADD_FAILURE() << "the file does not load";
                return std::nullopt;
            }
            const int gen = load.root->GetAttribute("generation", TVariant(-1)).ToInt().value_or(-1);
            EXPECT_TRUE(gen == finished || gen == finished + 1) << "finished " << finished << ", found " << gen;
            EXPECT_EQ(FileBytes(UserFolder() + kFile),
                      TCipher_Xtea(kKey).Code(Document(gen), TCipher::kEncipher, TCipher::kHexFormat) + "\r\n");
            if (::testing::Test::HasFailure()) return std::nullopt;
            return gen;
        });
    ASSERT_EQ(result.failure, "");
    EXPECT_EQ(test::TemporaryFilesIn(UserFolder()), 0);
    std::cout << "[ crash    ] " << result.kills << " kills (seed " << options.seed << "): every load whole; "
              << killsMidSave << " left a temporary file, " << result.killsBeforeReport
              << " came after a rename before its report\n";
    RecordProperty("kills", result.kills);
    RecordProperty("kills_mid_save", killsMidSave);
}

} // namespace
} // namespace glint
