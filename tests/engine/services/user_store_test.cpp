/*
 * Checks what the user store and the user file functions leave on disk and in the log when they
 * meet sound, broken, unreadable and misplaced files. The tests work on real files below a
 * temporary user data folder and compare statuses, bytes, permissions and log lines. Errors that
 * are hard to provoke come from a fault hook, which answers a chosen file call with an errno
 * value. The store remembers things between calls within a run, so a test that needs a fresh start
 * ends and restarts it through NewRun. Environment, umask, working directory and hook belong to
 * the whole process, so changes to them are undone.
 */
#include "engine/services/user_store.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/services/user_files.h"
#include "engine/storage/app_path.h"
#include "engine/storage/cipher.h"
#include "engine/storage/file_system.h"
#include "engine/storage/hier_storage.h"
#include "services_fixture.h"
#include "support/log_capture.h"

namespace glint {
namespace {

namespace fs = std::filesystem;

constexpr char kKey[] = "store test key";

std::string Enciphered(std::string_view xml)
{
    // The expected bytes of an enciphered file are built here without the store, so a change of
    // its format shows up. Two hex digits stand for one byte and a line end follows: the 15 bytes
    // of <scores n="1"/> become 30 digits plus CR LF, 32 bytes in the file.
    return TCipher_Xtea(kKey).Code(xml, TCipher::kEncipher, TCipher::kHexFormat) + "\r\n";
}

std::string Attribute(const TStoreLoad& load, std::string_view name)
{
    // A load without a root gives a text that no test expects, so the comparison fails with a
    // readable message instead of following a null pointer. A missing attribute gives "".
    return load.root ? load.root->GetAttribute(name, TVariant("")).ToText() : "<no root>";
}

std::size_t Entries(const fs::path& folder)
{
    // Counts direct entries, names with a leading dot included, so a forgotten temporary file
    // changes the number. Contents of sub-folders do not count, and a missing folder throws.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// A process number that is certainly not running: a child that has already been reaped.
pid_t DeadProcess()
{
    const pid_t child = ::fork();
    // _exit skips the exit handlers and does not flush the stdio buffers copied from the parent,
    // which would otherwise print pending test output twice.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // The number is free once waitpid has collected the child; before that the child would still
    // exist as a zombie and its number would count as taken.
    return child;
}

// Sets the process's umask for the scope.
class ScopedUmask {
public:
    // umask returns the mask it replaces, so one call both sets the new mask and saves the old
    // one.
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

// Adds to the services fixture a user data folder that already exists and shortcuts for saving and
// for starting a new run.
class UserStoreTest : public test::ServicesTest {
protected:
    // The base constructor has already pointed XDG_DATA_HOME at the temporary folder. Making the
    // game's folder here lets a test place files in it before the first store call.
    UserStoreTest() { fs::create_directories(UserFolder()); }
    // Runs before the base destructor ends the services, and also after a test left early through
    // a failed ASSERT, so a hook that refers to dead locals is not called during shutdown.
    ~UserStoreTest() override { SetFileFaultHook({}); }
    // Stands for quitting and starting the game again: files stay on disk, while what the store
    // noted about them, such as a file it must not save over, is dropped.
    void NewRun()
    {
        EndUserStore();
        StartUserStore();
    }
    fs::path File(const std::string& name) const { return fs::path(UserFolder()) / name; }
    void Save(std::string_view xml)
    {
        // A failed ASSERT leaves just this helper; the calling test goes on and is still reported
        // as failed.
        ASSERT_TRUE(SaveUserStore("store.dat", kKey, xml));
    }
};

TEST_F(UserStoreTest, LoadTellsMissingEmptyLoadedAndBroken)
{
    EXPECT_EQ(LoadUserStore("store.dat", kKey).status, TStoreStatus::Missing);
    m_temp.Write("TolvaGames/glintmarsh/store.dat", "");
    // A file of no bytes counts as missing, not as broken, so nothing is set aside for it. A file
    // holding just a line end is broken, as the last case below shows.
    EXPECT_EQ(LoadUserStore("store.dat", kKey).status, TStoreStatus::Missing);

    Save("<scores n=\"1\"/>");
    const TStoreLoad loaded = LoadUserStore("store.dat", kKey);
    ASSERT_EQ(loaded.status, TStoreStatus::Loaded);
    EXPECT_EQ(loaded.root->GetName(), "scores");
    EXPECT_EQ(Attribute(loaded, "n"), "1");
    EXPECT_EQ(m_temp.Read("TolvaGames/glintmarsh/store.dat"), Enciphered("<scores n=\"1\"/>"));

    // Plain XML files (the level records) take no key.
    ASSERT_TRUE(SaveUserStore("plain.dat", "", "<highscores>\n<a/>\n</highscores>"));
    // Without a key the text is stored as it is, except that each LF becomes CR LF and a final CR
    // LF is added.
    EXPECT_EQ(m_temp.Read("TolvaGames/glintmarsh/plain.dat"), "<highscores>\r\n<a/>\r\n</highscores>\r\n");
    EXPECT_EQ(LoadUserStore("plain.dat", "").root->GetChildCount("a"), 1);

    struct Case {
        const char* name;
        const char* bytes;
    } broken[] = {
        {"not hex", "this is not cipher text\r\n"},
        {"hex of no XML", "0123456789ABCDEF\r\n"},
        {"no element", "\r\n"},
    };
    for (const Case& c : broken) {
        m_temp.Write("TolvaGames/glintmarsh/broken.dat", c.bytes);
        test::TLogCapture log;
        EXPECT_EQ(LoadUserStore("broken.dat", kKey).status, TStoreStatus::Broken) << c.name;
        EXPECT_TRUE(log.Contains("broken.dat.bad")) << c.name;
        // The broken file is moved, not copied: its bytes turn up unchanged under the .bad name
        // and the old name is free again.
        EXPECT_EQ(m_temp.Read("TolvaGames/glintmarsh/broken.dat.bad"), c.bytes) << c.name;
        EXPECT_FALSE(fs::exists(File("broken.dat"))) << c.name;
        // Clears the name for the next case, whose copy would otherwise go to broken.dat.bad.1 and
        // fail the checks above.
        fs::remove(File("broken.dat.bad"));
    }
}

TEST_F(UserStoreTest, EveryBrokenCopyIsKeptAside)
{
    const char* const copies[] = {"first broken", "second broken", "third broken"};
    for (const char* bytes : copies) {
        // Each round is a run of its own: the player starts the game, finds a broken file and then
        // saves a good one.
        NewRun();
        m_temp.Write("TolvaGames/glintmarsh/store.dat", bytes);
        test::TLogCapture log;
        EXPECT_EQ(LoadUserStore("store.dat", kKey).status, TStoreStatus::Broken);
        // Saving must work right after a broken load, since the broken file has been moved out of
        // the way. The next round overwrites this good file with broken bytes again.
        Save("<fresh/>");
    }
    // The first copy takes .bad and later ones take .bad.1 and .bad.2, so an earlier copy is not
    // overwritten.
    EXPECT_EQ(m_temp.Read("TolvaGames/glintmarsh/store.dat.bad"), "first broken");
    EXPECT_EQ(m_temp.Read("TolvaGames/glintmarsh/store.dat.bad.1"), "second broken");
    EXPECT_EQ(m_temp.Read("TolvaGames/glintmarsh/store.dat.bad.2"), "third broken");
    EXPECT_EQ(LoadUserStore("store.dat", kKey).root->GetName(), "fresh");
}

// A FIFO or a device must neither block nor be read, a huge file must not be read into memory,
// and a file that cannot be read must survive the run untouched.
TEST_F(UserStoreTest, FilesThatCannotBeReadAreLeftAloneAndNotSavedOver)
{
    const fs::path file = File("store.dat");
    struct Case {
        const char* name;
        std::function<void()> make;
        int error = 0; // through the seam, at the call below
        TFileCall failingCall = TFileCall::OpenRead;
    } cases[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); }},
        {"folder", [&] { fs::create_directory(file); }},
        {"larger than the bound",
         [&] {
             // One byte past the bound is the smallest size that must be refused.
             m_temp.Write("TolvaGames/glintmarsh/store.dat", "x");
             fs::resize_file(file, kMaxUserFileBytes + 1); // sparse: takes no disk
         }},
        {"no permission", [&] { Save("<old/>"); }, EACCES, TFileCall::OpenRead},
        {"I/O error", [&] { Save("<old/>"); }, EIO, TFileCall::Read},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewRun();
        // remove_all deletes a symbolic link itself and not its target, so the case with /dev/zero
        // leaves the device alone.
        fs::remove_all(file);
        c.make();
        // symlink_status does not follow links, so a link is recorded as a link and its
        // replacement by a regular file would be noticed below.
        const fs::file_type type = fs::symlink_status(file).type();
        // file_size fails for a folder or a FIFO, so other types get 0 and their size is not
        // compared later.
        const auto size = fs::is_regular_file(fs::symlink_status(file)) ? fs::file_size(file) : 0;
        // Set after make, because the Save in there has to succeed. The hook returns the errno
        // value to fail with, and 0 lets the call go ahead.
        if (c.error != 0) SetFileFaultHook([&c](TFileCall call) { return call == c.failingCall ? c.error : 0; });

        test::TLogCapture log;
        {
            // The inner scope joins the rescuer's thread as soon as the load returns. A load stuck
            // on the FIFO would be woken after two seconds and fail the test.
            test::FifoRescuer rescuer(file);
            EXPECT_EQ(LoadUserStore("store.dat", kKey).status, TStoreStatus::Unreadable);
        }
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("store.dat"), std::string::npos);
        // Reading the file as plain text gives "" and adds no log line: the count of two below is
        // the load's line plus one for both refused saves.
        EXPECT_EQ(ReadUserFile("store.dat"), "");
        EXPECT_FALSE(SaveUserStore("store.dat", kKey, "<new/>"));
        EXPECT_FALSE(SaveUserStore("store.dat", kKey, "<newer/>"));
        EXPECT_EQ(log.Lines().size(), 2u) << "said once that it is not saved";
        // Cleared before the loop moves on, since the hook holds a reference to this round's case.
        SetFileFaultHook({});

