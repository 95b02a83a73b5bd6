// 10,000 live particles of one stochastic system on an 800 x 600 back buffer: 10 ms frames in
// which 100 particles are born and 100 die. particles10k/glint runs the widget layer: the
// system's update (motion, colour fades, deaths, emission, bounds), its end-of-frame report
// into the dirty region, and the drawing of that region (the background, then each particle
// through the snapshot of the system's template); its counters update_us and update_min_us
// are the update alone, the mean and the fastest frame. particles10k/floor blends the same
// sprite in the same colours at the same positions over the same dirty region with the
// surface's calls alone, replaying frames recorded from the widget run. Both count frames as
// items.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/foundation/random.h"
#include "engine/surface/surface.h"
#include "widgets/core/group_widget.h"
#include "widgets/particles/stochastic_particle_system.h"
#include "widgets/support/scene_sprite.h"
#include "widgets/support/test_screen.h"

namespace glint {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int32_t kFrame = 10;
constexpr int32_t kLifetime = 990; // ages 0 to 990: 100 frames of 100 particles alive
constexpr int32_t kPerSecond = 10000;
constexpr int kLiveParticles = 10000;
constexpr int kSide = 6;
constexpr int kWarmUpFrames = 120;
constexpr int kRecordedFrames = 32;
constexpr uint32_t kSeed = 2024;

Ref<TSurface> NewSurface(int width, int height, bool alpha)
{
    Ref<TSurface> surface = Create<TSurface>();
    surface->SetSize(width, height);
    surface->SetHasAlpha(alpha);
    return surface;
}

// A round spark: opaque in the middle, fading to its edge.
Ref<TSurface> SparkPicture()
{
    Ref<TSurface> spark = NewSurface(kSide, kSide, true);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const int dx = 2 * x + 1 - kSide;
            const int dy = 2 * y + 1 - kSide;
            const int d2 = dx * dx + dy * dy;
            const uint32_t alpha = d2 <= 8 ? 255u : d2 <= 20 ? 160u : d2 <= 36 ? 60u : 0u;
            spark->SetPixel(x, y, alpha << 24 | 0xFFFFFFu);
        }
    return spark;
}

TSurface& Background()
{
    static const Ref<TSurface> background = [] {
        Ref<TSurface> surface = NewSurface(kWidth, kHeight, false);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) surface->ScanLine(y)[x] = 0xFF000000u | ((x * 3) ^ (y * 5)) << 8;
        return surface;
    }();
    return *background;
}

void DrawBackground(TSurface& back)
{
    const TRect all{0, 0, kWidth, kHeight};
    back.DrawSurface(&Background(), all, all, 255, kBlendNormal);
}

struct TSpark {
    int32_t x;
    int32_t y;
    uint32_t colour;
};

struct TRecordedFrame {
    std::vector<TRect> dirty;
    std::vector<TSpark> sparks;
};

// The system in the middle of a screen, run until 10,000 particles live.
struct TParticleScene {
    TParticleScene()
        : screen(Create<test::TTestScreen>()), back(NewSurface(kWidth, kHeight, false)),
          root(Create<TVisualGroupWidget>()), system(Create<TStochasticParticleSystem>())
    {
        screen->SetBackBuffer(back);
        root->SetName("root");
        root->SetVisible(true);
        root->SetTransparentLevel(255);
        screen->SetRoot(root);
        system->SetName("sparks");
        system->SetVisible(true);
        system->SetTransparentLevel(255);
        system->SetEmissionX(kWidth / 2);
        system->SetEmissionY(kHeight / 3);
        system->SetEmissionRadius(40);
        system->SetEmissionCount(kPerSecond);
        system->SetSpeedMin(20);
        system->SetSpeedMax(220);
        system->SetLifetimeMin(kLifetime);
        system->SetLifetimeMax(kLifetime);
        system->SetGravityMin(0);
        system->SetGravityMax(120);
        system->SetColors(0xFFFFE080u, 0x20FF2000u);
        system->SetVariations(40, 30);
        Ref<test::TSceneSprite> spark = test::MakeSprite("spark", 0, 0, 1, 1, 0);
        spark->SetPicture(SparkPicture());
        (void)system->GetWidgets()->AddWidget(spark);
        (void)root->GetWidgets()->AddWidget(system);
        Randomize(kSeed);
        for (int f = 0; f < kWarmUpFrames; ++f) Frame();
    }
    ~TParticleScene() { screen->SetRoot(nullptr); }

