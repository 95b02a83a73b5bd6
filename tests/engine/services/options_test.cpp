/*
 * Runs the options store, the player's folder and the event log against real files in a temporary
 * folder. Restart begins a new run, which lets a test tell what was saved from what was only held
 * in memory. The store reads its file on first use and writes it when an option is set. The log
 * depends on the store: the first event of a run raises the SessionID option by one, and the later
 * events of that run reuse the number.
 */
#include "engine/services/options.h"

#include <cerrno>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/error.h"
#include "engine/services/product.h"
#include "engine/storage/hier_storage.h"
#include "engine/services/stat_log.h"
#include "engine/services/user_files.h"
#include "engine/services/user_store.h"
#include "engine/storage/cipher.h"
#include "engine/storage/file_system.h"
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
    // Reads the file directly and deciphers it with the options key, so tests can compare the
    // stored XML without going through the store.
    std::string Deciphered()
    {
        return TCipher_Xtea(kOptionsKey).Code(m_temp.Read("TolvaGames/glintmarsh/options.dat"), 1, 16);
    }
};

TEST_F(OptionsTest, FirstRunHasAnEmptyStore)
{
    EXPECT_EQ(GetOption("SessionID"), std::string());
    // Reading an option must not create the file; only a save does.
    EXPECT_FALSE(std::filesystem::exists(UserFolder() + "options.dat"));
}

TEST_F(OptionsTest, OptionsPersistEncipheredAcrossRuns)
{
    ASSERT_TRUE(SetOption("ShowHints", "no"));
    ASSERT_TRUE(SetOption("FullScreenMode", "yes"));
    // Setting an option again changes its value in place, so ShowHints stays ahead of
    // FullScreenMode in the file.
    ASSERT_TRUE(SetOption("ShowHints", "yes"));
    EXPECT_EQ(Deciphered(), "<options><ShowHints>yes</ShowHints><FullScreenMode>yes</FullScreenMode></options>");
    const std::string raw = m_temp.Read("TolvaGames/glintmarsh/options.dat");
    EXPECT_EQ(raw.substr(raw.size() - 2), "\r\n"); // one line of hex digits
    // The first character that is not an upper-case hex digit is the closing carriage return, so
    // everything before it is hex.
    EXPECT_EQ(raw.find_first_not_of("0123456789ABCDEF"), raw.size() - 2);
    Restart();
    EXPECT_EQ(GetOption("ShowHints"), "yes");
    EXPECT_EQ(GetOption("Absent"), "");
}

TEST_F(OptionsTest, BrokenFileIsSetAsideAndTheFirstSaveStartsAfresh)
{
    m_temp.Write("TolvaGames/glintmarsh/options.dat", "this is not cipher text\r\n");
    Restart();
    // The capture starts after Restart and still sees the message, because the file is not read
    // until the GetOption call below.
    test::TLogCapture log;
    EXPECT_EQ(GetOption("ShowHints"), ""); // loads as an empty store
    EXPECT_EQ(m_temp.Read("TolvaGames/glintmarsh/options.dat.bad"), "this is not cipher text\r\n");
    EXPECT_TRUE(log.Contains("options.dat.bad"));
    ASSERT_TRUE(SetOption("ShowHints", "no"));
    Restart();
    EXPECT_EQ(GetOption("ShowHints"), "no");
}

// Taking an unreadable file for a missing one would replace the player's options on every run.
TEST_F(OptionsTest, OptionsThatCannotBeReadAreKeptAndNotSavedOver)
{
    ASSERT_TRUE(SetOption("ShowHints", "no"));
    const std::string saved = m_temp.Read("TolvaGames/glintmarsh/options.dat");
    // Drops the options held in memory, so the next GetOption has to read the file and meets the
    // fault.
    Restart();
    // Only reads fail; 0 lets the other calls go ahead. The failed SetOption below is therefore
    // the store declining to save over a file it could not read, not a write error.
    SetFileFaultHook([](TFileCall call) { return call == TFileCall::Read ? EIO : 0; });
    test::TLogCapture log;
    EXPECT_EQ(GetOption("ShowHints"), "");
    EXPECT_FALSE(SetOption("ShowHints", "yes"));
    EXPECT_EQ(GetOption("ShowHints"), "yes") << "the run keeps its own choice";
    LogEvent("session", "x"); // the session number is not saved either
    // The hook is cleared before the last Restart, whose load must be able to read the file again.
    SetFileFaultHook({});
    EXPECT_EQ(m_temp.Read("TolvaGames/glintmarsh/options.dat"), saved);
    EXPECT_TRUE(log.Contains("options.dat cannot be read"));
    Restart();
    // The refused value lived only in memory, so the new run finds the saved one.
    EXPECT_EQ(GetOption("ShowHints"), "no");
}