        EXPECT_EQ(fs::symlink_status(file).type(), type);
        if (type == fs::file_type::regular) {
            EXPECT_EQ(fs::file_size(file), size);
        }
        if (c.error != 0) {
            // Finding "old" also proves that neither <new/> nor <newer/> reached the disk.
            NewRun(); // the fault was passing: the next run has the player's file back
            EXPECT_EQ(LoadUserStore("store.dat", kKey).root->GetName(), "old");
        }
    }
}

TEST_F(UserStoreTest, EachWriterFailureKeepsTheOldFileAndReportsItself)
{
    struct Case {
        TFileCall call;
        int failingCall; // the how-many-th call of that kind fails
        int error;
    } cases[] = {
        {TFileCall::OpenWrite, 1, ENOSPC}, {TFileCall::OpenWrite, 1, EDQUOT}, {TFileCall::Write, 1, ENOSPC},
        {TFileCall::Write, 3, ENOSPC},     {TFileCall::Sync, 1, EIO},         {TFileCall::Sync, 2, ENOSPC},
        {TFileCall::Close, 1, EIO},        {TFileCall::Rename, 1, EIO},       {TFileCall::Rename, 2, EXDEV},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.call)) + " #" + std::to_string(c.failingCall) + " " +
                     std::strerror(c.error));
        // Written before the hook is set, so its file calls are not counted.
        Save("<store gen=\"0\"/>");
        int calls = 0;
        // The counter goes up just for calls of the chosen kind, and one call alone fails. With
        // Write and 3, the first two writes get 0, the third gets ENOSPC and later ones pass
        // again.
        SetFileFaultHook([&](TFileCall call) { return call == c.call && ++calls == c.failingCall ? c.error : 0; });
        test::TLogCapture log;
        // A save makes one call of the chosen kind, so the failing call's number is also the
        // number of the failing save. For Write and 3, saves 1 and 2 succeed, save 3 fails and the
        // file still holds gen 2.
        for (int gen = 1; gen <= c.failingCall; ++gen) {
            const bool saved = SaveUserStore("store.dat", kKey, "<store gen=\"" + std::to_string(gen) + "\"/>");
            EXPECT_EQ(saved, gen < c.failingCall) << gen;
        }
        SetFileFaultHook({});
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find(std::strerror(c.error)), std::string::npos) << log.Lines()[0];
        EXPECT_EQ(Attribute(LoadUserStore("store.dat", kKey), "gen"), std::to_string(c.failingCall - 1));
        // The one entry is store.dat itself.
        EXPECT_EQ(Entries(UserFolder()), 1u) << "no temporary file is left behind";
        Save("<store gen=\"after\"/>"); // the failure leaves nothing in the way
    }
}

