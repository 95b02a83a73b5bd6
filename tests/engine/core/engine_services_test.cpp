// The engine's services on the headless platform: parameters and the display switch, dirty
// rectangles, text files, resource lists, the shell opener and the cursor.
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/resource.h"
#include "engine/services/product.h"
#include "engine/storage/hier_storage.h"
#include "engine/surface/surface.h"
#include "support/engine_harness.h"

namespace glint::test {
namespace {

// Drives a started engine through its public calls and checks what the headless window and audio
// device recorded: display modes, frames, captions, opened documents, sample and music calls, plus
// the log. Tests begin with StartShown, or with WriteGame and Start where they must act before the
// first display switch. Display parameters are set first and reach the window at ApplySettings;
// drawing, minimising and restoring are checked after Steps has run a pass. The table-driven tests
// pair a struct of inputs and expected results with a parameterised fixture. The resource tests
// share a fixture that writes small files and feeds resource lists to the engine.
TEST_F(EngineTest, ParametersHaveTheirDefaultsAndMatchWithoutCase)
{
    StartShown();
    // Names are looked up without regard to case: "screenheight" and "FULLSCREENMODE" find the
    // parameters that other tests set as "ScreenHeight" and "FullScreenMode". The values come back
    // as text, numbers included.
    const std::pair<const char*, const char*> defaults[] = {
        {"ScreenWidth", "640"},  {"screenheight", "480"}, {"ScreenBPP", "0"},    {"FULLSCREENMODE", "no"},
        {"ApplicationCaption", "glintmarsh"}, {"SoundVolume", "70"}, {"MusicVolume", "30"},
    };
    for (const auto& [name, value] : defaults) EXPECT_EQ(m_engine->GetEngineParam(name), TVariant(value)) << name;
    EXPECT_TRUE(m_engine->GetEngineParam("NoSuchParam").IsNull());
}

// A requested size as parameter text, and the size that must come out. Width and height are judged
// separately, so one bad value does not discard the other: "100000" by "2" gives 640 by 2. The
// logged field says whether a complaint about the size must appear.
struct ScreenSize {
    const char* name;
    const char* width;
    const char* height;
    std::int32_t expectedWidth;
    std::int32_t expectedHeight;
    bool logged;
};
// Test names in ctest show the case, not its bytes.
void PrintTo(const ScreenSize& c, std::ostream* out) { *out << c.name; }

class EngineScreenSizeTest : public EngineTest, public testing::WithParamInterface<ScreenSize> {};

// Start alone records no display mode, so the single mode found here comes from ApplySettings,
// made after both values were set. Setting them one by one causes no switch in between.
TEST_P(EngineScreenSizeTest, OnlyUsableSizesReachTheWindowAndTheBackBuffer)
{
    const ScreenSize& c = GetParam();
    WriteGame();
    ASSERT_TRUE(Start());
    m_engine->SetEngineParam("ScreenWidth", TVariant(c.width));
    m_engine->SetEngineParam("ScreenHeight", TVariant(c.height));
    m_engine->ApplySettings();
    // A pass has to run before a frame can be compared: the mode shows what the window was asked
    // for, the frame shows the size of the back buffer that was presented.
    Steps(1);
    ASSERT_EQ(Window().DisplayModes().size(), 1u);
    EXPECT_EQ(Window().DisplayModes()[0].width, c.expectedWidth);
    EXPECT_EQ(Window().DisplayModes()[0].height, c.expectedHeight);
    const THeadlessWindow::TFrame* frame = Window().LastFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, c.expectedWidth);
    EXPECT_EQ(frame->height, c.expectedHeight);
    EXPECT_EQ(m_log.Contains("is no usable screen size"), c.logged);
}

// A leading $ marks hexadecimal: $140 is 256 + 64 = 320 and $F0 is 240. The usable range runs from
// 1 to 16384 inclusive, and a value outside it, or one that is no number, falls back to the
// default 640 or 480. "-640" also ends as 640, but through the default and not by losing its sign,
// which is why a log line is expected there.
INSTANTIATE_TEST_SUITE_P(
    Sizes, EngineScreenSizeTest,
    testing::Values(ScreenSize{"Usual", "800", "600", 800, 600, false},
                    ScreenSize{"Hexadecimal", "$140", "$F0", 320, 240, false},
                    ScreenSize{"Negative", "-640", "480", 640, 480, true},
                    ScreenSize{"Absurd", "100000", "2", 640, 2, true},
                    ScreenSize{"NotANumber", "wide", "0", 640, 480, true},
                    ScreenSize{"Largest", "16384", "1", 16384, 1, false},
                    ScreenSize{"JustTooLarge", "16385", "16385", 640, 480, true}),
    [](const testing::TestParamInfo<ScreenSize>& info) { return std::string(info.param.name); });

// A full-screen flag and a depth as parameter text, with the mode they must lead to. The expected
// mode lists width, height, full screen and bits per pixel.
struct DisplayDepth {
    const char* name;
    const char* fullScreen;
    const char* bpp;
    TDisplayMode expected;
};
// Test names in ctest show the case, not its bytes.
void PrintTo(const DisplayDepth& c, std::ostream* out) { *out << c.name; }

class EngineDisplayDepthTest : public EngineTest, public testing::WithParamInterface<DisplayDepth> {};

TEST_P(EngineDisplayDepthTest, FullScreenTakesTheRequestedDepth)
{
    const DisplayDepth& c = GetParam();
    WriteGame();
    ASSERT_TRUE(Start());
    m_engine->SetEngineParam("FullScreenMode", TVariant(c.fullScreen));
    m_engine->SetEngineParam("ScreenBPP", TVariant(c.bpp));
    m_engine->ApplySettings();
    ASSERT_EQ(Window().DisplayModes().size(), 1u);
    EXPECT_EQ(Window().DisplayModes()[0], c.expected);
    // Start leaves the window hidden. ApplySettings is what shows it, before any pass has run.
    EXPECT_TRUE(Window().IsShown());
}

// In full screen a depth moves up to the next of 16, 24 and 32: 8 and 15 become 16, 20 becomes 24.
// Above 32 it is held at 32, and -24 ends at 16. Zero is not treated as a small depth but takes
// the desktop's, 32 here. A window has depth 0 in its mode whatever was asked. Unlike parameter
// names, the value "yes" must match exactly, so "Yes" stays a window.
INSTANTIATE_TEST_SUITE_P(
    Depths, EngineDisplayDepthTest,
    testing::Values(DisplayDepth{"DesktopDepth", "yes", "0", {640, 480, true, 32}},
                    DisplayDepth{"EightBitsBecomeSixteen", "yes", "8", {640, 480, true, 16}},
                    DisplayDepth{"TwentyFour", "yes", "24", {640, 480, true, 24}},
                    DisplayDepth{"FifteenBecomesSixteen", "yes", "15", {640, 480, true, 16}},
                    DisplayDepth{"TwentyBecomesTwentyFour", "yes", "20", {640, 480, true, 24}},
                    DisplayDepth{"ThirtyTwo", "yes", "32", {640, 480, true, 32}},
                    DisplayDepth{"BeyondThirtyTwoIsThirtyTwo", "yes", "48", {640, 480, true, 32}},
                    DisplayDepth{"NegativeBecomesSixteen", "yes", "-24", {640, 480, true, 16}},
                    DisplayDepth{"OnlyExactYesIsFullScreen", "Yes", "8", {640, 480, false, 0}},
                    DisplayDepth{"WindowAtTheDesktopDepth", "no", "16", {640, 480, false, 0}}),
    [](const testing::TestParamInfo<DisplayDepth>& info) { return std::string(info.param.name); });

// The window keeps one entry for each display switch, so the length of the list tells whether an
// ApplySettings call switched or left the display alone. StartShown accounts for the first entry.
TEST_F(EngineTest, DisplaySwitchRunsOnlyForWhatChanged)
{
    StartShown();
    ASSERT_EQ(Window().DisplayModes().size(), 1u);
    m_engine->ApplySettings();
    m_engine->SetEngineParam("ScreenBPP", TVariant("16")); // a window keeps the desktop's depth
    m_engine->ApplySettings();
    EXPECT_EQ(Window().DisplayModes().size(), 1u);
    // The depth of 16 set while in a window caused no switch but was kept, so it takes effect now:
    // the second entry is full screen at 16 bits.
    m_engine->SetEngineParam("FullScreenMode", TVariant("yes"));
    m_engine->ApplySettings();
    // In full screen a change of depth alone is enough for a switch, which gives the third entry.
    m_engine->SetEngineParam("ScreenBPP", TVariant("24"));
    m_engine->ApplySettings();
    m_engine->SetEngineParam("FullScreenMode", TVariant("no"));
    m_engine->ApplySettings();
    EXPECT_EQ(Window().DisplayModes(), (std::vector<TDisplayMode>{{640, 480, false, 0},
                                                                  {640, 480, true, 16},
                                                                  {640, 480, true, 24},
                                                                  {640, 480, false, 0}}));
    // The caption goes to the window only when it changes.
    m_engine->SetEngineParam("ApplicationCaption", TVariant("glintmarsh \xE2\x80\x93 test"));
    // Two calls add one caption: the second finds nothing new. The bytes outside ASCII must reach
    // the window unchanged.
    m_engine->ApplySettings();
    m_engine->ApplySettings();
    EXPECT_EQ(Window().Captions(), (std::vector<std::string>{"glintmarsh", "glintmarsh \xE2\x80\x93 test"}));
}

// Uses Start because StartShown would already have set a display mode. Before the first
// ApplySettings the conversion answers 0 even for a colour that is not black, so colours converted
// that early are lost.
TEST_F(EngineTest, ColorToDisplayAnswersOnlyOnceTheDisplayIsReady)
{
    WriteGame();
    ASSERT_TRUE(Start());
    EXPECT_EQ(m_engine->ColorToDisplay(0x123456), 0u);
    m_engine->ApplySettings();
    EXPECT_EQ(m_engine->ColorToDisplay(0x123456), 0x123456u);
    EXPECT_EQ(m_engine->GetPixelFormat(), PresentPixelFormat());
}

// A rectangle to invalidate, as left, top, right and bottom, and what must remain of it on a 640
// by 480 screen. An empty list means that the frame draws nothing.
struct Invalidation {
    const char* name;
    TRect rect;
    std::vector<TRect> added; // the dirty region the frame then draws
};
// Test names in ctest show the case, not its bytes.
void PrintTo(const Invalidation& c, std::ostream* out) { *out << c.name; }

class EngineInvalidateTest : public EngineTest, public testing::WithParamInterface<Invalidation> {};

// The dirty region is copied inside onDraw, where the back buffer still carries the rectangles of
// the frame being drawn. The cast to a reference throws if the buffer is not a TSurface, so the
// test then fails instead of comparing an empty list.
TEST_P(EngineInvalidateTest, RectanglesAreClampedToTheScreen)
{
    const Invalidation& c = GetParam();
    StartShown();
    std::vector<TRect> drawn;
    bool drew = false;
    Game().onDraw = [&drawn, &drew](TTestGame&, ISurface& backBuffer) {
        drew = true;
        const TRegion& region = dynamic_cast<TSurface&>(backBuffer).GetDirtyRegion();
        for (int i = 0; i < region.GetCount(); ++i) {
            TRect rect;
            region.GetRect(i, rect);
            drawn.push_back(rect);
        }
    };
    // Drops what still waits to be redrawn after the start, so the region holds nothing but the
    // rectangle under test.
    m_engine->ClearInvalidation();
    m_engine->InvalidateRect(c.rect);
    Steps(1);
    // When clamping leaves nothing, onDraw must not be called at all; being called with an empty
    // region would fail here.
    EXPECT_EQ(drew, !c.added.empty());
    EXPECT_EQ(drawn, c.added);
}

// Right and bottom are exclusive, so a rectangle that starts at x = 640 or ends at x = 0 covers no
// pixel and is dropped. {600, 400, 700, 500} keeps its left and top and is cut to {600, 400, 640,
// 480}. An inverted rectangle such as {30, 30, 10, 10} is dropped, not turned round.
INSTANTIATE_TEST_SUITE_P(
    Rects, EngineInvalidateTest,
    testing::Values(Invalidation{"Inside", {10, 20, 30, 40}, {{10, 20, 30, 40}}},
                    Invalidation{"AboveAndLeftCut", {-10, -10, 5, 5}, {{0, 0, 5, 5}}},
                    Invalidation{"BelowAndRightCut", {600, 400, 700, 500}, {{600, 400, 640, 480}}},
                    Invalidation{"RightOfTheScreen", {640, 0, 700, 10}, {}},
                    Invalidation{"BelowTheScreen", {0, 481, 10, 490}, {}},
                    Invalidation{"LeftOfTheScreen", {-20, 0, 0, 10}, {}},
                    Invalidation{"AboveTheScreen", {0, -20, 10, 0}, {}},
                    Invalidation{"EmptyAfterClamping", {5, 5, 5, 20}, {}},
                    Invalidation{"Inverted", {30, 30, 10, 10}, {}},
                    Invalidation{"WholeScreenAndMore", {-1000000, -1000000, 1000000, 1000000}, {{0, 0, 640, 480}}}),
    [](const testing::TestParamInfo<Invalidation>& info) { return std::string(info.param.name); });

TEST_F(EngineTest, ReadTextFileEndsEveryLineWithCrLfAndDeciphersWithAKey)
{
    StartShown();
    WriteFile("data/plain.txt", "first\nsecond\r\nthird");
    WriteEnciphered("data/secret.xml", "<a>\r\n<b/></a>");
    struct Case {
        const char* file;
        const char* key;
        std::string expected;
    };
    // The cases keep only the pointer from c_str(), so this string has to live as long as the
    // table.
    const std::string key(kEngineDataKey);
    // With an empty key both line endings become CRLF and an unended last line gains one, so
    // "third" comes back as "third\r\n". With a key the deciphered text is returned as it was,
    // with nothing added at its end. A missing file gives an empty string either way. Paths may
    // use backslashes, the %apppath% prefix and a different letter case from the file on disk.
    const Case cases[] = {
        {"data\\plain.txt", "", "first\r\nsecond\r\nthird\r\n"},
        {"%apppath%data/PLAIN.TXT", "", "first\r\nsecond\r\nthird\r\n"},
        {"data\\secret.xml", key.c_str(), "<a>\r\n<b/></a>"},
        {"data\\missing.xml", key.c_str(), ""},
        {"data\\missing.txt", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(m_engine->ReadTextFile(c.file, c.key), c.expected) << c.file;
}

// Puts three small files on disk for the lists to name. Their contents are plain text, not sound:
// the tests look at the load and free calls that reach the audio device, not at what would be
// heard.
class EngineResourcesTest : public EngineTest {
protected:
    void SetUp() override
    {
        StartShown();
        WriteFile("data/click.wav", "click bytes");
        WriteFile("data/boom.wav", "boom bytes!");
        WriteFile("data/song.mo3", "module");
    }
    // Wraps the given elements in the resources and content elements that a list needs, then loads
    // them under the tag. With pump set, the engine runs passes while it loads.
    void Load(const std::string& resources, std::string_view tag, bool pump = false)
    {
        Ref<IHierStorage> list = ParseStorage("<resources><content>" + resources + "</content></resources>");
        m_engine->LoadResources(list.Get(), tag, pump);
    }
    // Names come back as the list spelt them, backslashes included, not as resolved paths.
    std::vector<std::string> Loaded(TAudioOp op)
    {
        std::vector<std::string> names;
        for (const TAudioCall& call : Audio().Calls(op)) names.push_back(call.name);
        return names;
    }
};

TEST_F(EngineResourcesTest, ListLoadsEachNewNameOnceAndSkipsWhatItCannotMake)
{
    // Six elements lead to two loads. The third and fourth are skipped because "click" is taken,
    // whatever their type or letter case. "ghost" has a type that cannot be made and is logged.
    // "later" is registered, so GetResource finds it, but loadbydemand keeps its file from being
    // loaded now.
    Load(R"(<resource name="click" type="SoundResource" file="data\click.wav" maxplaybacks="3"/>)"
         R"(<resource name="song" type="MusicResource" file="data\song.mo3"/>)"
         R"(<resource name="click" type="MusicResource" file="data\song.mo3"/>)"
         R"(<resource name="CLICK" type="SoundResource" file="data\boom.wav"/>)"
         R"(<resource name="ghost" type="NoSuchResource" file="x"/>)"
         R"(<resource name="later" type="SoundResource" file="data\boom.wav" loadbydemand="yes"/>)",
         "menu");
    EXPECT_EQ(Loaded(TAudioOp::SampleLoad), std::vector<std::string>{"data\\click.wav"});
    EXPECT_EQ(Loaded(TAudioOp::MusicLoad), std::vector<std::string>{"data\\song.mo3"});
    // Stops the test before the first call is indexed below, in case there is none.
    ASSERT_EQ(Audio().Calls(TAudioOp::SampleLoad).size(), 1u);
    EXPECT_EQ(Audio().Calls(TAudioOp::SampleLoad)[0].args[1], 3); // maxplaybacks
    EXPECT_TRUE(m_log.Contains("NoSuchResource"));
    EXPECT_TRUE(m_log.Contains("\"CLICK\" is skipped"));

    Ref<IResource> click = m_engine->GetResource("Click");
    ASSERT_TRUE(click);
    EXPECT_EQ(click->GetTag(), "menu");
    EXPECT_TRUE(Query<ISoundResource>(click)); // the first one stayed
    EXPECT_TRUE(m_engine->GetResource("later"));
    EXPECT_FALSE(m_engine->GetResource("ghost"));
}

TEST_F(EngineResourcesTest, UnloadingByTagDetachesOnlyThatGroup)
{
    Load(R"(<resource name="click" type="SoundResource" file="data\click.wav"/>)", "menu");
    Load(R"(<resource name="boom" type="SoundResource" file="data\boom.wav"/>)"
         R"(<resource name="song" type="MusicResource" file="data\song.mo3"/>)",
         "level");
    Load(R"(<resource name="loose" type="SoundResource" file="data\boom.wav"/>)", "");
    m_engine->UnloadResources("Level"); // tags compare exactly
    EXPECT_TRUE(Audio().Calls(TAudioOp::SampleFree).empty());
    m_engine->UnloadResources("level");
    EXPECT_FALSE(m_engine->GetResource("boom"));
    EXPECT_FALSE(m_engine->GetResource("song"));
    EXPECT_TRUE(m_engine->GetResource("click"));
    // The "level" group holds one sound and one piece of music, so one module and one sample are
    // freed. "click" and the untagged "loose" keep theirs.
    EXPECT_EQ(Audio().Calls(TAudioOp::MusicFree).size(), 1u);
    EXPECT_EQ(Audio().Calls(TAudioOp::SampleFree).size(), 1u);

    // Removing one by name keeps it whole for whoever still holds it.
    Ref<IResource> held = m_engine->GetResource("click");
    // The name matches without case, and an unknown name is ignored. Removal only takes the
    // resource off the engine's list: the reference in held keeps its sample handle valid, and the
    // count of freed samples stays at one.
    m_engine->RemoveResource("CLICK");
    m_engine->RemoveResource("nothing");
    EXPECT_FALSE(m_engine->GetResource("click"));
    EXPECT_NE(Query<ISoundResource>(held)->GetSample(), kNoAudioHandle);
    EXPECT_EQ(Audio().Calls(TAudioOp::SampleFree).size(), 1u);

    // An empty tag selects all groups, not just the untagged one. Only "loose" adds a freed
    // sample, making two: "click" has already left the list and is still held here.
    m_engine->UnloadResources(""); // everything, untagged ones too
    EXPECT_FALSE(m_engine->GetResource("loose"));
    EXPECT_EQ(Audio().Calls(TAudioOp::SampleFree).size(), 2u);
}

// The elapsed list grows by one entry a pass, so its length counts the passes. Three elements give
// three passes although the second is a duplicate and the third has an unknown type: a pass
// belongs to an element of the list, not to a successful load.
TEST_F(EngineResourcesTest, PumpRunsOnePassBeforeEachResource)
{
    const std::size_t before = Game().elapsed.size();
    Load(R"(<resource name="a" type="SoundResource" file="data\click.wav"/>)"
         R"(<resource name="a" type="SoundResource" file="data\click.wav"/>)"
         R"(<resource name="b" type="NoSuchResource"/>)",
         "", true);
    EXPECT_EQ(Game().elapsed.size(), before + 3);
    Load(R"(<resource name="c" type="SoundResource" file="data\click.wav"/>)", "", false);
    EXPECT_EQ(Game().elapsed.size(), before + 3);
}

TEST_F(EngineResourcesTest, ListFilesAreEncipheredWithTheDataKey)
{
    // The first content element is complete and must load, so the absence of "second" cannot come
    // from a file that failed to decipher or parse.
    WriteEnciphered("data/lists/sounds.xml",
                    R"(<resources><content><resource name="boom" type="SoundResource" file="data\boom.wav"/>)"
                    R"(</content><content><resource name="second" type="SoundResource"/></content></resources>)");
    m_engine->LoadResourcesFromFile("data\\lists\\sounds.xml", "sounds", false);
    ASSERT_TRUE(m_engine->GetResource("boom"));
    EXPECT_EQ(m_engine->GetResource("boom")->GetTag(), "sounds");
    EXPECT_FALSE(m_engine->GetResource("second")); // only the first "content" counts

}

// A list that cannot be read loads nothing and says so once, naming the file and why.
TEST_F(EngineResourcesTest, ListFilesThatCannotBeReadSayWhyOnce)
{
    const std::string list =
        R"(<resources><content><resource name="boom" type="SoundResource" file="data\boom.wav"/></content></resources>)";
    // Half of this text still deciphers, but to XML that breaks off, so the truncated case must
    // report bad XML and not a failed decipher.
    const std::string hex = Encipher(list);
    std::string junk;
    // A fixed pattern, so a failure repeats: it starts 7, 96, 185, then 274 - 256 = 18. As 89 is
    // odd, the first 256 steps give each byte value once.
    for (int i = 0; i < 300; ++i) junk += static_cast<char>((i * 89 + 7) % 256);
    struct Case {
        const char* name;
        // An empty optional writes no file, while an empty string writes a file of no bytes; the
        // two must be reported differently.
        std::optional<std::string> bytes; // nothing: no file
        const char* why;
    };
    const Case cases[] = {
        {"missing", std::nullopt, "is missing"},
        {"empty", "", "is empty"},
        {"plain", list, "does not decipher"},
        {"junk", junk, "does not decipher"},
        {"truncated", hex.substr(0, hex.size() / 2), "is not XML"},
        {"not_utf8", Encipher("<resources>\xFF\xFE</resources>"), "is not XML: not well-formed UTF-8"},
        {"no_element", Encipher("<!-- nothing here -->"), "is not XML: it holds no element"},
    };
    for (const Case& c : cases) {
        if (c.bytes) WriteFile(std::string("data/lists/") + c.name + ".xml", *c.bytes);
        const std::string file = std::string("data\\lists\\") + c.name + ".xml";
        // Clears the lines of the previous case, so that the count of one below belongs to this
        // file alone.
        m_log.ClearLines();
        m_engine->LoadResourcesFromFile(file, "x", false);
        ASSERT_EQ(m_log.Lines().size(), 1u) << c.name;
        EXPECT_NE(m_log.Lines()[0].find("the resource list " + file + " " + c.why), std::string::npos)
            << m_log.Lines()[0];
    }
    // The plain and truncated cases both start from a list that names "boom", so this also shows
    // that no part of a rejected list was loaded.
    EXPECT_FALSE(m_engine->GetResource("boom"));
}

TEST_F(EngineTest, OpeningAFileOrAddressMinimisesTheWindow)
{
    StartShown();
    WriteFile("docs/read me.txt", "hello");
    // A file that does not exist is never handed to the opener, and the window stays as it is.
    m_engine->OpenFileAndMinimize("docs\\missing.txt");
    Steps(1);
    EXPECT_TRUE(Window().DocumentsOpened().empty());
    EXPECT_FALSE(Window().IsMinimized());

    // The file is found despite the different letter case, and the opener gets a full path in the
    // spelling on disk: "DOCS/Read Me.txt" arrives ending in "docs/read me.txt".
    m_engine->OpenFileAndMinimize("DOCS/Read Me.txt");
    Steps(1);
    ASSERT_EQ(Window().DocumentsOpened().size(), 1u);
    EXPECT_EQ(std::filesystem::path(Window().DocumentsOpened()[0]),
              std::filesystem::canonical(m_app) / "docs" / "read me.txt");
    EXPECT_TRUE(Window().IsMinimized());

    // The window is still minimised from the step above. Without restoring it, the next check
    // could not tell whether a failed opening had minimised it.
    Window().PushRestore();
    Steps(1);
    Window().SetOpenDocumentResult(false); // the opener did not start
    m_engine->OpenAndMinimize("https://example.org/glintmarsh");
    Steps(1);
    EXPECT_FALSE(Window().IsMinimized());
    Window().SetOpenDocumentResult(true);
    m_engine->OpenAndMinimize("https://example.org/glintmarsh");
    Steps(1);
    EXPECT_EQ(Window().DocumentsOpened().back(), "https://example.org/glintmarsh");
    EXPECT_TRUE(Window().IsMinimized());
}

TEST_F(EngineTest, CursorVisibilityChangesOnlyWhenTheFlagDoes)
{
    StartShown();
    // The cursor starts out visible, so this call changes nothing, and the second HideCursor
    // repeats the first. Three calls reach the window as a single "hide".
    m_engine->ShowCursor();
    m_engine->HideCursor();
    m_engine->HideCursor();
    EXPECT_EQ(Window().CursorVisibilityCalls(), std::vector<bool>{false});
    m_engine->SetCursorPos({12, 34});
    EXPECT_EQ(m_engine->GetCursorPos(), (TPoint{12, 34}));
    m_engine->Finalize(); // shows the system cursor again
    EXPECT_EQ(Window().CursorVisibilityCalls(), (std::vector<bool>{false, true}));
}

TEST_F(EngineTest, UserAndProgramFilesAreWrittenAsCrLfLines)
{
    StartShown();
    m_engine->SaveTextToUserFile("a\nb", "notes.txt");
    m_engine->SaveTextToAppFile("c", "app notes.txt");
    // The name climbs out of the user's folder. Nothing may be written at that place, and the log
    // must name the file.
    m_engine->SaveTextToUserFile("x", "../outside.txt");
    // Read in binary, since text mode on Windows would turn CRLF into a bare line feed and hide
    // what was written.
    std::ifstream user(m_temp.Path() / "user" / "TolvaGames" / "glintmarsh" / "notes.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(user), {}), "a\r\nb\r\n");
    std::ifstream app(m_app / "app notes.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(app), {}), "c\r\n");
    EXPECT_FALSE(std::filesystem::exists(m_temp.Path() / "user" / "TolvaGames" / "outside.txt"));
    EXPECT_TRUE(m_log.Contains("outside.txt"));
}

} // namespace
} // namespace glint::test
