// Frames of the visual widgets, each drawn through its dirty region as the engine draws it.
// animations200/glint: 200 looping sprite-sheet animations (32 x 32 frames of a partly
// transparent sheet) playing at once, staggered, on an 800 x 600 screen. text40lines/glint: a
// 40-line wrapped text in the game's small font (2,480 characters in a column 400 pixels wide,
// as wide as a dialog's panel), laid out anew and redrawn every frame (its text alternates
// between two of the same length). Both count frames as items.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "engine/core/engine.h"
#include "engine/foundation/utf.h"
#include "engine/storage/hier_storage.h"
#include "engine/surface/surface.h"
#include "widgets/core/group_widget.h"
#include "widgets/core/widgets_module.h"
#include "widgets/support/test_resources.h"
#include "widgets/support/test_screen.h"
#include "widgets/visual/animation_widget.h"
#include "widgets/visual/text_widget.h"

namespace glint {
namespace {


// A screen with a root group over an engine that is never started (it keeps the resources).
struct TVisualScene {
    TVisualScene(int width, int height)
        : engine(Create<TEngine>()), screen(Create<test::TTestScreen>()), back(Create<TSurface>()),
          background(Create<TSurface>()), root(Create<TVisualGroupWidget>())
    {
        back->SetSize(width, height);
        background->SetSize(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) background->ScanLine(y)[x] = 0xFF000000u | ((x * 7) ^ (y * 5)) << 8;
        screen->SetEngine(engine.Get());
        screen->SetBackBuffer(back);
        root->SetName("root");
        root->SetVisible(true);
        root->SetTransparentLevel(255);
        screen->SetRoot(root);
    }
    ~TVisualScene() { screen->SetRoot(nullptr); }

    // One frame: the update pass, the reports, and the dirty region drawn (the background, then
// the tree).
    void Frame()
    {
        root->Advance(10);
        root->EndFrame(false, false);
        screen->posted.clear();
        if (back->GetDirtyRegion().GetCount() > 0) {
            const TRect all{0, 0, back->GetWidth(), back->GetHeight()};
            back->DrawSurface(background.Get(), all, all, 255, kBlendNormal);
            root->Draw(back.Get(), 0, 0);
        }
        back->ClearDirtyRects();
    }

    Ref<TEngine> engine;
    Ref<test::TTestScreen> screen;
    Ref<TSurface> back;
    Ref<TSurface> background; // opaque, as a screen's picture
    Ref<TVisualGroupWidget> root;
};

void Animations200(benchmark::State& state)
{
    TVisualScene scene(800, 600);
    Ref<test::TTestPicture> sheet = test::AddTestResource<test::TTestPicture>(*scene.engine, "sheet");
    Ref<TSurface> pixels = Create<TSurface>();
    pixels->SetSize(256, 32);
    pixels->SetHasAlpha(true);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 256; ++x) {
            const int dx = x % 32 - 16;
            const int dy = y - 16;
            const bool inside = dx * dx + dy * dy < (8 + x / 32) * (8 + x / 32);
            pixels->ScanLine(y)[x] = inside ? 0xE0000000u | uint32_t(x * 997 + y * 31) % 0xFFFFFFu : 0u;
        }
    sheet->SetPicture(pixels);
    for (int i = 0; i < 200; ++i) {
        Ref<TAnimationWidget> animation = Create<TAnimationWidget>();
        // The sheet's geometry and timing, as data gives them; staggered starts.
        animation->LoadFromStorage(
            ParseStorage("<widget visible=\"yes\" resourcename=\"sheet\" width=\"32\" height=\"32\" "
                         "resourcewidth=\"256\" resourceheight=\"32\" framescount=\"8\" loop=\"yes\" "
                         "animationtime=\"" + std::to_string(400 + i % 7 * 40) + "\" currenttime=\"" +
                         std::to_string(-(i * 13 % 400)) + "\"/>")
                .Get());
        animation->SetName("a" + std::to_string(i));
        animation->SetAnchorLeft(i % 20 * 40);
        animation->SetAnchorTop(i / 20 * 60);
        (void)scene.root->GetWidgets()->AddWidget(animation);
    }
    for (int f = 0; f < 8; ++f) scene.Frame();
    for (auto _ : state) scene.Frame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Animations200)->Name("animations200/glint");

std::u16string Paragraph(int seed)
{
    static const char* const words[] = {"dew", "glints", "on", "the", "web", "at", "dusk,", "over", "marsh",
                                        "and", "reeds;", "fireflies", "drift", "between", "golden", "strands"};
    std::string text;
    for (int i = 0; text.size() < 2480; ++i) {
        if (!text.empty()) text += ' ';
        text += words[(i * 7 + seed) % 16];
    }
    return Utf8ToUtf16(text);
}

void Text40Lines(benchmark::State& state)
{
    // A column as wide as a dialog's panel, 40 lines of the small font's 15 pixels high.
    TVisualScene scene(800, 600);
    Ref<test::TTestFont> font = test::AddBakedFont(*scene.engine, std::string(GLINT_SOURCE_DIR) + "/data/fonts", "small");
    if (!font) {
        state.SkipWithError("the small font does not load");
        return;
    }
    Ref<TTextWidget> text = Create<TTextWidget>();
    text->SetName("text");
    text->SetVisible(true);
    text->SetTransparentLevel(255);
    text->SetResourceName(font->GetName());
    text->SetAnchorLeft(200);
    text->SetWidth(400);
    text->SetHeight(585); // lines start at 0, 15, ... 585
    text->SetMultiline(true);
    text->SetTextAlign("center");
    (void)scene.root->GetWidgets()->AddWidget(text);
    const std::u16string texts[2] = {Paragraph(0), Paragraph(3)};
    int frame = 0;
    for (auto _ : state) {
        text->SetText(texts[frame++ % 2]);
        scene.Frame();
    }
    int shownLines = 0;
    for (const TSymbolInfo& info : text->GetSymbolInfos())
        if (info.visible) shownLines = std::max(shownLines, info.rect.top / font->GetLineHeight() + 1);
    state.counters["lines"] = shownLines;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Text40Lines)->Name("text40lines/glint");


} // namespace
} // namespace glint