TEST_F(UserStoreTest, ProgramFolderFileIsNeverSetAsideNorHoldsBackThePlayersFile)
{
    m_temp.Write("app/highscores.dat", "not cipher text");
    SetAppPath((m_temp.Path() / "app").string());
    test::TLogCapture log;
    // A broken file shipped with the program is reported like a broken user file, but it stays
    // where it is under its own name.
    EXPECT_EQ(LoadProgramStore("highscores.dat", kKey).status, TStoreStatus::Broken);
    EXPECT_EQ(m_temp.Read("app/highscores.dat"), "not cipher text");
    EXPECT_FALSE(fs::exists(m_temp.Path() / "app/highscores.dat.bad"));
    // The same name in the user folder is a different file, so the broken shipped one must not
    // block this save.
    EXPECT_TRUE(SaveUserStore("highscores.dat", kKey, "<highscores/>"));

    m_temp.Write("app/highscores.dat", Enciphered("<highscores shipped=\"yes\"/>"));
    EXPECT_EQ(Attribute(LoadProgramStore("highscores.dat", kKey), "shipped"), "yes");
    EXPECT_EQ(LoadProgramStore("absent.dat", kKey).status, TStoreStatus::Missing);
    SetAppPath("");
}

TEST_F(UserStoreTest, NamesThatLeaveTheFolderAreRefused)
{
    // Backslash and slash both count as separators, and a ".." part is refused wherever it stands,
    // even in a\.. which would end in the folder itself.
    const char* const refused[] = {
        "{\\..\\..\\}x", "..\\x", "a/../../x", "a\\..", "/tmp/x", "\\x", "",
    };
    test::TLogCapture log;
    for (const char* name : refused) {
        EXPECT_FALSE(SaveUserStore(name, kKey, "<a/>")) << name;
        EXPECT_EQ(LoadUserStore(name, kKey).status, TStoreStatus::Unreadable) << name;
        EXPECT_FALSE(WriteAppFile("x", name)) << name;
    }
    // The explicit length keeps the zero byte inside the name. As a C string it would end there
    // and name the file "a".
    EXPECT_FALSE(SaveUserStore(std::string_view("a\0b", 3), kKey, "<a/>"));
    EXPECT_FALSE(fs::exists(m_temp.Path() / "x"));
    // This is where ..\x and a/../../x would land, one level above the user folder.
    EXPECT_FALSE(fs::exists(m_temp.Path() / "TolvaGames/x"));
    EXPECT_FALSE(fs::exists(m_temp.Path() / "TolvaGames/glintmarsh/}x"));

    ASSERT_TRUE(SaveUserStore("preview\\level 1.dat", kKey, "<a/>")); // sub-folders are made
    // The mask drops the set-id and sticky bits, which a new folder may inherit from its parent.
    EXPECT_EQ(fs::status(File("preview")).permissions() & fs::perms::all, fs::perms::owner_all);
    // Saved with a backslash and loaded with a slash: both spellings reach the same file.
    EXPECT_EQ(LoadUserStore("preview/level 1.dat", kKey).status, TStoreStatus::Loaded);
}

