// One frame of a tree of 2,000 widgets on an 800 x 600 back buffer: 100 groups of 19 small
// pictures (16 x 16, partly transparent), 5% of the widgets moving each frame. tree2000/glint
// runs the widget layer (update pass, end-of-frame report into the dirty region, drawing of
// the dirty region); tree2000/floor draws the same pixels with the surface's calls alone:
// every picture, in z order, through the dirty region's repetition and clipping, with the
// dirty rectangles of the moved pictures computed directly. Both count frames as items.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/foundation/convert.h"
#include "engine/surface/surface.h"
#include "widgets/core/group_widget.h"
#include "widgets/support/scene_sprite.h"
#include "widgets/support/test_screen.h"

namespace glint {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kGroupCols = 10;
constexpr int kGroupRows = 10;
constexpr int kPerGroup = 19;
constexpr int kPictures = kGroupCols * kGroupRows * kPerGroup; // 1900 pictures + 100 groups
constexpr int kSide = 16;
constexpr int kMovingPerFrame = 100;                            // 5% of 2,000
// Frame numbers wrap at this count, so frame 64 uses the moves of frame 0 again.
constexpr int kScheduleFrames = 64;

// The index runs through all groups: picture 40 is number 2 of group 2, as 40 = 2 * 19 + 2. Each
// offset lies between -2 and 2.
struct TMove {
    int picture;
    int dx;
    int dy;
};

// What both cases share: the pictures, where each one starts and the moves of every frame.
struct TScene {
    TScene()
    {
        // A fixed seed gives every run the same scene. Pictures, starts and moves draw from this
        // one generator in turn, so an added or removed draw changes everything after it.
        std::mt19937 random(2024);
        for (int i = 0; i < 8; ++i) {
            Ref<TSurface> picture = Create<TSurface>();
            picture->SetSize(kSide, kSide);
            picture->SetHasAlpha(true);
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    // The rim is half transparent and the inside opaque, so where pictures overlap
                    // the result depends on the order they are drawn in.
                    const bool edge = x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1;
                    picture->ScanLine(y)[x] = (edge ? 0x80000000u : 0xFF000000u) | (random() & 0xFFFFFF);
                }
            pictures.push_back(picture);
        }
        background = Create<TSurface>();
        background->SetSize(kWidth, kHeight);
        // The shift binds tighter than the OR, so the pattern lands above the blue byte and below
        // the alpha: x = 10, y = 4 gives 70 ^ 20 = 82 and the pixel 0xFF005200.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) background->ScanLine(y)[x] = 0xFF000000u | ((x * 7) ^ (y * 5)) << 8;
        const int cellW = kWidth / kGroupCols;
        const int cellH = kHeight / kGroupRows;
        for (int g = 0; g < kGroupCols * kGroupRows; ++g) {
            // Cells are 80 x 60 and filled row by row: group 23 is in column 3 of row 2, at (240,
            // 120).
            groupOrigin.push_back({(g % kGroupCols) * cellW, (g / kGroupCols) * cellH});
            // Starts range over 0 to 63 across and 0 to 43 down, so each picture begins wholly
            // inside its cell.
            for (int i = 0; i < kPerGroup; ++i)
                start.push_back({static_cast<int32_t>(random() % (cellW - kSide)),
                                 static_cast<int32_t>(random() % (cellH - kSide))});
        }
        for (int f = 0; f < kScheduleFrames; ++f) {
            std::vector<TMove> frame;
            // A picture may be drawn twice for one frame; both moves then apply, one after the
            // other.
            for (int m = 0; m < kMovingPerFrame; ++m)
                frame.push_back({static_cast<int>(random() % kPictures), static_cast<int>(random() % 5) - 2,
                                 static_cast<int>(random() % 5) - 2});
            moves.push_back(frame);
        }
    }

    // Both scenes take their image from here, so picture i looks the same in each; the 8 images
    // repeat in turn.
    TSurface* PictureOf(int i) const { return pictures[static_cast<std::size_t>(i) % pictures.size()].Get(); }

