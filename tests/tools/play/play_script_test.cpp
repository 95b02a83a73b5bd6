// The play tool's script format: every action, comments and blanks, and the lines it refuses
// with the line's number.
#include <gtest/gtest.h>

#include "engine/core/messages.h"
#include "tools/play/play_script.h"

namespace glint::play {
namespace {

TEST(PlayScriptTest, EveryActionWithItsArguments)
{
    const TParsedScript parsed = ParsePlayScript("# a comment\n"
                                                 "\n"
                                                 "  wait 250  \r\n"
                                                 "move 10 20\n"
                                                 "down 1 2\n"
                                                 "up 3 4\n"
                                                 "click 400 300\n"
                                                 "key Escape\n"
                                                 "key tab\n"
                                                 "key a\n"
                                                 "key F12\n"
                                                 "key Left\n"
                                                 "text Ann Müller  \n"
                                                 "shot out/menu one.png\n"
                                                 "stop");
    ASSERT_EQ(parsed.error, "");
    // Fatal, so that the indexing below stays within the list.
    ASSERT_EQ(parsed.actions.size(), 13u);
    const std::vector<TAction>& a = parsed.actions;
    EXPECT_EQ(a[0].kind, TActionKind::Wait);
    EXPECT_EQ(a[0].a, 250);
    EXPECT_EQ(a[0].line, 3);
    EXPECT_EQ(a[1].kind, TActionKind::Move);
    EXPECT_EQ(a[1].a, 10);
    EXPECT_EQ(a[1].b, 20);
    EXPECT_EQ(a[2].kind, TActionKind::Down);
    EXPECT_EQ(a[3].kind, TActionKind::Up);
    EXPECT_EQ(a[4].kind, TActionKind::Click);
    EXPECT_EQ(a[5].virtualKey, VK_ESCAPE);
    // Escape and Tab carry their control characters, while keys that type nothing, such as F12 and
    // Left, have the character 0.
    EXPECT_EQ(a[5].character, u'\x1b');
    EXPECT_EQ(a[6].virtualKey, VK_TAB);
    EXPECT_EQ(a[6].character, u'\t');
    EXPECT_EQ(a[7].virtualKey, VK_A);
    EXPECT_EQ(a[7].character, u'a');
    EXPECT_EQ(a[8].virtualKey, VK_F12);
    EXPECT_EQ(a[8].character, 0);
    EXPECT_EQ(a[9].virtualKey, VK_LEFT);
    EXPECT_EQ(a[9].character, 0);
    // The spaces at the end of the line are dropped but those inside the text stay; in the same
    // way a file name may hold a space without quotes.
    EXPECT_EQ(a[10].text, "Ann Müller");
    EXPECT_EQ(a[11].text, "out/menu one.png");
    EXPECT_EQ(a[12].kind, TActionKind::Stop);
    EXPECT_EQ(a[12].line, 15);
}

TEST(PlayScriptTest, AWrongLineIsReportedByItsNumberAndNothingRuns)
{
    struct Case {
        const char* script;
        const char* error;
    };
    // A number must be whole and not negative, and a coordinate also has an upper bound, which
    // 70000 exceeds. The byte \xC3 opens a two-byte UTF-8 sequence that is not completed. Action
    // names are matched with their case, so "Wait" is unknown.
    for (const Case& c : {
             Case{"wait", "line 1: \"wait\" takes a number"},
             Case{"wait -5", "line 1: \"wait\" takes a number"},
             Case{"wait 1.5", "line 1: \"wait\" takes a number"},
             Case{"wait 10\nclick 5", "line 2: \"click\" takes a point"},
             Case{"move 1 2 3", "line 1: \"move\" takes a point"},
             Case{"down -1 0", "line 1: \"down\" takes a point"},
             Case{"up 70000 1", "line 1: \"up\" takes a point"},
             Case{"key", "line 1: \"key\" takes one key name"},
             Case{"key Hyper", "line 1: \"key\" takes one key name"},
             Case{"key F13", "line 1: \"key\" takes one key name"},
             Case{"text", "line 1: \"text\" takes the text"},
             Case{"text \xC3", "line 1: \"text\" is not UTF-8"},
             Case{"shot", "line 1: \"shot\" takes a file name"},
             Case{"stop now", "line 1: \"stop\" takes nothing"},
             Case{"# fine\njump 1 2", "line 2: unknown action \"jump\""},
             Case{"Wait 10", "line 1: unknown action \"Wait\""},
         }) {
        const TParsedScript parsed = ParsePlayScript(c.script);
        // rfind from position 0 can match only at the start, so this is a prefix test and the
        // parser may add further explanation after the expected words.
        EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << c.script << " gave " << parsed.error;
        // One bad line discards the whole script: in "wait 10" followed by "click 5" the valid
        // first action is dropped too.
        EXPECT_TRUE(parsed.actions.empty()) << c.script;
    }
}

TEST(PlayScriptTest, AnEmptyScriptHasNoActions)
{
    for (const char* script : {"", "\n\n", "# only\n   # comments\n"}) {
        const TParsedScript parsed = ParsePlayScript(script);
        EXPECT_EQ(parsed.error, "");
        EXPECT_TRUE(parsed.actions.empty());
    }
}

} // namespace
} // namespace glint::play