TEST_F(UserStoreTest, PlayersFilesAndFoldersAreOwnerOnly)
{
    // With a umask of 0 nothing is taken away from the modes the code asks for, so the owner-only
    // result must come from the code itself.
    const ScopedUmask anyoneMayRead(0);
    // The folders exist already with wide modes, 0777 here and 0741 below, so opening them must
    // also tighten what it did not make.
    fs::permissions(m_temp.Path() / "TolvaGames", fs::perms::all);
    fs::permissions(UserFolder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::others_exec);
    Save("<new/>");
    m_temp.Write("TolvaGames/glintmarsh/old.dat", "");
    // Mode 0604 lets others read the old file; saving over it must not carry that mode over to the
    // new one.
    fs::permissions(File("old.dat"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    ASSERT_TRUE(SaveUserStore("old.dat", kKey, "<old/>"));
    ASSERT_TRUE(WriteUserFile("text", "notes.txt"));
    ASSERT_TRUE(AppendUserLine("log.txt", "line"));

    for (const char* name : {"store.dat", "old.dat", "notes.txt", "log.txt"})
        EXPECT_EQ(fs::status(File(name)).permissions(), fs::perms::owner_read | fs::perms::owner_write) << name;
    // Both folders must end as 0700, the maker's folder as well as the game's own.
    for (const fs::path& folder : {m_temp.Path() / "TolvaGames", fs::path(UserFolder())})
        EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
}

TEST_F(UserStoreTest, StaleTemporaryFilesAreRemovedWhenTheFolderOpens)
{
    const std::string dead = std::to_string(DeadProcess());
    // The parent, which started this test, serves as a process that is surely running and is not
    // this one.
    const std::string alive = std::to_string(::getppid());
    const std::string own = std::to_string(::getpid());
    // A name is removed when it has a leading dot, a file name, a process number that is not in
    // use by another process, a further number and .tmp. The kept names each break one part of
    // this: the process is alive, the numbers or the dot are missing, an x stands before the
    // number, or there is no file name.
    struct Case {
        std::string name;
        bool removed;
    } cases[] = {
        {".options.dat." + dead + ".3.tmp", true},
        {".users.dat." + own + ".1.tmp", true}, // an earlier process of this number
        {".options.dat." + alive + ".7.tmp", false}, // perhaps saving right now
        {".notes.tmp", false},
        {"options.dat." + dead + ".3.tmp", false},
        {".options.dat.x" + dead + ".3.tmp", false},
        {"." + dead + ".3.tmp", false},
        {"preview/.p1.png." + dead + ".2.tmp", true},
    };
    for (const Case& c : cases) m_temp.Write("TolvaGames/glintmarsh/" + c.name, "partial");
    // The files are written first, because the cleaning belongs to the opening of the folder in a
    // new run. Asking for the path below makes sure that it has been opened.
    NewRun();
    ASSERT_FALSE(GetUserDataPath().empty());
    for (const Case& c : cases) EXPECT_EQ(fs::exists(File(c.name)), !c.removed) << c.name;
}

// Sets an environment variable for the scope; nullptr unsets it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        // The old value is copied before setenv runs, as the pointer from getenv may no longer be
        // valid after the environment changes.
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old) ::setenv(m_name, m_old->c_str(), 1);
        else ::unsetenv(m_name);
    }

