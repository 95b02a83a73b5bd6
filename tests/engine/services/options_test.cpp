#include "engine/services/options.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/foundation/error.h"
#include "engine/services/product.h"
#include "engine/storage/hier_storage.h"
#include "engine/services/stat_log.h"
#include "engine/services/user_files.h"
#include "engine/storage/cipher.h"
#include "services_fixture.h"
#include "support/log_capture.h"

namespace glint {
namespace {

class OptionsTest : public test::ServicesTest {
protected:
    // A new run: the store loads again from the file.
    void Restart()
    {
        EndServices();
        StartServices();
    }
    std::string Deciphered()
    {
        return TCipher_Xtea(kOptionsKey).Code(m_temp.Read("TolvaGames/glintmarsh/options.dat"), 1, 16);
    }
};

TEST_F(OptionsTest, FirstRunHasAnEmptyStore)
{
    EXPECT_EQ(GetOption("SessionID"), std::string());
    EXPECT_FALSE(std::filesystem::exists(UserFolder() + "options.dat"));
}

TEST_F(OptionsTest, OptionsPersistEncipheredAcrossRuns)
{
    ASSERT_TRUE(SetOption("ShowHints", "no"));
    ASSERT_TRUE(SetOption("FullScreenMode", "yes"));
    ASSERT_TRUE(SetOption("ShowHints", "yes"));
    EXPECT_EQ(Deciphered(), "<options><ShowHints>yes</ShowHints><FullScreenMode>yes</FullScreenMode></options>");
    const std::string raw = m_temp.Read("TolvaGames/glintmarsh/options.dat");
    EXPECT_EQ(raw.substr(raw.size() - 2), "\r\n"); // one line of hex digits
    EXPECT_EQ(raw.find_first_not_of("0123456789ABCDEF"), raw.size() - 2);
    Restart();
    EXPECT_EQ(GetOption("ShowHints"), "yes");
    EXPECT_EQ(GetOption("Absent"), "");
}

TEST_F(OptionsTest, UnreadableFileIsKeptAsideBeforeTheFirstSave)
{
    m_temp.Write("TolvaGames/glintmarsh/options.dat", "this is not cipher text\r\n");
    Restart();
    EXPECT_EQ(GetOption("ShowHints"), ""); // loads as an empty store
    test::LogCapture log;
    ASSERT_TRUE(SetOption("ShowHints", "no"));
    EXPECT_EQ(m_temp.Read("TolvaGames/glintmarsh/options.dat.bad"), "this is not cipher text\r\n");
    EXPECT_TRUE(log.Contains("options.dat"));
    Restart();
    EXPECT_EQ(GetOption("ShowHints"), "no");
}

TEST_F(OptionsTest, FailedWriteIsReported)
{
    // A folder where the file should be makes every write fail.
    std::filesystem::create_directories(UserFolder() + "options.dat/blocker");
    test::LogCapture log;
    EXPECT_FALSE(SetOption("ShowHints", "no"));
}

TEST_F(OptionsTest, NamesThatAreNotXmlNamesAreRefused)
{
    test::LogCapture log;
    for (const char* name : {"", "1st", "with space", "a<b", "xmlThing"}) EXPECT_FALSE(SetOption(name, "v")) << name;
    ASSERT_TRUE(SetOption("ok_name-1.x", "v"));
    EXPECT_EQ(Deciphered(), "<options><ok_name-1.x>v</ok_name-1.x></options>");
}

TEST_F(OptionsTest, UserFolderIsPrivateAndFilesStayInside)
{
    ASSERT_TRUE(WriteUserFile("a\nb\r\nc", "notes.txt"));
    EXPECT_EQ(m_temp.Read("TolvaGames/glintmarsh/notes.txt"), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(ReadUserFile("notes.txt"), "a\r\nb\r\nc\r\n");
    const auto perms = std::filesystem::status(UserFolder()).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
    test::LogCapture log;
    EXPECT_FALSE(WriteUserFile("x", "../escape.txt"));
    EXPECT_FALSE(WriteUserFile("x", "/tmp/escape.txt"));
    EXPECT_FALSE(std::filesystem::exists(m_temp.Path() / "TolvaGames/escape.txt"));
    ASSERT_TRUE(WriteUserFile("p", "preview\\pglint1.txt")); // sub-folders are made
    EXPECT_EQ(m_temp.Read("TolvaGames/glintmarsh/preview/pglint1.txt"), "p\r\n");
    EXPECT_EQ(ReadUserFile("missing.txt"), "");
}

TEST_F(OptionsTest, AfterStartUpTheProgramWritesOnlyIntoItsOwnAndThePlayersFolders)
{
    const auto oldFolder = std::filesystem::current_path();
    StartEngineRoutines();
    std::filesystem::current_path(oldFolder);
    test::LogCapture log;
    const std::string outside = (m_temp.Path() / "outside.xml").string();
    Ref<IHierStorage> storage = ParseStorage("<a/>");
    EXPECT_THROW(WriteStorageSpec(storage.Get(), "file=" + outside), TEngineError);
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_NO_THROW(WriteStorageSpec(storage.Get(), "file=" + UserFolder() + "inside.xml"));
    EXPECT_TRUE(std::filesystem::exists(UserFolder() + "inside.xml"));
    EXPECT_TRUE(SetOption("ShowHints", "no"));
}

class StatLogTest : public OptionsTest {
protected:
    StatLogTest()
    {
        SetLogClock([] { return TLocalDateTime{2024, 3, 1, 9, 5, 3, 7}; });
    }
    ~StatLogTest() override { SetLogClock(nullptr); }
    test::LogCapture m_log;
};

TEST_F(StatLogTest, LineFormatAndSessionNumbers)
{
    ASSERT_TRUE(SetOption("SessionID", "6"));
    LogEvent("level", "score=10");
    LogEvent("game", "type=%EventType%;s=%Session%;d=%Date%");
    EXPECT_EQ(m_temp.Read("TolvaGames/glintmarsh/statdata.txt"),
              "time=2024-03-01 09:05:03.007;sessionid=7;event_type=level;score=10\r\n"
              "time=2024-03-01 09:05:03.007;sessionid=7;event_type=game;type=game;s=7;d=%Date%\r\n");
    ASSERT_EQ(m_log.Lines().size(), 2u); // each line also goes to the debugger output
    EXPECT_EQ(m_log.Lines()[0], "time=2024-03-01 09:05:03.007;sessionid=7;event_type=level;score=10");
    Restart();
    LogEvent("session", "x");
    EXPECT_NE(m_temp.Read("TolvaGames/glintmarsh/statdata.txt").find("sessionid=8;event_type=session"),
              std::string::npos);
}

TEST_F(StatLogTest, FirstRunAndNonNumericSessionsStartAtOne)
{
    LogEvent("level", "a");
    EXPECT_EQ(GetOption("SessionID"), "1");
    Restart();
    ASSERT_TRUE(SetOption("SessionID", "abc"));
    Restart();
    LogEvent("level", "b");
    EXPECT_EQ(GetOption("SessionID"), "1");
}

TEST_F(StatLogTest, TheLogIsOnlyEverAppended)
{
    m_temp.Write("TolvaGames/glintmarsh/statdata.txt", "old line\r\n");
    LogEvent("level", "a");
    EXPECT_EQ(m_temp.Read("TolvaGames/glintmarsh/statdata.txt").rfind("old line\r\ntime=", 0), 0u);
}

} // namespace
} // namespace glint
