/*
 * Tests which web addresses and which files may be handed on for opening, and that a button with
 * the run_file action keeps to the same file rules. The address test needs no files. The document
 * tests build a program folder inside a temporary one, make it the current folder and the app
 * path, and compare the returned path with the expected target. A refusal gives no path and writes
 * one log line, while an accepted target writes none. The button test reads the documents that the
 * fixture's engine recorded.
 */
#include "game/controls/shell_targets.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "engine/storage/app_path.h"
#include "game/controls/button_control.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace glint::test {
namespace {

namespace fs = std::filesystem;

TEST(ShellTargetsTest, OnlyWebAddressesOpen)
{
    TLogCapture log;
    struct Case {
        const char* address;
        bool opens;
    };
    // The scheme has to be http or https, in upper or lower case, at the very start, so a leading
    // space or dash is refused. Something must follow the slashes, and a space, a line break or
    // the delete character in the address refuses it.
    const Case cases[] = {
        {"http://example.org", true},
        {"https://example.org/a?b=c#d", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"https://", false},
        {"ftp://example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:a@example.org", false},
        {"example.org", false},
        {"-https://example.org", false},
        {" https://example.org", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n", false},
        {"https://example.org/\x7f", false},
        {"", false},
    };
    for (const Case& c : cases) {
        log.ClearLines();
        EXPECT_EQ(IsOpenableAddress(c.address), c.opens) << c.address;
        EXPECT_EQ(log.Lines().size(), c.opens ? 0u : 1u) << c.address;
    }
}

// A program folder of its own, made the current folder as the program's is.
class DocumentTest : public ::testing::Test {
protected:
    // The old folder is stored in the initializer list, before the body changes the current
    // folder.
    DocumentTest() : m_oldFolder(fs::current_path())
    {
        m_app = m_temp.Path() / "app";
        fs::create_directories(m_app);
        // Links in the temporary path are resolved here, because the expected paths are built from
        // m_app and compared as text with paths whose links are already resolved.
        m_app = fs::canonical(m_app);
        fs::current_path(m_app);
        SetAppPath(m_app.string());
    }
    ~DocumentTest() override
    {
        // Both settings hold for the whole process. They are put back in the destructor body,
        // which runs before the members, the temporary folder among them, are destroyed.
        SetAppPath("");
        fs::current_path(m_oldFolder);
    }
    // The permissions replace those the file was created with, so it has exactly the given bits.
    // The default has no execute bit, which a document must not have.
    fs::path Write(const std::string& relative, fs::perms perms = fs::perms::owner_read | fs::perms::owner_write)
    {
        const fs::path path = m_temp.Write("app/" + relative, "text");
        fs::permissions(path, perms);
        return path;
    }

    TLogCapture log;
    TTempDir m_temp;
    fs::path m_app;

private:
    fs::path m_oldFolder;
};

TEST_F(DocumentTest, OnlyPlainDocumentsInsideTheProgramFolderOpen)
{
    Write("readme.txt");
    Write("docs/Guide.HTML");
    Write("manual.pdf");
    Write("shot.PNG");
    Write("photo.jpg");
    Write("script.sh");
    Write("launcher.desktop");
    Write("noextension");
    // These two have an accepted extension, so the execute bits alone get them refused. For
    // group.txt the group's bit is enough.
    Write("run.txt", fs::perms::owner_all);
    Write("group.txt", fs::perms::owner_read | fs::perms::group_exec);
    m_temp.Write("outside.txt", "text");
    fs::create_symlink(m_temp.Path() / "outside.txt", m_app / "link.txt");
    fs::create_symlink(m_app / "readme.txt", m_app / "inner.txt");
    fs::create_directories(m_app / "folder.txt");
    // The pipe has an accepted extension and no execute bit; it is refused because it is not a
    // regular file, like folder.txt.
    ASSERT_EQ(::mkfifo((m_app / "pipe.txt").c_str(), 0600), 0);

    struct Case {
        std::string path;
        std::string opened; // empty: refused
    };
    const Case cases[] = {
        {"readme.txt", "readme.txt"},
        {"docs\\guide.html", "docs/Guide.HTML"}, // found without regard to case
        {"docs/Guide.HTML", "docs/Guide.HTML"},
        {"%apppath%manual.pdf", "manual.pdf"},
        {"shot.PNG", "shot.PNG"},
        {"photo.jpg", "photo.jpg"},
        {"inner.txt", "readme.txt"}, // a link that stays inside opens its target
        {(m_app / "readme.txt").string(), "readme.txt"},
        {"docs\\..\\readme.txt", "readme.txt"},
        {"script.sh", ""},
        {"launcher.desktop", ""},
        {"noextension", ""},
        {"run.txt", ""},
        {"group.txt", ""},
        {"..\\outside.txt", ""},
        {(m_temp.Path() / "outside.txt").string(), ""},
        {"link.txt", ""},
        {"folder.txt", ""},
        {"pipe.txt", ""},
        {"missing.txt", ""},
        {"", ""},
        {".", ""},
    };
    for (const Case& c : cases) {
        log.ClearLines();
        const std::optional<std::string> opened = OpenableDocument(c.path);
        if (c.opened.empty()) {
            EXPECT_FALSE(opened) << c.path;
            EXPECT_EQ(log.Lines().size(), 1u) << c.path;
        } else {
            EXPECT_EQ(opened.value_or("(refused)"), (m_app / c.opened).string()) << c.path;
            EXPECT_TRUE(log.Lines().empty()) << c.path;
        }
    }
}

class RunFileButtonTest : public DocumentTest {
protected:
    RunFileButtonTest() { EnsureControlClasses(); }
};

TEST_F(RunFileButtonTest, TheButtonOpensTheDocumentItNamesAndNothingElse)
{
    Write("readme.txt");
    Write("tool.sh", fs::perms::owner_all);
    struct Case {
        const char* file;
        Names documents;
    };
    const Case cases[] = {
        {"readme.txt", {(m_app / "readme.txt").string()}},
        {"tool.sh", {}},
        {"..\\..\\etc\\passwd", {}},
    };
    for (const Case& c : cases) {
        // Each row gets its own fixture, so the recorded documents and events start out empty.
        TControlFixture fixture;
        (void)fixture.Place<TButtonControl>(
            std::string(R"(<widget type="ButtonControl" name="b" visible="yes" mousestop="yes" enabled="yes" width="50"
                               height="20" actiontype="run_file" file_to_run=")") +
            c.file + "\"/>");
        (void)fixture.Click(10, 10);
        EXPECT_EQ(fixture.engine->documents, c.documents) << c.file;
        // The button sends the screen no event, whether its file was opened or refused.
        EXPECT_TRUE(fixture.screen->events.empty()) << c.file;
    }
}

} // namespace
} // namespace glint::test