private:
    // Just the pointer is kept, so the name must outlive this object; the callers pass literals.
    const char* m_name;
    // No value means that the variable was unset, which is restored differently from one that was
    // set to "".
    std::optional<std::string> m_old;
};

TEST_F(UserStoreTest, TheMissingFolderChainIsMadeOwnerOnly)
{
    const fs::path home = m_temp.Path() / "home";
    fs::create_directory(home);
    const fs::path cwd = fs::current_path();
    // A relative XDG_DATA_HOME would resolve against the working directory, so a folder wrongly
    // made from it would appear in the temporary folder, where the check at the end of the loop
    // looks.
    fs::current_path(m_temp.Path());
    struct Case {
        const char* name;
        const char* xdg;
    } cases[] = {{"XDG_DATA_HOME unset", nullptr}, {"XDG_DATA_HOME relative", "relative/data"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home / ".local");
        // The variables are read when the path is first asked for after a restart, so it is in
        // time to set them after this call.
        NewRun();
        ScopedEnv homeVar("HOME", home.c_str());
        ScopedEnv xdgVar("XDG_DATA_HOME", c.xdg);
        test::TLogCapture log;
        EXPECT_EQ(GetUserDataPath(), ToDataPath((home / ".local/share/TolvaGames/glintmarsh").string()) + "\\");
        // Falling back from a relative value is logged once, while an unset variable is normal and
        // logs nothing.
        EXPECT_EQ(log.Lines().size(), c.xdg ? 1u : 0u);
        for (const char* folder : {".local", ".local/share", ".local/share/TolvaGames", ".local/share/TolvaGames/glintmarsh"})
            EXPECT_EQ(fs::status(home / folder).permissions(), fs::perms::owner_all) << folder;
        EXPECT_FALSE(fs::exists(m_temp.Path() / "relative"));
    }
    fs::current_path(cwd);
}