TEST_F(OptionsTest, FailedWriteIsReported)
{
    // A folder where the file should be makes every write fail.
    std::filesystem::create_directories(UserFolder() + "options.dat/blocker");
    test::TLogCapture log;
    // The folder holds a child, and a folder that is not empty cannot be replaced by a rename, so
    // writing a temporary file first would not help either.
    EXPECT_FALSE(SetOption("ShowHints", "no"));
}

TEST_F(OptionsTest, NamesThatAreNotXmlNamesAreRefused)
{
    test::TLogCapture log;
    // An option's name becomes an element name in the file, so it must follow the XML rules: not
    // empty, no leading digit, no blank or markup character. Names that begin with xml are
    // reserved.
    for (const char* name : {"", "1st", "with space", "a<b", "xmlThing"}) EXPECT_FALSE(SetOption(name, "v")) << name;
    ASSERT_TRUE(SetOption("ok_name-1.x", "v"));
    // The refused names left nothing in the store, or they would be saved along with this one.
    EXPECT_EQ(Deciphered(), "<options><ok_name-1.x>v</ok_name-1.x></options>");
}

TEST_F(OptionsTest, UserFolderIsPrivateAndFilesStayInside)
{
    // Both line endings become CRLF, and the last line gets one too. Reading gives the stored text
    // back without converting it.
    ASSERT_TRUE(WriteUserFile("a\nb\r\nc", "notes.txt"));
    EXPECT_EQ(m_temp.Read("TolvaGames/glintmarsh/notes.txt"), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(ReadUserFile("notes.txt"), "a\r\nb\r\nc\r\n");
    const auto perms = std::filesystem::status(UserFolder()).permissions();
    // The mask leaves only the nine access bits, which must equal 0700: everything for the owner,
    // nothing for group and others.
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
    test::TLogCapture log;
    // Neither a parent step nor an absolute path may lead out of the player's folder.
    EXPECT_FALSE(WriteUserFile("x", "../escape.txt"));
    EXPECT_FALSE(WriteUserFile("x", "/tmp/escape.txt"));
    EXPECT_FALSE(std::filesystem::exists(m_temp.Path() / "TolvaGames/escape.txt"));
    // A backslash in the name separates folders on this platform too.
    ASSERT_TRUE(WriteUserFile("p", "preview\\pglint1.txt")); // sub-folders are made
    EXPECT_EQ(m_temp.Read("TolvaGames/glintmarsh/preview/pglint1.txt"), "p\r\n");
    EXPECT_EQ(ReadUserFile("missing.txt"), "");
}

TEST_F(OptionsTest, AfterStartUpTheProgramWritesOnlyIntoItsOwnAndThePlayersFolders)
{
    // The current folder belongs to the whole process, so it is put back in case start-up moves
    // it.
    const auto oldFolder = std::filesystem::current_path();
    StartEngineRoutines();
    std::filesystem::current_path(oldFolder);
    test::TLogCapture log;
    // This path is in the temporary folder but above the player's folder, so being near it is not
    // enough.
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
        // Single-digit fields show the zero padding: this time is printed as 2024-03-01
        // 09:05:03.007.
        SetLogClock([] { return TLocalDateTime{2024, 3, 1, 9, 5, 3, 7}; });
    }
    // The clock is set for the whole process and would outlast the fixture if it were not reset.
    ~StatLogTest() override { SetLogClock(nullptr); }
    test::TLogCapture m_log;
};

TEST_F(StatLogTest, LineFormatAndSessionNumbers)
{
    ASSERT_TRUE(SetOption("SessionID", "6"));
    LogEvent("level", "score=10");
    // Known macros are filled in. %Date% is not one of them and stays as written, whereas
    // Translate would drop an unknown macro.
    LogEvent("game", "type=%EventType%;s=%Session%;d=%Date%");
    EXPECT_EQ(m_temp.Read("TolvaGames/glintmarsh/statdata.txt"),
              "time=2024-03-01 09:05:03.007;sessionid=7;event_type=level;score=10\r\n"
              "time=2024-03-01 09:05:03.007;sessionid=7;event_type=game;type=game;s=7;d=%Date%\r\n");
    ASSERT_EQ(m_log.Lines().size(), 2u); // each line also goes to the debugger output
    // The captured line has no CRLF; that belongs to the file.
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
    // The number is raised once per run, so a fresh run is needed for the next event to read the
    // text abc.
    Restart();
    LogEvent("level", "b");
    EXPECT_EQ(GetOption("SessionID"), "1");
}