    std::vector<Ref<TSurface>> pictures;
    Ref<TSurface> background;
    std::vector<TPoint> groupOrigin;
    std::vector<TPoint> start; // in the group
    std::vector<std::vector<TMove>> moves;
};

const TScene& Scene()
{
    static const TScene scene;
    return scene;
}

Ref<TSurface> NewBackBuffer()
{
    Ref<TSurface> back = Create<TSurface>();
    back->SetSize(kWidth, kHeight);
    return back;
}

void DrawBackground(TSurface& back)
{
    const TRect all{0, 0, kWidth, kHeight};
    back.DrawSurface(Scene().background.Get(), all, all, 255, kBlendNormal);
}

// The widget tree on a screen whose dirty rectangles fill the back buffer's dirty region.
struct TWidgetScene {
    TWidgetScene() : screen(Create<test::TTestScreen>()), back(NewBackBuffer()), root(Create<TVisualGroupWidget>())
    {
        const TScene& scene = Scene();
        screen->SetBackBuffer(back);
        root->SetName("root");
        root->SetVisible(true);
        root->SetTransparentLevel(255);
        screen->SetRoot(root);
        // Counts on across the groups, so that it matches the indexes in start and in the moves.
        int picture = 0;
        for (std::size_t g = 0; g < scene.groupOrigin.size(); ++g) {
            Ref<TVisualGroupWidget> group = Create<TVisualGroupWidget>();
            group->SetName("g" + std::to_string(g));
            group->SetVisible(true);
            group->SetAnchorLeft(scene.groupOrigin[g].x);
            group->SetAnchorTop(scene.groupOrigin[g].y);
            (void)root->GetWidgets()->AddWidget(group);
            for (int i = 0; i < kPerGroup; ++i, ++picture) {
                Ref<test::TSceneSprite> sprite = test::MakeSprite("p" + std::to_string(i), 0, 0, 1, 1, 0);
                sprite->SetPicture(Ref<TSurface>(scene.PictureOf(picture)));
                sprite->SetAnchorLeft(scene.start[static_cast<std::size_t>(picture)].x);
                sprite->SetAnchorTop(scene.start[static_cast<std::size_t>(picture)].y);
                (void)group->GetWidgets()->AddWidget(sprite);
                // Plain pointers, in the order the moves index them. They stay valid as long as no
                // sprite is taken out of its group.
                sprites.push_back(sprite.Get());
            }
        }
        // The reports from building the tree are cleared before the first painting, so that it is
        // not confined to them; the floor's constructor also paints with no dirty rectangle added.
        root->EndFrame(false, false);
        back->ClearDirtyRects();
        DrawBackground(*back);
        root->Draw(back.Get(), 0, 0);
    }
    // Takes the root off the screen while both still exist. The members are then released in
    // reverse order, the root before the screen.
    ~TWidgetScene() { screen->SetRoot(nullptr); }

    void Frame(int f)
    {
        for (const TMove& move : Scene().moves[static_cast<std::size_t>(f % kScheduleFrames)]) {
            IWidget* sprite = sprites[static_cast<std::size_t>(move.picture)];
            sprite->SetAnchorLeft(sprite->GetAnchorLeft() + move.dx);
            sprite->SetAnchorTop(sprite->GetAnchorTop() + move.dy);
        }
        // The order matters: the moves come first, EndFrame turns them into dirty rectangles, and
        // both drawing calls use that region. It is cleared last, or the next frame would repaint
        // these places too.
        root->Advance(10);
        root->EndFrame(false, false);
        screen->posted.clear();
        DrawBackground(*back);
        root->Draw(back.Get(), 0, 0);
        back->ClearDirtyRects();
    }

    Ref<test::TTestScreen> screen;
    Ref<TSurface> back;
    Ref<TVisualGroupWidget> root;
    std::vector<IWidget*> sprites; // held by their groups
};

