/*
 * Tests text translation, loading of language files and number formatting through the running
 * services, with files written to a temporary folder. A test names a default file, loads it, may
 * set variables, and then passes text with %name% macros to Translate. Variables and loaded
 * entries are both sources for macros, and the thousand separator is itself such an entry. The
 * last test needs no services and covers product keys and text conversion.
 */
#include "engine/services/language.h"

#include <gtest/gtest.h>

#include "engine/foundation/error.h"
#include "engine/services/product.h"
#include "engine/storage/app_path.h"
#include "engine/storage/file_system.h"
#include "support/log_capture.h"
#include "services_fixture.h"

namespace glint {
namespace {

class LanguageTest : public test::ServicesTest {
protected:
    // Makes a default language file from the given string elements and loads it. A later call
    // replaces the earlier entries, which FormatThousands relies on to change the separator. The
    // assertion ends only this helper, so the calling test still goes on after a failed load.
    void LoadEntries(const std::string& strings)
    {
        const auto path = m_temp.Write("lang/default.lng",
                                       "<language id=\"en\" name=\"English\"><strings>" + strings +
                                           "</strings></language>");
        SetDefaultLanguageFile(ToDataPath(path.string()));
        ASSERT_TRUE(LoadLanguage(""));
    }
};

TEST_F(LanguageTest, TranslationTable)
{
    LoadEntries("<string name=\"Hello\">Hi %Name%</string>"
                "<string name=\"Padded\">  OK  </string>"
                "<string name=\"thousand_separator\">,</string>"
                "<string>no name: skipped</string>");
    SetVariable("Name", "Ann");
    // A % without a partner stays as it is, and %% gives a single %, so four give two. An unknown
    // macro vanishes: a%missing%b becomes ab. Entry names match in any case, and macros inside an
    // entry are expanded too: %hello% gives Hi %Name%, then Hi Ann. The trim flag takes the blanks
    // off an entry's text.
    struct Case {
        const char* text;
        bool trim;
        const char* translated;
    } cases[] = {
        {"100%", false, "100%"},
        {"50%% off", false, "50% off"},
        {"%hello%", false, "Hi Ann"},
        {"%HELLO%!", false, "Hi Ann!"},
        {"a%missing%b", false, "ab"},
        {"%Padded%", true, "OK"},
        {"%Padded%", false, "  OK  "},
        {"%unclosed", false, "%unclosed"},
        {"", false, ""},
        {"%%%%", false, "%%"},
    };
    for (const Case& c : cases) EXPECT_EQ(Translate(c.text, c.trim), c.translated) << c.text;
}

TEST_F(LanguageTest, VariablesComeFirstAndMatchExactly)
{
    LoadEntries("<string name=\"Name\">entry</string><string name=\"Spaced\">x</string>");
    SetVariable("name", "variable"); // small n: not the macro %Name%
    // The variable is spelled name, so the exact match fails and the lookup falls through to the
    // entry.
    EXPECT_EQ(Translate("%Name%", false), "entry");
    EXPECT_EQ(Translate("%name%", false), "variable");
    SetVariable("Spaced", " kept ");
    EXPECT_EQ(Translate("%Spaced%", true), " kept "); // variables are never trimmed
}

TEST_F(LanguageTest, SettingAVariableAgainReplacesItWhateverTheCase)
{
    // Setting compares names without regard to case while lookup is exact, so the second call
    // renames the variable as well as changing its value.
    SetVariable("Score", "1");
    SetVariable("SCORE", "2");
    EXPECT_EQ(Translate("%SCORE%", false), "2");
    EXPECT_EQ(Translate("%Score%", false), ""); // the old spelling is gone
}

TEST_F(LanguageTest, SelfReferringEntriesNeitherHangNorGrowWithoutBound)
{
    LoadEntries("<string name=\"loop\">a%loop%</string>"
                "<string name=\"x\">%y%%y%%y%%y%</string><string name=\"y\">%x%%x%%x%%x%</string>");
    const std::string loop = Translate("%loop%", false);
    // Each level adds one letter before it expands the macro again, so 32 letters mean 32 levels,
    // and the macro at the limit gives nothing.
    EXPECT_EQ(loop, std::string(32, 'a'));
    const std::string bomb = Translate("%x%", false);
    // Each entry calls the other four times, so n levels make 4^n macros: 1024 at five levels,
    // 2^64 at 32. The depth limit alone would not let this end in practice; the total work needs a
    // bound too.
    EXPECT_LE(bomb.size(), 1u << 20);
}

TEST_F(LanguageTest, MissingAndBrokenFiles)
{
    test::TLogCapture log;
    const std::string none = ToDataPath((m_temp.Path() / "none.lng").string());
    SetDefaultLanguageFile(none);
    // A missing default file gives false and one log line, unlike a broken one, which raises.
    EXPECT_FALSE(LoadLanguage(""));
    // With no entries loaded, macros still expand, to nothing.
    EXPECT_EQ(Translate("[%anything%]", false), "[]");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find(none + " is missing"), std::string::npos) << log.Lines()[0];

