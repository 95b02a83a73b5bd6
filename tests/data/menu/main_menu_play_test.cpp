// The real program folder played end to end by glintmarsh-play, as CI and a person without a
// display run it: the main menu comes up after the loading and its shot shows the background,
// the wordmark, the button pictures (the one under the pointer selected) and the cursor at the
// pointer, pixel for pixel as their pictures are; "How to play" opens the dialog and its OK
// button closes it; the program ends when the window is closed.
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "menu_pictures.h"
#include "support/temp_dir.h"

namespace glint::test {
namespace {

const std::filesystem::path kImages = std::filesystem::path(GLINT_GAME_DIR) / "data" / "images";

class MainMenuPlayTest : public ::testing::Test {
protected:
    // The tool's exit status; its output is kept.
    int Play(const std::string& script)
    {
        m_temp.Write("script.txt", script);
        const std::string command = std::string(GLINT_PLAY_TOOL) + " --game " + GLINT_GAME_DIR + " --user " +
                                    (m_temp.Path() / "player").string() + " --seed 7 " +
                                    (m_temp.Path() / "script.txt").string() + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return -1;
        std::array<char, 4096> buffer{};
        while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) m_output.append(buffer.data(), n);
        const int status = ::pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TTempDir m_temp;
    std::string m_output;
};

TEST_F(MainMenuPlayTest, TheMainMenuComesUpAndShowsItsPictures)
{
    const std::filesystem::path shot = m_temp.Path() / "menu.png";
    ASSERT_EQ(Play("# the loading, then the menu's fade from the dark\n"
                   "wait 1500\n"
                   "move 400 400\n"
                   "wait 30\n"
                   "shot " + shot.string() + "\n"
                   "stop\n"),
              0)
        << m_output;
    EXPECT_EQ(m_output.find("[resources]"), std::string::npos) << m_output;
    Ref<TSurface> frame = DecodePicture(shot);
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->GetWidth(), 800);
    ASSERT_EQ(frame->GetHeight(), 600);

    struct Part {
        const char* name;
        const char* file;
        TRect source; // of the picture
        int32_t x;    // where it lands in the frame
        int32_t y;
    };
    // Where nothing else lies over them: the background beside the buttons, the wordmark, both
    // ends of each button pill (their middles carry the captions; the pointer is over
    // "Options", which shows its selected cell) and the cursor's rest frame.
    std::vector<Part> parts = {
        {"background left", "bg_menu.jpg", {0, 240, 260, 600}, 0, 240},
        {"background right", "bg_menu.jpg", {540, 240, 800, 570}, 540, 240},
        {"wordmark", "logo_game.png", {0, 0, 600, 188}, 100, 8},
        {"cursor", "cursor_pointer.png", {0, 0, 48, 48}, 386, 386},
    };
    for (int i = 0; i < 5; ++i) {
        const int32_t cell = i == 2 ? 60 : 0;
        parts.push_back({"button, left end", "button_menu.png", {0, cell, 40, cell + 60}, 270, 254 + 62 * i});
        parts.push_back({"button, right end", "button_menu.png", {220, cell, 260, cell + 60}, 490, 254 + 62 * i});
    }
    for (const Part& part : parts) {
        Ref<TSurface> picture = DecodePicture(kImages / part.file);
        ASSERT_TRUE(picture);
        const TPictureCheck check = CompareOpaque(*frame, part.x, part.y, *picture, part.source);
        EXPECT_GT(check.compared, 100) << part.name;
        EXPECT_EQ(check.differing, 0) << part.name << ": " << check.differing << " of " << check.compared;
    }
    // The captions in the middles of the pills, the title over the background.
    Ref<TSurface> button = DecodePicture(kImages / "button_menu.png");
    Ref<TSurface> background = DecodePicture(kImages / "bg_menu.jpg");
    ASSERT_TRUE(button && background);
    for (int i = 0; i < 5; ++i)
        EXPECT_GT(CompareOpaque(*frame, 310, 254 + 62 * i, *button, {40, 0, 220, 60}).differing, 100) << "caption " << i;
    EXPECT_GT(CompareOpaque(*frame, 200, 200, *background, {200, 200, 600, 234}).differing, 500) << "title";
    // The program ended on "stop" and kept the player's options.
    EXPECT_TRUE(std::filesystem::exists(m_temp.Path() / "player" / "options.dat"));
}

TEST_F(MainMenuPlayTest, HowToPlayOpensTheDialogAndItsOkButtonClosesIt)
{
    const std::filesystem::path open = m_temp.Path() / "open.png";
    const std::filesystem::path closed = m_temp.Path() / "closed.png";
    ASSERT_EQ(Play("wait 1500\n"
                   "click 400 346\n"
                   "# the dialog grows in\n"
                   "wait 400\n"
                   "shot " + open.string() + "\n"
                   "click 400 370\n"
                   "# and fades out\n"
                   "wait 400\n"
                   "shot " + closed.string() + "\n"
                   "stop\n"),
              0)
        << m_output;
    Ref<TSurface> shown = DecodePicture(open);
    Ref<TSurface> gone = DecodePicture(closed);
    Ref<TSurface> panel = DecodePicture(kImages / "panel_small.png");
    Ref<TSurface> background = DecodePicture(kImages / "bg_menu.jpg");
    Ref<TSurface> button = DecodePicture(kImages / "button_dialog.png");
    ASSERT_TRUE(shown && gone && panel && background && button);
    // The panel's rim at its left, where no text lies, centred over the menu; its OK button
    // under the pointer, selected.
    const TPictureCheck rim = CompareOpaque(*shown, 166 + 24, 168 + 22, *panel, {24, 22, 44, 242});
    EXPECT_GT(rim.compared, 1000);
    EXPECT_EQ(rim.differing, 0);
    const TPictureCheck ok = CompareOpaque(*shown, 166 + 149, 168 + 178, *button, {0, 48, 30, 96});
    EXPECT_GT(ok.compared, 100);
    EXPECT_EQ(ok.differing, 0);
    // Closed: the menu's background where the panel was.
    EXPECT_EQ(CompareOpaque(*gone, 166, 240, *background, {166, 240, 260, 440}).differing, 0);
}

TEST_F(MainMenuPlayTest, TheScreenIsDarkWhileTheResourcesLoadAndFadesInAfter)
{
    const std::filesystem::path early = m_temp.Path() / "early.png";
    const std::filesystem::path fading = m_temp.Path() / "fading.png";
    // The first wait runs the whole loading, one frame a resource: the menu is there then, at
    // the start of its fade.
    ASSERT_EQ(Play("wait 10\nshot " + early.string() + "\nwait 200\nshot " + fading.string() + "\nstop\n"), 0) << m_output;
    Ref<TSurface> dark = DecodePicture(early);
    Ref<TSurface> half = DecodePicture(fading);
    Ref<TSurface> background = DecodePicture(kImages / "bg_menu.jpg");
    ASSERT_TRUE(dark && half && background);
    // The sky at the moon: bright in the picture, black while loading, in between while fading.
    const auto brightness = [](uint32_t pixel) { return ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF); };
    const uint32_t full = brightness(background->GetPixel(740, 60));
    EXPECT_EQ(brightness(dark->GetPixel(740, 60)), 0u);
    EXPECT_GT(brightness(half->GetPixel(740, 60)), 0u);
    EXPECT_LT(brightness(half->GetPixel(740, 60)), full);
}

} // namespace
} // namespace glint::test
