/*
 * Puts a stub xdg-open first on PATH and drives TShellOpener against it, so that what really
 * reaches the child process can be compared with the target given. The stub leaves its arguments
 * and its open descriptors in files beside itself. ArgumentsAfterReap waits for the child, reads
 * the argument file and deletes it, which lets one test open several targets in turn. The last two
 * tests cover openings that must fail at once, with a log line and nothing left pending.
 */
#include "platform/sdl/sdl_shell_open.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace glint {
namespace {

// A stand-in opener on PATH that writes the arguments it got, each ended by a NUL byte, and
// renames the file into place when complete; beside it, the descriptors it holds.
constexpr const char* kStub = R"(#!/bin/sh
out="$(dirname "$0")/args"
ls /proc/$$/fd > "$(dirname "$0")/fds"
: > "$out.part"
for a in "$@"; do printf '%s\000' "$a" >> "$out.part"; done
mv "$out.part" "$out"
)";

class ShellOpenTest : public testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path stub = m_dir.Write("bin/xdg-open", kStub);
        ASSERT_EQ(chmod(stub.c_str(), 0700), 0);
        const char* path = std::getenv("PATH");
        m_oldPath = path ? path : "";
        // The stub's folder goes in front so that it is found before a real opener; the old
        // folders stay because the script itself needs dirname, ls and mv.
        const std::string newPath = (m_dir.Path() / "bin").string() + ":" + m_oldPath;
        setenv("PATH", newPath.c_str(), 1);
    }
    void TearDown() override { setenv("PATH", m_oldPath.c_str(), 1); }

    // Collects the child as the window does between frames, then reads what the stub got.
    std::vector<std::string> ArgumentsAfterReap(TShellOpener& opener)
    {
        // A child that never ends must fail the test, not hang it, hence the ten-second limit on
        // polling.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (opener.Pending() > 0 && std::chrono::steady_clock::now() < deadline) {
            opener.Reap();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(opener.Pending(), 0u) << "the child was not collected";
        std::vector<std::string> arguments;
        // No file means that the stub never got as far as its rename, and the caller sees an empty
        // list.
        if (!std::filesystem::exists(m_dir.Path() / "bin/args")) return arguments;
        const std::string bytes = m_dir.Read("bin/args");
        std::size_t start = 0;
        // Each NUL ends one argument, so empty arguments and line breaks survive: "a\0b\0" gives
        // "a" (start 0, end 1), then "b" (start 2, end 3). Bytes after the last NUL would be
        // dropped.
        for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
            arguments.push_back(bytes.substr(start, end - start));
        // Without this, a later opening whose stub wrote nothing would appear to have received the
        // previous target.
        std::filesystem::remove(m_dir.Path() / "bin/args");
        return arguments;
    }

    test::TTempDir m_dir;
    std::string m_oldPath;
};

TEST_F(ShellOpenTest, TargetArrivesAsOneArgumentAndNoShellRunsIt)
{
    // Several targets would create this file if a shell ever interpreted them, so its absence at
    // the end shows that they stayed plain text.
    const std::string marker = (m_dir.Path() / "ran").string();
    const std::string targets[] = {
        "https://example.org/a b?c=1&d=2",
        "C:/My Games/read me.txt",
        "it's \"quoted\"",
        "x; touch " + marker,
        "$(touch " + marker + ")",
        "`touch " + marker + "` | cat > " + marker + " && echo",
        "line\nbreak",
    };
    TShellOpener opener;
    for (const std::string& target : targets) {
        ASSERT_TRUE(opener.Open(target)) << target;
        EXPECT_EQ(ArgumentsAfterReap(opener), std::vector<std::string>{target});
    }
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(ShellOpenTest, OpenedProgramInheritsNoDescriptorsButTheStandardOnes)
{
    const std::filesystem::path held = m_dir.Write("held.txt", "x");
    const int descriptor = open(held.c_str(), O_RDONLY); // inheritable, as a library might leave it
    ASSERT_GE(descriptor, 3);
    TShellOpener opener;
    ASSERT_TRUE(opener.Open("https://example.org/"));
    // Called for the wait alone: the descriptor list is read only after the child has been
    // collected.
    ArgumentsAfterReap(opener);
    close(descriptor);
    // The search below includes the newlines on both sides, so that descriptor 3 is not found
    // inside 13.
    std::string listed = m_dir.Read("bin/fds");
    // The shell itself may hold the descriptor it reads the script from; ours must be gone.
    EXPECT_EQ(listed.find("\n" + std::to_string(descriptor) + "\n"), std::string::npos) << listed;
}

TEST_F(ShellOpenTest, TargetsTheOpenerWouldMisreadAreRefused)
{
    test::TLogCapture log;
    TShellOpener opener;
    // The explicit length 3 keeps the NUL and the "b" after it; built from the literal alone, the
    // string would end at "a".
    for (const std::string& target : {std::string(), std::string("--manual"), std::string("-x"),
                                     std::string("a\0b", 3)})
        EXPECT_FALSE(opener.Open(target));
    EXPECT_EQ(opener.Pending(), 0u);
    EXPECT_EQ(log.Lines().size(), 4u);
    EXPECT_TRUE(log.Contains("refused to open"));
}

TEST_F(ShellOpenTest, MissingOpenerFailsWithALogLine)
{
    test::TLogCapture log;
    TShellOpener opener("glintmarsh-no-such-opener");
    EXPECT_FALSE(opener.Open("https://example.org/"));
    EXPECT_EQ(opener.Pending(), 0u);
    EXPECT_TRUE(log.Contains("cannot start glintmarsh-no-such-opener"));
}

} // namespace
} // namespace glint