// A folder named for the game's own (the play tool's --user) takes the files straight in, is
// made owner-only with its missing parents, and a relative one is no folder at all.
TEST_F(UserStoreTest, ANamedFolderIsTheGamesOwnFolder)
{
    const fs::path own = m_temp.Path() / "player" / "files";
    SetUserDataFolder(own.string() + "/");
    // The trailing slash in the given name does not double: the path ends in one separator, in the
    // data path form with backslashes.
    EXPECT_EQ(GetUserDataPath(), ToDataPath(own.string()) + "\\");
    EXPECT_EQ(fs::status(own).permissions(), fs::perms::owner_all);
    ASSERT_TRUE(SaveUserStore("options.dat", "", "<options/>"));
    EXPECT_TRUE(fs::exists(own / "options.dat"));
    EXPECT_FALSE(fs::exists(m_temp.Path() / "TolvaGames" / "glintmarsh" / "options.dat"));

    test::TLogCapture log;
    SetUserDataFolder("relative/files");
    // A relative folder gives no path at all, rather than a silent return to the folder below
    // XDG_DATA_HOME.
    EXPECT_EQ(GetUserDataPath(), "");
    EXPECT_TRUE(log.Contains("not an absolute path"));
    SetUserDataFolder("");
    // After an empty name the path follows XDG_DATA_HOME again, without a restart of the store.
    EXPECT_EQ(GetUserDataPath(), ToDataPath((m_temp.Path() / "TolvaGames" / "glintmarsh").string()) + "\\");
}