    // A default file that is there but broken raises, and the error names the file and why.
    struct Broken {
        const char* file;
        std::string bytes;
        const char* why;
    };
    const Broken broken[] = {
        {"truncated.lng", "<language><strings>", "is not XML"},
        {"junk.lng", "\x89\xFF\x13 noise", "is not XML: not well-formed UTF-8"},
        {"nothing.lng", "", "is empty"},
    };
    for (const Broken& b : broken) {
        const std::string path = ToDataPath(m_temp.Write(b.file, b.bytes).string());
        SetDefaultLanguageFile(path);
        // Starts each case with an empty log, so the check after the catch sees only this file's
        // lines.
        log.ClearLines();
        try {
            (void)LoadLanguage("");
            ADD_FAILURE() << b.file << " did not raise";
        } catch (const TEngineError& error) {
            EXPECT_NE(std::string(error.what()).find(path + " " + b.why), std::string::npos) << error.what();
        }
        // The message is evaluated only when the check fails, so Lines()[0] is not read from an
        // empty list.
        EXPECT_TRUE(log.Lines().empty()) << "whoever catches it says so: " << log.Lines()[0];
    }

    // A broken language-specific file leaves the default texts and says so once; a missing one
    // (as at every start-up) says nothing.
    SetAppPath(m_temp.Path().string());
    // The name de leads to Languages/de.lng below the application path set just before.
    m_temp.Write("Languages/de.lng", "<language><strings>");
    const auto fine = m_temp.Write("fine.lng", "<l><strings><string name=\"a\">A</string></strings></l>");
    SetDefaultLanguageFile(ToDataPath(fine.string()));
    log.ClearLines();
    EXPECT_TRUE(LoadLanguage(""));
    EXPECT_TRUE(log.Lines().empty());
    // Still true, because the default texts were loaded even though the German file was refused.
    EXPECT_TRUE(LoadLanguage("de"));
    EXPECT_EQ(Translate("%a%", false), "A");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("de.lng is not XML"), std::string::npos) << log.Lines()[0];
    // The path is set by a free function and not held by the fixture, so the test clears it
    // itself.
    SetAppPath("");

    const auto noStrings = m_temp.Write("empty.lng", "<language id=\"de\" name=\"Deutsch\"/>");
    SetDefaultLanguageFile(ToDataPath(noStrings.string()));
    // Without a strings element the load counts as failed, yet the id is taken from the file. An
    // empty strings element, as LoadEntries("") writes, counts as loaded.
    EXPECT_FALSE(LoadLanguage(""));
    EXPECT_EQ(GetLanguageId(), "de");
}

TEST_F(LanguageTest, WithoutTheServiceTextsComeBackUnchanged)
{
    EndServices();
    EXPECT_EQ(Translate("%x% 100%", true), "%x% 100%");
    // Leaves the fixture with running services, as the test found it.
    StartServices();
}

TEST_F(LanguageTest, FormatThousands)
{
    LoadEntries("<string name=\"thousand_separator\">,</string>");
    // The smallest int32_t is written as -2147483647 - 1 because 2147483648 does not fit an int.
    // It has no positive counterpart in 32 bits, so a formatter that simply negates its argument
    // would fail on it.
    struct Case {
        int32_t n;
        const char* text;
    } cases[] = {
        {1234567, "1,234,567"}, {999, "999"}, {-1000, "-1,000"}, {0, "0"},
        {1000, "1,000"}, {-2147483647 - 1, "-2,147,483,648"}, {2147483647, "2,147,483,647"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatThousands(c.n), c.text) << c.n;
    LoadEntries("<string name=\"thousand_separator\"> </string>");
    EXPECT_EQ(FormatThousands(1234567), "1 234 567"); // a blank is a separator, not an empty text
    LoadEntries("");
    EXPECT_EQ(FormatThousands(1234567), "1234567"); // an empty separator runs the groups together
}

TEST(ProductValuesTest, KeysHaveTheirLengths)
{
    EXPECT_EQ(kOptionsKey.size(), 15u);
    EXPECT_EQ(kHighScoreKey.size(), 20u);
    EXPECT_EQ(kProfileKey.size(), 25u);
    EXPECT_EQ(kEngineDataKey.size(), 20u);
    // The colour is above the int32_t range, so the same bits come back as a negative number,
    // -16776961.
    EXPECT_EQ(TextToColor("$FF0000FF", 7), static_cast<int32_t>(0xFF0000FFu));
    EXPECT_EQ(TextToColor("", 7), 7);
    EXPECT_EQ(TextToFloat("0.5", 1.0), 0.5);
    EXPECT_EQ(TextToFloat("", 1.0), 1.0);
    EXPECT_EQ(TextToFloat("abc", 1.0), 1.0);
}

} // namespace
} // namespace glint
