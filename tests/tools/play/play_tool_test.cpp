// The play tool as a program: its command line, its exit statuses, the player's folder it is
// given, its shots and the end of the program part-way through a script.
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "engine/core/resources/image_decode.h"
#include "engine/services/product.h"
#include "engine/storage/cipher.h"
#include "support/temp_dir.h"

namespace glint::test {
namespace {

// The result of one run of the tool. The status stays at -1 if the tool could not be started or
// did not exit normally, which matches none of the statuses the tests expect.
struct TRun {
    int status = -1;
    std::string output; // stdout and stderr
};

class PlayToolTest : public ::testing::Test {
protected:
    // Lays out the smallest game folder the tests need: a language file and an enciphered
    // description. The 320 by 200 screen is the size the shot test reads back from the PNG.
    PlayToolTest()
    {
        m_temp.Write("game/lang/default.lng", R"(<language id="en" name="English"><strings/></language>)");
        WriteDescription(R"(<game type="Game" name="test"><params>)"
                         R"(<param name="ScreenWidth" value="320"/><param name="ScreenHeight" value="200"/>)"
                         R"(<param name="SoundVolume" value="70"/></params></game>)");
    }
    // The description is enciphered with the engine's data key and written as hex. A test that
    // needs another game calls this again before it starts the tool.
    void WriteDescription(const std::string& xml)
    {
        m_temp.Write("game/data/ini/glintmarsh.ini",
                     TCipher_Xtea(kEngineDataKey).Code(xml, TCipher::kEncipher, TCipher::kHexFormat));
    }
    std::string Game() const { return (m_temp.Path() / "game").string(); }
    // Only names the folder and does not create it; the command line test relies on it not
    // existing.
    std::string User() const { return (m_temp.Path() / "player").string(); }

    // The tool with these arguments and the script on standard input.
    TRun Play(const std::string& arguments, const std::string& script = "")
    {
        // Written even when the script is empty, so that the tool meets the end of its input at
        // once instead of reading the terminal of the test run.
        m_temp.Write("script.txt", script);
        const std::string command = std::string(GLINT_PLAY_TOOL) + " " + arguments + " < " +
                                    (m_temp.Path() / "script.txt").string() + " 2>&1";
        TRun run;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return run;
        // The output is read to its end before pclose; otherwise a tool that fills the pipe would
        // block while the test waits for it to exit.
        std::array<char, 4096> buffer{};
        while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), n);
        const int status = ::pclose(pipe);
        // pclose returns a wait status, from which the exit code has to be extracted.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }
    // The final "-" makes the tool take the script from standard input.
    TRun PlayScript(const std::string& script) { return Play("--game " + Game() + " --user " + User() + " -", script); }

