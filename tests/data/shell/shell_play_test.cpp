// The real program folder played end to end by glintmarsh-play on a fresh player's folder, as a
// player would: the logos, the loading splash and the main menu in that order; a new player
// made from the menu, a second one made through the players' list and deleted again, names
// that are empty or taken refused; the volumes and full screen changed in the options; the
// quit question ending the program. Then the program again on the same folder: the options
// kept. The screens are checked by the pixels of the shots against the pictures they show,
// and the player's files by their contents.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

#include "engine/services/product.h"
#include "shell_pictures.h"
#include "support/temp_dir.h"

namespace glint::test {
namespace {

const std::filesystem::path kImages = std::filesystem::path(GLINT_GAME_DIR) / "data" / "images";

// Where a picture's rectangle lands in a shot.
struct TPart {
    const char* what;
    const char* file;
    TRect source;
    int32_t x;
    int32_t y;
};

// The rim at the left of each dialog's plate, where no text or button lies, as it is centred on
// the screen.
const TPart kSmallPanel{"small panel", "panel_small.png", {24, 22, 44, 242}, 166 + 24, 168 + 22};
const TPart kMediumPanel{"medium panel", "panel_medium.png", {24, 22, 44, 302}, 146 + 24, 138 + 22};
const TPart kLargePanel{"large panel", "panel_large.png", {24, 22, 44, 370}, 116 + 24, 68 + 22};

// The right part of a row of the players' list, where no name reaches, as the list's well.
TPart ListRow(int row)
{
    const int32_t top = 8 + 26 * row;
    return {"list row", "listbox_frame.png", {200, top, 310, top + 25}, 220 + 200, 164 + top};
}

// A track bar's slider at rest at a position of 0..100, in the options' row at y.
TPart Slider(int position, int32_t y)
{
    return {"slider", "trackbar_slider.png", {0, 0, 28, 30}, 250 + (position * 272 + 50) / 100, y};
}

class ShellPlayTest : public ::testing::Test {
protected:
    // The tool's exit status; its output is kept.
    int Play(const std::string& script)
    {
        m_temp.Write("script.txt", script);
        const std::string command = std::string(GLINT_PLAY_TOOL) + " --game " + GLINT_GAME_DIR + " --user " +
                                    Player().string() + " --seed 7 " + (m_temp.Path() / "script.txt").string() + " 2>&1";
        m_output.clear();
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return -1;
        std::array<char, 4096> buffer{};
        while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) m_output.append(buffer.data(), n);
        const int status = ::pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::filesystem::path Player() const { return m_temp.Path() / "player"; }
    std::string Shot(const std::string& name) const { return (m_temp.Path() / (name + ".png")).string(); }

    // Every part pixel for pixel where it lands in the shot.
    void ExpectParts(const std::string& shot, const std::vector<TPart>& parts)
    {
        Ref<TSurface> frame = DecodePicture(Shot(shot));
        ASSERT_TRUE(frame) << shot;
        ASSERT_EQ(frame->GetWidth(), 800);
        ASSERT_EQ(frame->GetHeight(), 600);
        for (const TPart& part : parts) {
            Ref<TSurface> picture = DecodePicture(kImages / part.file);
            ASSERT_TRUE(picture);
            const TPictureCheck check = CompareOpaque(*frame, part.x, part.y, *picture, part.source);
            EXPECT_GT(check.compared, 100) << shot << ": " << part.what;
            EXPECT_EQ(check.differing, 0) << shot << ": " << part.what << ", " << check.differing << " of "
                                          << check.compared << " differ";
        }
    }
    // How many pixels of the part differ in the shot: text drawn over a picture.
    int Differing(const std::string& shot, const TPart& part)
    {
        Ref<TSurface> frame = DecodePicture(Shot(shot));
        Ref<TSurface> picture = DecodePicture(kImages / part.file);
        if (!frame || !picture) return -1;
        return CompareOpaque(*frame, part.x, part.y, *picture, part.source).differing;
    }

    // The players' list shows the selected row's background at that row only.
    void ExpectSelectedRow(const std::string& shot, int selected)
    {
        for (int row = 0; row < 8; ++row) {
            const int differing = Differing(shot, ListRow(row));
            if (row == selected) EXPECT_GT(differing, 1000) << shot << ": row " << row;
            else EXPECT_EQ(differing, 0) << shot << ": row " << row;
        }
    }