TEST_F(StatLogTest, SessionNumberWrapsFromTheLargestInteger)
{
    ASSERT_TRUE(SetOption("SessionID", "2147483647"));
    Restart();
    LogEvent("level", "a");
    // 2147483647 + 1 does not fit the integer, so counting begins again at 1, not at 0 or a
    // negative number.
    EXPECT_EQ(GetOption("SessionID"), "1");
    EXPECT_NE(m_temp.Read("TolvaGames/glintmarsh/statdata.txt").find("sessionid=1;"), std::string::npos);
}

// Instances that start together each raise the session number under the lock, so no number is
// taken twice, and their lines never mix.
TEST_F(StatLogTest, InstancesStartedTogetherGetDistinctSessions)
{
    constexpr int kInstances = 8;
    // The pipe is a starting gate: the children wait in read until the parent closes the write
    // end, then all go on at about the same time.
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kInstances; ++i) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child first closes its own copy of the write end. While a copy stays open, read sees
        // no end of file, and the child would wait for itself.
        if (child == 0) {
            ::close(start[1]);
            char go;
            (void)::read(start[0], &go, 1); // returns when the parent closes its end
            // Drops the service state copied by fork, so the child acts as a newly started
            // instance.
            Restart();
            SetLogClock([] { return TLocalDateTime{2024, 3, 1, 9, 5, 3, 7}; });
            // The child then leaves through _exit, which runs no destructors, so its copy of the
            // fixture is not torn down while the parent still uses the original.
            LogEvent("session", "instance");
            ::_exit(0);
        }
        children.push_back(child);
    }
    ::close(start[0]);
    ::close(start[1]);
    for (pid_t child : children) {
        int status = 0;
        // Waiting for every child before the log is read makes sure that all lines are in it.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string log = m_temp.Read("TolvaGames/glintmarsh/statdata.txt");
    const std::string head = "time=2024-03-01 09:05:03.007;sessionid=";
    const std::string tail = ";event_type=session;instance";
    std::set<int> sessions;
    // Each CRLF-ended piece must have the exact head and tail, so two lines written into one
    // another would fail here.
    for (std::size_t at = 0; at < log.size();) {
        const std::size_t end = log.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = log.substr(at, end - at);
        ASSERT_EQ(line.rfind(head, 0), 0u) << line;
        ASSERT_EQ(line.substr(line.size() - tail.size()), tail) << line;
        // The conversion stops at the semicolon after the number. A number taken twice would
        // collapse in the set and leave it short of the expected 1 to 8.
        sessions.insert(std::stoi(line.substr(head.size())));
        at = end + 2;
    }
    std::set<int> expected;
    for (int i = 1; i <= kInstances; ++i) expected.insert(i);
    EXPECT_EQ(sessions, expected);
    Restart();
    // The stored option holds the highest number handed out, so no instance overwrote a later one
    // with its own.
    EXPECT_EQ(GetOption("SessionID"), std::to_string(kInstances));
}

TEST_F(StatLogTest, AFifoForTheLogNeitherBlocksNorIsWritten)
{
    // mkfifo does not make parent folders, so the player's folder has to exist first.
    std::filesystem::create_directories(UserFolder());
    // An ordinary open of a FIFO for writing waits for a reader, so a log that did not check the
    // file type could hang the program.
    ASSERT_EQ(::mkfifo((UserFolder() + "statdata.txt").c_str(), 0600), 0);
    {
        test::FifoRescuer rescuer(UserFolder() + "statdata.txt");
        LogEvent("level", "a");
        LogEvent("level", "b");
    }
    EXPECT_TRUE(m_log.Contains("statdata.txt is not a regular file"));
    EXPECT_TRUE(std::filesystem::is_fifo(UserFolder() + "statdata.txt"));
}

TEST_F(StatLogTest, TheLogIsOnlyEverAppended)
{
    m_temp.Write("TolvaGames/glintmarsh/statdata.txt", "old line\r\n");
    LogEvent("level", "a");
    // rfind with position 0 tests the start only: the new line must directly follow the old one.
    EXPECT_EQ(m_temp.Read("TolvaGames/glintmarsh/statdata.txt").rfind("old line\r\ntime=", 0), 0u);
}

} // namespace
} // namespace glint
