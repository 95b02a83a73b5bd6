// The user store's save against a process killed at any moment: a child saves in a loop and
// the parent kills it with SIGKILL at a random moment. After every kill the file must load
// whole, with the content of the last save the child finished or of the one it was in, never
// broken or missing. GLINT_CRASH_KILLS sets the number of kills (150 unless set; the full
// check is 1000), GLINT_CRASH_SEED the random moments.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/services/user_files.h"
#include "engine/services/user_store.h"
#include "engine/storage/cipher.h"
#include "engine/storage/file_system.h"
#include "engine/storage/hier_storage.h"
#include "services_fixture.h"

namespace glint {
namespace {

constexpr char kFile[] = "crash.dat";
constexpr char kKey[] = "crash test key";

int EnvNumber(const char* name, int otherwise)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : otherwise;
}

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

int TemporaryFiles(const std::string& folder)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().ends_with(".tmp")) ++count;
    return count;
}

// Saves generation after generation and reports each finished save on the pipe; never returns.
[[noreturn]] void SaveForever(int firstGeneration, int reportFd)
{
    for (int gen = firstGeneration;; ++gen) {
        if (!SaveUserStore(kFile, kKey, Document(gen))) ::_exit(3);
        if (::write(reportFd, &gen, sizeof gen) != sizeof gen) ::_exit(4);
    }
}

// The last generation the child reported, or `otherwise` when it reported none.
int LastReported(int reportFd, int otherwise)
{
    int last = otherwise;
    int gen = 0;
    while (::read(reportFd, &gen, sizeof gen) == sizeof gen) last = gen;
    return last;
}

class UserStoreCrashTest : public test::ServicesTest {};

TEST_F(UserStoreCrashTest, AKilledSaveLeavesTheOldOrTheNewFileWhole)
{
    const int kills = EnvNumber("GLINT_CRASH_KILLS", 150);
    const unsigned seed = static_cast<unsigned>(EnvNumber("GLINT_CRASH_SEED", static_cast<int>(std::random_device()())));
    std::mt19937 random(seed);
    // Up to several saves long, so that kills fall before, inside and between saves.
    std::uniform_int_distribution<int> delayMicroseconds(0, 15000);

    ASSERT_TRUE(SaveUserStore(kFile, kKey, Document(0)));
    int current = 0;
    int killsMidSave = 0;
    int killsAfterRename = 0;
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill) + ", seed " + std::to_string(seed));
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(report[0]);
            SaveForever(current + 1, report[1]);
        }
        ::close(report[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child's save failed: " << status;
        const int finished = LastReported(report[0], current);
        ::close(report[0]);
        if (TemporaryFiles(UserFolder()) > 0) ++killsMidSave;

        // A new run, as after the crash: it also clears the dead child's temporary file.
        EndUserStore();
        StartUserStore();
        const TStoreLoad load = LoadUserStore(kFile, kKey);
        ASSERT_EQ(load.status, TStoreStatus::Loaded);
        const int gen = load.root->GetAttribute("generation", TVariant(-1)).ToInt().value_or(-1);
        ASSERT_TRUE(gen == finished || gen == finished + 1) << "finished " << finished << ", found " << gen;
        ASSERT_EQ(FileBytes(UserFolder() + kFile),
                  TCipher_Xtea(kKey).Code(Document(gen), TCipher::kEncipher, TCipher::kHexFormat) + "\r\n");
        if (gen == finished + 1) ++killsAfterRename;
        current = gen;
    }
    EXPECT_EQ(TemporaryFiles(UserFolder()), 0);
    std::cout << "[ crash    ] " << kills << " kills (seed " << seed << "): every load whole; " << killsMidSave
              << " left a temporary file, " << killsAfterRename << " came after a rename before its report\n";
    RecordProperty("kills", kills);
    RecordProperty("kills_mid_save", killsMidSave);
}

} // namespace
} // namespace glint