// Where the game's folder cannot be had, the player's files go nowhere: never into
// $XDG_DATA_HOME itself or the program folder.
TEST_F(UserStoreTest, WithoutItsOwnFolderTheGameWritesNothing)
{
    SetAppPath((m_temp.Path() / "app").string());
    fs::create_directory(m_temp.Path() / "app");
    struct Case {
        const char* name;
        std::function<std::string()> prepare; // gives the XDG_DATA_HOME to use
    } cases[] = {
        {"a file for the maker folder",
         [&] {
             // The fixture has made TolvaGames as a folder, which must go before a file can take
             // its name.
             fs::remove_all(m_temp.Path() / "TolvaGames");
             m_temp.Write("TolvaGames", "not a folder");
             return m_temp.Path().string();
         }},
        {"a file for the game folder",
         [&] {
             fs::remove_all(m_temp.Path() / "TolvaGames");
             m_temp.Write("TolvaGames/glintmarsh", "not a folder");
             return m_temp.Path().string();
         }},
        {"a file for the data folder", [&] { return m_temp.Write("data-file", "x").string(); }},
        {"a path too long", [&] { return m_temp.Path().string() + "/" + std::string(5000, 'd'); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewRun();
        // prepare runs here, before the entries are counted, so what it writes is part of the
        // count. setenv copies the value, so the temporary string may go at the end of the
        // statement.
        ScopedEnv xdg("XDG_DATA_HOME", c.prepare().c_str());
        const std::size_t before = Entries(m_temp.Path());
        test::TLogCapture log;
        EXPECT_EQ(GetUserDataPath(), "");
        // Unreadable and not Missing: without a folder the store cannot tell whether the player
        // has a file.
        EXPECT_EQ(LoadUserStore("options.dat", kKey).status, TStoreStatus::Unreadable);
        EXPECT_FALSE(SaveUserStore("options.dat", kKey, "<options/>"));
        EXPECT_FALSE(WriteUserFile("x", "notes.txt"));
        EXPECT_FALSE(AppendUserLine("statdata.txt", "line"));
        // Five calls fail above, yet the cause is logged a single time for the run.
        EXPECT_EQ(log.Lines().size(), 1u) << "said once";
        EXPECT_EQ(Entries(m_temp.Path()), before);
        EXPECT_EQ(Entries(m_temp.Path() / "app"), 0u);
    }
    SetAppPath("");
}

TEST_F(UserStoreTest, AppendedLinesStartOnALineOfTheirOwn)
{
    // A last line without an end gets one first, so the new line does not run into it. After
    // "old\r" just the missing LF is added, and a lone LF already counts as an end.
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {
        {nullptr, "new\r\n"},
        {"", "new\r\n"},
        {"old\r\n", "old\r\nnew\r\n"},
        {"old line torn by a full di", "old line torn by a full di\r\nnew\r\n"},
        {"old\r", "old\r\nnew\r\n"},
        {"old\n", "old\nnew\r\n"},
    };
    for (const Case& c : cases) {
        fs::remove(File("log.txt"));
        // A null before means that there is no file, so appending has to create it.
        if (c.before) m_temp.Write("TolvaGames/glintmarsh/log.txt", c.before);
        ASSERT_TRUE(AppendUserLine("log.txt", "new"));
        EXPECT_EQ(m_temp.Read("TolvaGames/glintmarsh/log.txt"), c.after) << (c.before ? c.before : "(none)");
    }
}

TEST_F(UserStoreTest, AppendingNeverFollowsALinkNorWaitsOnAFifo)
{
    const fs::path target = m_temp.Write("elsewhere/victim.txt", "untouched\n");
    fs::create_symlink(target, File("linked.txt"));
    ASSERT_EQ(::mkfifo(File("fifo.txt").c_str(), 0600), 0);
    m_temp.Write("TolvaGames/glintmarsh/outside.txt", "");
    test::TLogCapture log;
    EXPECT_FALSE(AppendUserLine("linked.txt", "line"));
    {
        test::FifoRescuer rescuer(File("fifo.txt"));
        EXPECT_FALSE(AppendUserLine("fifo.txt", "line"));
    }
    // Writing is now allowed just in another folder, so even an ordinary file in the user folder
    // is refused.
    SetWritableFolders({(m_temp.Path() / "elsewhere").string()});
    EXPECT_FALSE(AppendUserLine("outside.txt", "line"));
    EXPECT_FALSE(AppendUserLine("outside.txt", "line"));
    SetWritableFolders({});
    // Four appends are refused but three lines are logged, because the second try on outside.txt
    // adds none.
    EXPECT_EQ(log.Lines().size(), 3u) << "each said once";
    EXPECT_EQ(m_temp.Read("elsewhere/victim.txt"), "untouched\n");
    EXPECT_TRUE(fs::is_symlink(File("linked.txt")));
    EXPECT_TRUE(fs::is_fifo(File("fifo.txt")));
    EXPECT_EQ(fs::file_size(File("outside.txt")), 0u);
}

TEST_F(UserStoreTest, TheLockKeepsOutOthersUntilReleased)
{
    auto tryLock = [this] {
        // flock belongs to the open file description, so a second open within this process
        // competes for the lock as another process would. Without O_CREAT the open succeeds just
        // if the lock file is there.
        const int fd = ::open(File("test.lock").c_str(), O_RDWR);
        const bool got = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        // Closing also gives back the lock if this try got it.
        if (fd >= 0) ::close(fd);
        return got;
    };
    {
        TUserFileLock lock("test.lock");
        ASSERT_TRUE(lock.Held());
        EXPECT_FALSE(tryLock());
    }
    // Success needs the file to open, so this also shows that releasing the lock leaves the lock
    // file in place.
    EXPECT_TRUE(tryLock());
    EXPECT_EQ(fs::status(File("test.lock")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

} // namespace
} // namespace glint