    // The update's share of the frame, in seconds; record, when given, takes the dirty region
    // and the particles the frame draws.
    double Frame(TRecordedFrame* record = nullptr)
    {
        const auto start = std::chrono::steady_clock::now();
        root->Advance(kFrame);
        const auto updated = std::chrono::steady_clock::now();
        root->EndFrame(false, false);
        screen->posted.clear();
        if (record) Record(*record);
        DrawBackground(*back);
        root->Draw(back.Get(), 0, 0);
        back->ClearDirtyRects();
        return std::chrono::duration<double>(updated - start).count();
    }

    void Record(TRecordedFrame& record) const
    {
        const TRegion& region = back->GetDirtyRegion();
        for (int i = 0; i < region.GetCount(); ++i) {
            TRect rect;
            if (region.GetRect(i, rect)) record.dirty.push_back(rect);
        }
        for (const auto& particle : system->GetParticles()) {
            const TStochasticParticle* p = particle->AsStochastic();
            record.sparks.push_back({static_cast<int32_t>(p->x), static_cast<int32_t>(p->y), p->colour});
        }
    }

    Ref<test::TTestScreen> screen;
    Ref<TSurface> back;
    Ref<TVisualGroupWidget> root;
    Ref<TStochasticParticleSystem> system;
};

// Frames of the widget run as the floor replays them, the back buffer before them and after.
struct TRecording {
    TRecording()
    {
        TParticleScene scene;
        live = scene.system->GetCount();
        mask = scene.system->GetChildren()->GetWidgetByIndex(0)->GetImage();
        start = Copy(*scene.back);
        frames.resize(kRecordedFrames);
        for (TRecordedFrame& frame : frames) scene.Frame(&frame);
        end = Copy(*scene.back);
    }

    static Ref<TSurface> Copy(TSurface& surface)
    {
        Ref<TSurface> copy = NewSurface(surface.GetWidth(), surface.GetHeight(), surface.GetHasAlpha());
        const TRect all{0, 0, surface.GetWidth(), surface.GetHeight()};
        copy->DrawSurface(&surface, all, all, 255, kBlendNormal);
        return copy;
    }

    int live = 0;
    Ref<ISurface> mask;
    Ref<TSurface> start;
    Ref<TSurface> end;
    std::vector<TRecordedFrame> frames;
};

const TRecording& Recording()
{
    static const TRecording recording;
    return recording;
}

struct TFloorScene {
    TFloorScene() : back(TRecording::Copy(*Recording().start)) {}

    void Frame(int f)
    {
        const TRecording& recording = Recording();
        const TRecordedFrame& frame = recording.frames[static_cast<std::size_t>(f % kRecordedFrames)];
        for (const TRect& rect : frame.dirty) back->AddDirtyRect(rect);
        DrawBackground(*back);
        ISurface* mask = recording.mask.Get();
        const int32_t w = mask->GetWidth();
        const int32_t h = mask->GetHeight();
        for (const TSpark& spark : frame.sparks)
            back->DrawColor(spark.colour, mask, {0, 0, w, h}, {spark.x, spark.y, spark.x + w, spark.y + h}, 255,
                            kBlendNormal);
        back->ClearDirtyRects();
    }

    Ref<TSurface> back;
};

bool FloorDrawsTheWidgetRunsPixels()
{
    const TRecording& recording = Recording();
    if (!recording.mask || recording.live != kLiveParticles) return false;
    TFloorScene floor;
    for (int f = 0; f < kRecordedFrames; ++f) floor.Frame(f);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (floor.back->GetPixel(x, y) != recording.end->GetPixel(x, y)) return false;
    return true;
}

void Particles10kGlint(benchmark::State& state)
{
    if (!FloorDrawsTheWidgetRunsPixels()) {
        state.SkipWithError("the floor does not draw the widget run's pixels, or the run is not at 10,000");
        return;
    }
    TParticleScene scene;
    double update = 0;
    int64_t live = 0;
    double best = 1;
    for (auto _ : state) {
        const double u = scene.Frame();
        best = std::min(best, u);
        update += u;
        live += scene.system->GetCount();
    }
    state.SetItemsProcessed(state.iterations());
    const double frames = static_cast<double>(state.iterations());
    state.counters["update_us"] = benchmark::Counter(update * 1e6 / frames);
    state.counters["update_min_us"] = benchmark::Counter(best * 1e6);
    state.counters["live"] = benchmark::Counter(static_cast<double>(live) / frames);
}
BENCHMARK(Particles10kGlint)->Name("particles10k/glint");

void Particles10kFloor(benchmark::State& state)
{
    TFloorScene scene;
    int frame = 0;
    for (auto _ : state) scene.Frame(frame++);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Particles10kFloor)->Name("particles10k/floor");

} // namespace
} // namespace glint