// The same pictures as plain positions in z order, drawn with the surface's calls alone.
struct TFloorScene {
    TFloorScene() : back(NewBackBuffer())
    {
        const TScene& scene = Scene();
        for (int i = 0; i < kPictures; ++i) {
            const TPoint origin = scene.groupOrigin[static_cast<std::size_t>(i / kPerGroup)];
            const TPoint at = scene.start[static_cast<std::size_t>(i)];
            // The widget tree adds the group's origin to the sprite's anchors while drawing; here
            // the sum is made once, and moves then change the absolute position.
            position.push_back({origin.x + at.x, origin.y + at.y});
        }
        DrawBackground(*back);
        DrawPictures();
    }

    void DrawPictures()
    {
        const TScene& scene = Scene();
        // Index order is the tree's z order: groups as they were added, then the pictures within
        // each. Every picture is submitted, moved or not, because one that stood still may overlap
        // a repainted place.
        for (int i = 0; i < kPictures; ++i) {
            const TPoint p = position[static_cast<std::size_t>(i)];
            back->DrawSurface(scene.PictureOf(i), {0, 0, kSide, kSide}, {p.x, p.y, p.x + kSide, p.y + kSide}, 255,
                              kBlendNormal);
        }
    }

    void Frame(int f)
    {
        for (const TMove& move : Scene().moves[static_cast<std::size_t>(f % kScheduleFrames)]) {
            TPoint& p = position[static_cast<std::size_t>(move.picture)];
            // The old place is marked so that the background and its neighbours are restored, the
            // new one so that the picture appears there. A move of (2, -1) from (100, 50) marks
            // (100, 50, 116, 66) and (102, 49, 118, 65).
            AddClamped({p.x, p.y, p.x + kSide, p.y + kSide});
            p.x += move.dx;
            p.y += move.dy;
            AddClamped({p.x, p.y, p.x + kSide, p.y + kSide});
        }
        DrawBackground(*back);
        DrawPictures();
        back->ClearDirtyRects();
    }

    void AddClamped(const TRect& rect)
    {
        // A picture at x = -3 keeps columns 0 to 13. One wholly off the left edge, at x = -20,
        // would get left 0 and right -4, the case the IsEmpty test is there for.
        const TRect clamped{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, kWidth),
                            std::min(rect.bottom, kHeight)};
        if (!clamped.IsEmpty()) back->AddDirtyRect(clamped);
    }

    Ref<TSurface> back;
    std::vector<TPoint> position;
};

bool SameFrames(int frames)
{
    TWidgetScene widgets;
    TFloorScene floor;
    // Both scenes get the same frame number and so the same moves. The buffers are compared once,
    // after the last frame; each frame repaints just its dirty region, so a wrong pixel stays
    // until something covers it.
    for (int f = 0; f < frames; ++f) {
        widgets.Frame(f);
        floor.Frame(f);
    }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (widgets.back->GetPixel(x, y) != floor.back->GetPixel(x, y)) return false;
    return true;
}

void Tree2000Glint(benchmark::State& state)
{
    // One full pass of the schedule, before the timed loop, confirms that both cases do equal
    // work.
    if (!SameFrames(kScheduleFrames)) {
        state.SkipWithError("the widget tree and the floor drew different pixels");
        // SkipWithError does not leave the function, so the return keeps the timed loop from being
        // entered.
        return;
    }
    // A fresh scene, since the ones compared have already moved their pictures; its building is
    // not timed.
    TWidgetScene scene;
    int frame = 0;
    for (auto _ : state) scene.Frame(frame++);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Tree2000Glint)->Name("tree2000/glint");

void Tree2000Floor(benchmark::State& state)
{
    // Starts from the same positions as the widget case and steps through the same schedule, so
    // the two times can be set side by side.
    TFloorScene scene;
    int frame = 0;
    for (auto _ : state) scene.Frame(frame++);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Tree2000Floor)->Name("tree2000/floor");

} // namespace
} // namespace glint