    TTempDir m_temp;
};

TEST_F(PlayToolTest, HelpGivesTheCommandLineAndTheScriptFormat)
{
    const TRun run = Play("--help");
    EXPECT_EQ(run.status, 0);
    for (const char* text : {"--game DIR --user DIR [--seed N] SCRIPT", "wait MS", "click X Y", "key NAME", "text UTF8",
                             "shot FILE", "stop"})
        EXPECT_NE(run.output.find(text), std::string::npos) << text;
}

TEST_F(PlayToolTest, AWrongCommandLineOrScriptLineStopsBeforeTheProgramStarts)
{
    struct Case {
        std::string arguments;
        std::string script;
        std::string said;
    };
    // Each case has one mistake and the rest of its command line in order, so the message can only
    // come from that mistake. The last case has a valid command line and a bad second script line,
    // reported under the name stdin.
    for (const Case& c : {Case{"--user " + User() + " -", "", "--game is missing"},
                          Case{"--game " + Game() + " -", "", "--user is missing"},
                          Case{"--game " + Game() + " --user " + User(), "", "the script is missing"},
                          Case{"--game " + Game() + " --user " + User() + " --seed x -", "", "--seed takes a number"},
                          Case{"--game " + Game() + " --user " + User() + " --fast -", "", "unknown option --fast"},
                          Case{"--game " + Game() + "/nothing --user " + User() + " -", "", "is not a folder"},
                          Case{"--game " + Game() + " --user " + User() + " " + Game() + "/none.txt", "", "cannot read the script"},
                          Case{"--game " + Game() + " --user " + User() + " -", "wait 10\nclick 1\n", "stdin, line 2: \"click\""}}) {
        const TRun run = Play(c.arguments, c.script);
        // The tests tell four exit statuses apart: 0 for success, 1 for an engine that did not
        // start, 2 for a wrong command line or script, and 3 for a shot that failed.
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << c.arguments << " said " << run.output;
    }
    // After eight refused runs the player's folder must still be absent, which shows that the tool
    // checks its input before it touches the disk there.
    EXPECT_FALSE(std::filesystem::exists(User()));
}

TEST_F(PlayToolTest, AProgramFolderWithoutAGameIsAnEngineThatDidNotStart)
{
    std::filesystem::remove(m_temp.Path() / "game/data/ini/glintmarsh.ini");
    const TRun run = PlayScript("wait 10\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("the engine did not start"), std::string::npos) << run.output;
}

TEST_F(PlayToolTest, AShotIsTheFrameAsPngAndThePlayersFilesGoStraightIntoTheUserFolder)
{
    const std::string shot = (m_temp.Path() / "shot.png").string();
    // The wait lets a frame be shown first; a shot as the very first action fails, as the next
    // test shows.
    const TRun run = PlayScript("wait 50\nshot " + shot + "\n");
    EXPECT_EQ(run.status, 0) << run.output;
    std::ifstream in(shot, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The PNG signature takes 8 bytes and the length and type of the first chunk 8 more, so the
    // width lies at 16 and the height at 20, ending at byte 24.
    ASSERT_GE(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    auto be32 = [&](std::size_t at) {
        // PNG numbers are big-endian: 320 is stored as 0 0 1 64, which is 256 + 64. The casts keep
        // a byte of 128 or more from being sign-extended into the higher bits.
        return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    EXPECT_EQ(be32(16), 320u);
    EXPECT_EQ(be32(20), 200u);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(User()) / "options.dat"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(User()) / "TolvaGames"));
}

TEST_F(PlayToolTest, AShotThatCannotBeWrittenOrComesBeforeAnyFrameFails)
{
    // The wait makes sure that a frame exists, so only the missing folder can make this shot fail.
    TRun run = PlayScript("wait 20\nshot " + (m_temp.Path() / "no/such/folder/shot.png").string() + "\n");
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.output.find("line 2: cannot write the shot"), std::string::npos) << run.output;
    run = PlayScript("shot " + (m_temp.Path() / "early.png").string() + "\n");
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.output.find("no frame has been shown yet"), std::string::npos) << run.output;
}

TEST_F(PlayToolTest, AWaitThatEndsWhileTheResourcesLoadIsShotAsOfThatMoment)
{
    // Forty resources behind a red splash, one frame each: 400 ms of loading that runs inside
    // one frame of the program; then the green main screen.
    std::string list = "<resources><content>";
    for (int i = 0; i < 40; ++i) list += "<resource name=\"r" + std::to_string(i) + "\" type=\"SoundGroupResource\"/>";
    m_temp.Write("game/data/late.xml",
                 TCipher_Xtea(kEngineDataKey).Code(list + "</content></resources>", TCipher::kEncipher, TCipher::kHexFormat));
    // Builds a screen filled edge to edge by one rectangle, so that a single pixel tells which
    // screen is showing.
    const auto screen = [](const char* type, const char* name, const char* colour) {
        return std::string(R"(<gamescreen type=")") + type + R"(" name=")" + name +
               R"("><window><widgets><widget type="rect_widget" name="fill" visible="yes" width="320" height="200" color=")" +
               colour + R"("/></widgets></window></gamescreen>)";
    };
    // The splash screen is red and the main screen green, and the resource list is loaded
    // asynchronously behind the splash.
    WriteDescription(R"(<game type="Game" name="test" splashgs="splash" maings="menu">)"
                     R"(<resourcefiles><resourcefile name="late" filename="data\late.xml" loadmode="asynch"/></resourcefiles>)"
                     R"(<params><param name="ScreenWidth" value="320"/><param name="ScreenHeight" value="200"/></params>)"
                     R"(<gamescreens>)" + screen("GameScreenSplash", "splash", "$FFFF0000") +
                     screen("GameScreen", "menu", "$FF00FF00") +
                     R"(</gamescreens></game>)");
    const std::string during = (m_temp.Path() / "during.png").string();
    const std::string after = (m_temp.Path() / "after.png").string();
    // The first wait ends 100 ms into about 400 ms of loading, when the splash must still be on
    // the shot. The second shot must already show the main screen, although only 10 ms more of
    // script time were asked for.
    const TRun run = PlayScript("wait 100\nshot " + during + "\nwait 10\nshot " + after + "\n");
    ASSERT_EQ(run.status, 0) << run.output;
    // Returns the middle pixel without its alpha. If the picture cannot be decoded it returns 0,
    // which is black and equals neither expected colour. EXPECT is used because a fatal assertion
    // cannot return from a lambda that has a value.
    const auto centre = [](const std::string& file) -> uint32_t {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        Ref<TSurface> picture =
            DecodeColourPng(std::span(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()), error);
        EXPECT_TRUE(picture) << file << ": " << error;
        return picture ? picture->GetPixel(160, 100) & 0xFFFFFF : 0;
    };
    EXPECT_EQ(centre(during), 0xFF0000u);
    EXPECT_EQ(centre(after), 0x00FF00u);
}

TEST_F(PlayToolTest, StopEndsTheProgramAndTheRestOfTheScriptIsSkipped)
{
    const TRun run = PlayScript("wait 20\nstop\nwait 20\nshot " + (m_temp.Path() / "after.png").string() + "\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("the program ended before line 3"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(m_temp.Path() / "after.png"));
}

} // namespace
} // namespace glint::test