    // The profiles' names in order, then "current=" the current one.
    std::vector<std::string> Profiles()
    {
        std::vector<std::string> names;
        Ref<IHierStorage> root = ReadPlayerFile(Player() / kProfileFile, kProfileKey);
        if (!root) return names;
        for (int i = 0; i < root->GetChildCount("userprofile"); ++i)
            names.push_back(root->GetChild("userprofile", i)->GetAttribute("name", TVariant("")).ToText());
        names.push_back("current=" + root->GetAttribute("current_user_profile_name", TVariant("")).ToText());
        return names;
    }
    std::string Option(std::string_view name)
    {
        Ref<IHierStorage> root = ReadPlayerFile(Player() / kOptionsFile, kOptionsKey);
        Ref<IHierStorage> child = root ? root->FindChild(name) : nullptr;
        return child ? child->GetText().ToText() : "<none>";
    }
    // The statistics log's lines of one event type.
    std::vector<std::string> LogLines(std::string_view eventType)
    {
        std::ifstream in(Player() / "statdata.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (line.find(";event_type=" + std::string(eventType) + ";") != std::string::npos) lines.push_back(line);
        return lines;
    }

    TTempDir m_temp;
    std::string m_output;
};

TEST_F(ShellPlayTest, APlayerWalksTheShellAndTheOptionsAreKeptForTheNextStart)
{
    // The screens' places: the menu's buttons at x 270..530, 62 px apart from y 280; the new
    // player's OK at 220..390 x 376..424; a small dialog's buttons at y 346..394 (one button
    // in the middle, or two at 220..390 and 410..580); the players' list rows 26 px from y 172,
    // its buttons at y 446..494 (OK, Delete, Cancel from x 145, 170 apart); the options' track
    // bars at y 190 and 260, the full-screen check box at y 318, Close at 315..485 x 446..494.
    const std::string walk =
        "# the studio's logo, then the game's, each fading in\n"
        "wait 1500\n"
        "shot " + Shot("logo_studio") + "\n"
        "wait 2500\n"
        "shot " + Shot("logo_game") + "\n"
        "# the logos fade out; the splash shows while the resources load behind it\n"
        "wait 1650\n"
        "shot " + Shot("splash") + "\n"
        "# the main menu fades in when the loading is done\n"
        "wait 1800\n"
        "shot " + Shot("menu") + "\n"
        "# New player: an empty name is refused\n"
        "click 400 310\n"
        "wait 400\n"
        "shot " + Shot("new_player") + "\n"
        "key Enter\n"
        "wait 400\n"
        "shot " + Shot("empty_refused") + "\n"
        "click 400 370\n"
        "wait 400\n"
        "text Mira\n"
        "click 305 400\n"
        "wait 600\n"
        "# Players: Mira is there and chosen; the first row makes a new one\n"
        "click 400 372\n"
        "wait 400\n"
        "shot " + Shot("players_mira") + "\n"
        "click 300 185\n"
        "wait 400\n"
        "text mira\n"
        "key Enter\n"
        "wait 400\n"
        "shot " + Shot("taken_refused") + "\n"
        "click 400 370\n"
        "wait 400\n"
        "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n"
        "text Tobi\n"
        "key Enter\n"
        "wait 800\n"
        "# Tobi is made and chosen, and both screens have closed; delete him again\n"
        "click 400 372\n"
        "wait 400\n"
        "shot " + Shot("players_tobi") + "\n"
        "click 400 470\n"
        "wait 400\n"
        "shot " + Shot("delete_question") + "\n"
        "click 305 370\n"
        "wait 400\n"
        "shot " + Shot("players_deleted") + "\n"
        "click 570 470\n"
        "wait 400\n"
        "# Options: the sound to 40, the music to 80, full screen on\n"
        "click 400 434\n"
        "wait 400\n"
        "down 454 205\nmove 420 205\nmove 373 205\nup 373 205\n"
        "down 346 275\nmove 400 275\nmove 482 275\nup 482 275\n"
        "click 265 333\n"
        "move 700 560\n"
        "wait 100\n"
        "shot " + Shot("options") + "\n"
        "click 400 470\n"
        "wait 400\n"
        "# Quit asks, and its Quit ends the program\n"
        "click 400 496\n"
        "wait 400\n"
        "shot " + Shot("quit") + "\n"
        "click 305 370\n"
        "wait 100\n"
        "shot " + Shot("never") + "\n";
    ASSERT_EQ(Play(walk), 0) << m_output;
    EXPECT_EQ(m_output.find("[resources]"), std::string::npos) << m_output;
    EXPECT_NE(m_output.find("the program ended before line"), std::string::npos) << m_output;
    EXPECT_FALSE(std::filesystem::exists(Shot("never")));

    ExpectParts("logo_studio", {{"studio's logo", "logo_studio.png", {0, 0, 320, 200}, 240, 180},
                                {"logo background", "bg_logo.jpg", {0, 420, 800, 600}, 0, 420}});
    ExpectParts("logo_game", {{"game's logo", "logo_game.png", {0, 0, 600, 200}, 100, 180},
                              {"logo background", "bg_logo.jpg", {0, 420, 800, 600}, 0, 420}});
    ExpectParts("splash", {{"splash background", "bg_splash.jpg", {0, 300, 300, 600}, 0, 300},
                           {"wordmark", "logo_game.png", {0, 0, 600, 200}, 100, 70}});
    // Its loading animation is one of the frames of the sheet, and "Loading…" lies beneath.
    EXPECT_GT(Differing("splash", {"", "bg_splash.jpg", {368, 440, 432, 504}, 368, 440}), 200);
    EXPECT_GT(Differing("splash", {"", "bg_splash.jpg", {340, 514, 460, 536}, 340, 514}), 100);
    ExpectParts("menu", {{"menu background", "bg_menu.jpg", {0, 240, 260, 600}, 0, 240},
                         {"wordmark", "logo_game.png", {0, 0, 600, 188}, 100, 8},
                         {"button, left end", "button_menu.png", {0, 0, 40, 60}, 270, 280},
                         {"button, right end", "button_menu.png", {220, 0, 260, 60}, 490, 466}});

    ExpectParts("new_player", {kMediumPanel, {"edit field", "edit_field.png", {40, 0, 120, 40}, 250 + 40, 268}});
    ExpectParts("empty_refused", {kSmallPanel});
    ExpectParts("players_mira", {kLargePanel});
    ExpectSelectedRow("players_mira", 1);
    // The name typed over the list is refused whatever the case of its letters.
    ExpectParts("taken_refused", {kSmallPanel});
    ExpectParts("players_tobi", {kLargePanel});
    ExpectSelectedRow("players_tobi", 2);
    ExpectParts("delete_question", {kSmallPanel});
    // The player's name on the question, in the caption font.
    EXPECT_GT(Differing("delete_question", {"", "panel_small.png", {180, 118, 290, 152}, 166 + 180, 168 + 118}), 100);
    ExpectParts("players_deleted", {kLargePanel});
    ExpectSelectedRow("players_deleted", 1);
    ExpectParts("options", {kLargePanel, Slider(40, 190), Slider(80, 260),
                            {"full screen checked", "checkbox.png", {0, 30, 30, 60}, 250, 318}});
    ExpectParts("quit", {kSmallPanel});

    EXPECT_EQ(Profiles(), (std::vector<std::string>{"Mira", "current=Mira"}));
    EXPECT_EQ(Option("SoundVolume"), "40");
    EXPECT_EQ(Option("MusicVolume"), "80");
    EXPECT_EQ(Option("FullScreenMode"), "yes");
    EXPECT_EQ(LogLines("session").size(), 1u);

    // Again, on the same folder: the options show what was kept; the window's close button asks
    // the quit question too.
    ASSERT_EQ(Play("wait 7500\n"
                   "click 400 434\n"
                   "move 700 560\n"
                   "wait 400\n"
                   "shot " + Shot("options_again") + "\n"
                   "click 400 470\n"
                   "wait 400\n"
                   "stop\n"
                   "shot " + Shot("close_question") + "\n"
                   "click 305 370\n"
                   "wait 100\n"
                   "shot " + Shot("never") + "\n"),
              0)
        << m_output;
    EXPECT_FALSE(std::filesystem::exists(Shot("never")));
    ExpectParts("options_again", {Slider(40, 190), Slider(80, 260),
                                  {"full screen checked", "checkbox.png", {0, 30, 30, 60}, 250, 318}});
    ExpectParts("close_question", {kSmallPanel});
    EXPECT_EQ(Option("SoundVolume"), "40");
    EXPECT_EQ(Option("MusicVolume"), "80");
    EXPECT_EQ(Profiles(), (std::vector<std::string>{"Mira", "current=Mira"}));
    EXPECT_EQ(LogLines("session").size(), 2u);
}

} // namespace
} // namespace glint::test
