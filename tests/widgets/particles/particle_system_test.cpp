// Particle systems: emission per frame and in fixed steps, straight motion with gravity,
// lifetimes, colour fades, seeded runs against the documented draws, drawing through the
// template's snapshot, bounds and reports, Monte-Carlo sources, and what bad data cannot do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "engine/foundation/convert.h"
#include "engine/foundation/random.h"
#include "widgets/core/core_fixture.h"
#include "widgets/particles/stochastic_particle_system.h"

namespace glint::test {
namespace {

// Color -1 is opaque white, so a particle's own colour comes out unchanged, and the 2 x 2 size
// explains the rectangles expected below. Visible is set to yes on purpose: a test checks that the
// system hides its template all the same.
constexpr char kTemplate[] =
    R"(<widgets><widget type="scene_sprite" name="spark" visible="yes" width="2" height="2" color="-1"/></widgets>)";
// Particles that outlive every test.
constexpr char kLongLived[] = R"(lifetime_min="100000" lifetime_max="100000" )";

// The tests share one screen per test case object. Those that go through several systems mark each
// one dead and run a frame of 0 ms before loading the next, which again is called "sparks".
class ParticleTest : public WidgetTest {
protected:
    // A system named "sparks" in the root, by default with a 2 x 2 white template.
    template <class S = TStochasticParticleSystem>
    S* Load(const std::string& attributes, const std::string& children = kTemplate)
    {
        // The attributes go in as raw text, so each one needs its own quotes and a space before
        // the next. S supplies the type key, which lets the same helper load the Monte-Carlo
        // system.
        const std::string xml = R"(<widget type=")" + std::string(S::kTypeKey) + R"(" name="sparks" visible="yes" )" +
                                attributes + ">" + children + "</widget>";
        Ref<S> system = LoadWidget<S>(xml);
        EXPECT_TRUE(system) << xml;
        // The local reference ends here, and the tests go on with the plain pointer. It may be
        // used only while the root keeps the system, so not after the system is marked dead and a
        // frame has run.
        return system ? Add(system) : nullptr;
    }

    // The system's one particle, emitted in a first frame of 10 ms at 100 per second.
    static TStochasticParticle* EmitOne(TTestScreen& screen, TStochasticParticleSystem& system)
    {
        // 100 per second over 10 ms is exactly one particle. Setting the rate back to 0 keeps
        // later frames from adding more. It needs a system without fixed steps and with a lifetime
        // above 0, as otherwise nothing is added.
        system.SetEmissionCount(100);
        screen.Frame(10);
        system.SetEmissionCount(0);
        EXPECT_EQ(system.GetCount(), 1);
        // Null if the count is wrong, so callers assert on the result. The pointer belongs to the
        // system's list and is good only while the particle lives.
        return system.GetCount() == 1 ? system.GetParticles()[0]->AsStochastic() : nullptr;
    }

    static std::vector<int> CountsOver(TTestScreen& screen, TParticleSystem& system, int frames, int32_t dt)
    {
        std::vector<int> counts;
        for (int f = 0; f < frames; ++f) {
            screen.Frame(dt);
            counts.push_back(system.GetCount());
        }
        return counts;
    }
};

TEST_F(ParticleTest, EmissionFollowsTheFramesOrTheFixedSteps)
{
    struct Case {
        const char* what;
        int count;
        int step;
        int32_t dt;
        std::vector<int> counts; // after each frame
    };
    // A fraction left by rounding is not carried over: 50 per second in 10 ms frames gives 0.5,
    // rounded to 0 every time, and so never emits. Steps do carry their time: 10 ms holds three
    // steps of 3 and leaves 1, then 11 leaves 2, then 12 makes four steps, which at 3 particles
    // per step gives 9, 18, 30.
    const Case cases[] = {
        {"50 per second in 10 ms frames: round(0.5) is 0", 50, 0, 10, {0, 0, 0, 0}},
        {"the same with 20 ms steps: one per step", 50, 20, 10, {0, 1, 1, 2, 2, 3}},
        {"30 ms steps in 10 ms frames: Emit(30) every third frame", 100, 30, 10, {0, 0, 3, 3, 3, 6}},
        {"3 ms steps in 10 ms frames: 3, 3, then 4 steps", 1000, 3, 10, {9, 18, 30, 39}},
        {"no steps: every frame", 1000, 0, 16, {16, 32, 48}},
        {"1.5 rounds to 2", 60, 0, 25, {2, 4, 6}},
        {"a negative rate emits nothing", -500, 0, 10, {0, 0}},
        {"a negative step means none", 1000, -5, 10, {10, 20}},
    };
    for (const Case& c : cases) {
        TStochasticParticleSystem* system =
            Load(kLongLived + std::string(R"(emission_count=")") + std::to_string(c.count) + R"(" delta_step=")" +
                 std::to_string(c.step) + R"(")");
        ASSERT_NE(system, nullptr);
        // The whole list of counts is compared, so a particle emitted one frame early or late
        // shows up even when the final total is right.
        EXPECT_EQ(CountsOver(*screen, *system, static_cast<int>(c.counts.size()), c.dt), c.counts) << c.what;
        system->SetDead(true);
        screen->Frame(0);
    }
}

TEST_F(ParticleTest, AFrameThatStepsRunsTheClockInWholeStepsAndOneWithoutKeepsItsTime)
{
    TStochasticParticleSystem* system = Load(std::string(kLongLived) + R"(emission_count="100" delta_step="30")");
    ASSERT_NE(system, nullptr);
    // Frames 3 and 6 step: the clock goes back by the frame's 10 ms and on by the step's 30.
    const int32_t clocks[] = {10, 20, 50, 60, 70, 100};
    // Third frame: 20 + 10 - 10 + 30 = 50. Sixth frame: 70 + 10 - 10 + 30 = 100. The clock
    // therefore reads 100 after only 60 ms of frames, which matters to anything driven by it.
    for (const int32_t clock : clocks) {
        screen->Frame(10);
        EXPECT_EQ(system->GetCurrentTime(), clock);
    }
}

TEST_F(ParticleTest, ParticlesMoveAlongStraightLinesWithGravity)
{
    struct Case {
        int direction;
        int speed;
        int gravity;
        int emissionX;
        int emissionY;
        int32_t age;
        double x;
        double y;
    };
    // The fall is gravity * t * t / 2 with t in seconds: 200 * 0.25 / 2 = 25 after 500 ms. It is
    // rounded apart from the straight motion, so in the last case two halves both become 0, where
    // their sum would have given 1.
    const Case cases[] = {
        {0, 100, 0, 0, 0, 500, 50, 0},      // 50 px right after 500 ms
        {0, 100, 200, 0, 0, 500, 50, 25},   // and 25 lower with gravity 200
        {0, 100, -200, 0, 0, 500, 50, -25}, // gravity upwards
        {90, 100, 0, 0, 0, 500, 0, 50},     // 90 degrees is down on the screen
        {180, 60, 0, 5, -3, 250, -10, -3},  // from the emission centre
        {45, 100, 0, 0, 0, 1000, 71, 71},   // 70.71 rounds up
        {0, 5, 0, 0, 0, 100, 0, 0},         // 0.5 rounds to even: 0
        {0, 5, 0, 0, 0, 300, 2, 0},         // 1.5 rounds to even: 2
        {0, 0, 100, 0, 0, 100, 0, 0},       // the fall 0.5 rounds to 0
        {0, 0, 100, 0, 0, 300, 0, 4},       // and 4.5 to 4, by itself
        {90, 5, 100, 0, 0, 100, 0, 0},      // 0.5 + 0.5: each term rounds alone
    };
    for (const Case& c : cases) {
        // Equal minimum and maximum and a spread of 0 leave nothing to chance, and the emission
        // radius keeps its default of 0, so the particle starts exactly at the emission centre.
        const std::string motion = R"(spread="0" direction=")" + std::to_string(c.direction) + R"(" speed_min=")" +
                                   std::to_string(c.speed) + R"(" speed_max=")" + std::to_string(c.speed) +
                                   R"(" gravity_min=")" + std::to_string(c.gravity) + R"(" gravity_max=")" +
                                   std::to_string(c.gravity) + R"(" emission_x=")" + std::to_string(c.emissionX) +
                                   R"(" emission_y=")" + std::to_string(c.emissionY) + R"(" )";
        TStochasticParticleSystem* system = Load(kLongLived + motion);
        ASSERT_NE(system, nullptr);
        TStochasticParticle* particle = EmitOne(*screen, *system);
        ASSERT_NE(particle, nullptr);
        EXPECT_EQ(particle->x, c.emissionX) << "born at the start, age 0";
        EXPECT_EQ(particle->age, 0);
        // The whole age passes in a single frame. Position depends on the start and the age rather
        // than on the frames in between, so the expected values need no steps.
        screen->Frame(c.age);
        EXPECT_EQ(particle->x, c.x) << "direction " << c.direction << " speed " << c.speed << " age " << c.age;
        EXPECT_EQ(particle->y, c.y) << "direction " << c.direction << " gravity " << c.gravity << " age " << c.age;
        system->SetDead(true);
        screen->Frame(0);
    }
}

TEST_F(ParticleTest, AParticleLivesWhileItsAgeIsAtMostItsLifetime)
{
    TStochasticParticleSystem* system = Load(R"(lifetime_min="100" lifetime_max="100")");
    ASSERT_NE(system, nullptr);
    ASSERT_NE(EmitOne(*screen, *system), nullptr);
    // Ages 50, 100 (still alive), 150 (removed in that update).
    EXPECT_EQ(CountsOver(*screen, *system, 3, 50), (std::vector<int>{1, 1, 0}));
}

TEST_F(ParticleTest, ColoursFadeFromTheStartColourToTheEndColourOverTheLifetime)
{
    // Start 0xFF8000 with alpha 200, end 0x0000FF with alpha 0, no variation.
    TStochasticParticleSystem* system = Load(
        R"(lifetime_min="1000" lifetime_max="1000" color_start="$00FF8000" alfa_start="200" )"
        R"(color_end="$FF0000FF" alfa_end="0")");
    ASSERT_NE(system, nullptr);
    TStochasticParticle* particle = EmitOne(*screen, *system);
    ASSERT_NE(particle, nullptr);
    // 200 is 0xC8 and takes the place of the 00 written in color_start. In the same way
    // alfa_end="0" overrides the FF of color_end, which is why the last step expects alpha 0.
    EXPECT_EQ(particle->startColour, 0xC8FF8000u) << "alfa_start replaces the colour's alpha";
    EXPECT_EQ(particle->colour, particle->startColour);
    struct Step {
        int32_t dt;
        uint32_t colour;
    };
    const Step steps[] = {
        {250, 0x96BF6040u},  // 255 - 63.75 -> 191, 128 - 32 -> 96, 63.75 -> 64, 200 - 50 -> 150
        {250, 0x647F4080u},  // halves round to even: 127.5 -> 128 down from 255 gives 127, up from 0 gives 128
        {500, 0x000000FFu},  // the end colour at the end of its life
    };
    for (const Step& s : steps) {
        // The frames add up to ages 250, 500 and 1000. Each colour is reckoned from startColour
        // and the age; fading on from the last shown colour would pile up rounding errors.
        screen->Frame(s.dt);
        EXPECT_EQ(particle->colour, s.colour) << "age " << particle->age;
    }
}

TEST_F(ParticleTest, WithoutVariationEveryParticleStartsWithColorStart)
{
    TStochasticParticleSystem* system = Load(std::string(kLongLived) +
                                             R"(emission_count="1000" color_start="$12345678" alfa_start="9" )"
                                             R"(color_end="$FFFFFFFF" spread="360" speed_min="0" speed_max="50")");
    ASSERT_NE(system, nullptr);
    screen->Frame(50);
    ASSERT_EQ(system->GetCount(), 50);
    // 1000 per second over 50 ms gives the 50 particles. Spread and speed do vary here, which
    // shows that those draws leave the colour alone. Alpha 9 replaces the 12 of the given colour.
    for (const auto& particle : system->GetParticles()) EXPECT_EQ(particle->AsStochastic()->startColour, 0x09345678u);
}

// --- seeded runs ----------------------------------------------------------------------------------

// What a particle draws, in the documented order, and where it is at an age.
struct TDrawnParticle {
    int32_t x = 0;
    int32_t y = 0;
    int32_t lifetime = 0;
    double velocityX = 0;
    double velocityY = 0;
    int32_t gravity = 0;
    uint32_t colour = 0;
};

// Serves both as the data for a real system and as the model that predicts it, so the two cannot
// drift apart. The gravity range is reversed on purpose, and the odd spread of 91 makes the
// whole-number halving matter.
struct TSeededSystem {
    int radius = 6;
    int emissionX = 20;
    int emissionY = 10;
    int lifetimeMin = 60;
    int lifetimeMax = 400;
    int speedMin = 10;
    int speedMax = 90;
    int direction = 45;
    int spread = 91;
    int gravityMin = 150;
    int gravityMax = -50;
    uint32_t colorStart = 0x40204060u;
    uint32_t colorEnd = 0xF0E0C0A0u;
    int colorVariation = 100;
    int alfaVariation = 50;

    // The cast to a signed value makes colours with a high top bit negative numbers in the text.
    // Alpha is written a second time on its own because alfa_start and alfa_end replace the alpha
    // in the colours.
    std::string Attributes() const
    {
        auto attribute = [](const char* name, int64_t value) {
            return std::string(name) + "=\"" + std::to_string(value) + "\" ";
        };
        return attribute("emission_radius", radius) + attribute("emission_x", emissionX) +
               attribute("emission_y", emissionY) + attribute("lifetime_min", lifetimeMin) +
               attribute("lifetime_max", lifetimeMax) + attribute("speed_min", speedMin) +
               attribute("speed_max", speedMax) + attribute("direction", direction) + attribute("spread", spread) +
               attribute("gravity_min", gravityMin) + attribute("gravity_max", gravityMax) +
               attribute("color_start", static_cast<int32_t>(colorStart)) + attribute("alfa_start", colorStart >> 24) +
               attribute("color_end", static_cast<int32_t>(colorEnd)) + attribute("alfa_end", colorEnd >> 24) +
               attribute("color_variation", colorVariation) + attribute("alfa_variation", alfaVariation);
    }

    static int Byte(uint32_t colour, int shift) { return static_cast<int>(colour >> shift & 0xFF); }

    // The order of the Random calls is what is being tested: angle, distance, lifetime, speed,
    // direction, gravity, colour, alpha. Swapping two of them, or adding one, shifts every later
    // draw and breaks the match with the system. Each draw has its own statement, so the order
    // does not depend on how an expression is evaluated.
    TDrawnParticle Draw() const
    {
        constexpr double kDegree = std::numbers::pi / 180;
        TDrawnParticle p;
        const double a = Random(360) * kDegree;
        const int d = Random(radius);
        // The offset is rounded before the centre is added, so particles start on whole pixels.
        p.x = RoundHalfEven(std::cos(a) * d) + emissionX;
        p.y = RoundHalfEven(std::sin(a) * d) + emissionY;
        p.lifetime = lifetimeMin + Random(lifetimeMax - lifetimeMin);
        const int speed = speedMin + Random(speedMax - speedMin);
        // 91 / 2 is 45 in whole numbers, so a draw of 0 gives direction 45 - 45 = 0, not -0.5.
        const int dir = direction + Random(spread) - spread / 2;
        // A reversed gravity range is still used in full: with 150 and -50 it is -50 +
        // Random(200). Speed and lifetime are handled differently: their difference goes to Random
        // with its sign.
        p.gravity = std::min(gravityMin, gravityMax) + Random(std::abs(gravityMax - gravityMin));
        p.velocityX = std::cos(dir * kDegree) * speed;
        p.velocityY = std::sin(dir * kDegree) * speed;
        // One draw serves red, green and blue, so a varied colour lies on the straight line
        // between start and end. A channel going from 0x20 to 0xE0 at half the way is 32 + 96 =
        // 128. Alpha gets a draw of its own below.
        const double v = Random(colorVariation) / 100.0;
        for (const int shift : {16, 8, 0}) {
            const int s = Byte(colorStart, shift);
            p.colour |= static_cast<uint32_t>(s + RoundHalfEven((Byte(colorEnd, shift) - s) * v)) << shift;
        }
        const int as = Byte(colorStart, 24);
        // Here the product is taken before dividing by 100, while the colour channels divide
        // first. In floating point the two orders can differ in the last digit, enough to tip a
        // value that lies on a half.
        p.colour |= static_cast<uint32_t>(as + RoundHalfEven((Byte(colorEnd, 24) - as) * Random(alfaVariation) / 100.0))
                    << 24;
        return p;
    }

    // Predicts position and colour from the values at birth alone, so the model needs no history
    // of frames. It relies on a lifetime above 0, which lifetimeMin = 60 ensures, since the fade
    // divides by it.
    TDrawnParticle At(const TDrawnParticle& born, int32_t age) const
    {
        TDrawnParticle p = born;
        p.x = RoundHalfEven(born.velocityX * age / 1000) + born.x;
        // Dividing by 1000000 turns square milliseconds into square seconds: age 400 with gravity
        // 150 falls 24 / 2 = 12 pixels. Multiplying in double matters for long lives, as age * age
        // leaves 32 bits from 46341 ms on.
        p.y = RoundHalfEven(double(age) * age * born.gravity / 1000000 / 2) +
              RoundHalfEven(born.velocityY * age / 1000) + born.y;
        // The channels are joined with OR, so the copied birth colour has to be cleared first.
        p.colour = 0;
        for (const int shift : {24, 16, 8, 0}) {
            const int s = Byte(born.colour, shift);
            const int fade = RoundHalfEven(double(Byte(colorEnd, shift) - s) * age / born.lifetime);
            p.colour |= static_cast<uint32_t>(s + fade) << shift;
        }
        return p;
    }
};

TEST_F(ParticleTest, ASeededRunMakesTheDocumentedDrawsAndReplaysExactly)
{
    constexpr int32_t kFrame = 20;
    constexpr int kPerFrame = 4; // 200 per second
    const TSeededSystem model;
    for (const uint32_t seed : {1u, 7u, 2024u}) {
        TStochasticParticleSystem* system = Load(model.Attributes() + R"(emission_count="200")");
        ASSERT_NE(system, nullptr);
        std::vector<std::vector<TDrawnParticle>> born(30); // per frame
        // The model makes all its draws for 30 frames ahead, then the generator gets the same seed
        // again for the system. This works only if the system draws nothing except at births, four
        // per frame in order; any other use of the generator during the frames would shift the
        // sequence.
        Randomize(seed);
        for (std::vector<TDrawnParticle>& frame : born)
            for (int i = 0; i < kPerFrame; ++i) frame.push_back(model.Draw());
        Randomize(seed);
        int frame = 0;
        for (const int chosen : {1, 3, 8, 15, 22, 30}) {
            // The frame counter carries on from one checkpoint to the next, so the system runs
            // through 30 frames once and is inspected on the way, never restarted.
            for (; frame < chosen; ++frame) screen->Frame(kFrame);
            // Born in frame k (1-based), a particle is (chosen - k) frames old; alive while at
            // most its lifetime, in the order of birth.
            std::vector<TDrawnParticle> expected;
            for (int k = 1; k <= chosen; ++k)
                for (const TDrawnParticle& p : born[static_cast<std::size_t>(k - 1)]) {
                    // A particle born in the frame just run has age 0. At checkpoint 30, one born
                    // in frame 28 is 40 ms old and still alive, as lifetimes start at 60.
                    const int32_t age = (chosen - k) * kFrame;
                    if (age <= p.lifetime) expected.push_back(model.At(p, age));
                }
            // This has to stop the test on a mismatch, since the loop below uses the expected
            // index on the system's own list.
            ASSERT_EQ(system->GetCount(), static_cast<int32_t>(expected.size()))
                << "seed " << seed << " frame " << chosen;
            for (std::size_t i = 0; i < expected.size(); ++i) {
                const TStochasticParticle* p = system->GetParticles()[i]->AsStochastic();
                ASSERT_NE(p, nullptr);
                EXPECT_EQ(p->x, expected[i].x) << "seed " << seed << " frame " << chosen << " particle " << i;
                EXPECT_EQ(p->y, expected[i].y) << "seed " << seed << " frame " << chosen << " particle " << i;
                EXPECT_EQ(p->colour, expected[i].colour) << "seed " << seed << " frame " << chosen << " particle " << i;
            }
        }
        system->SetDead(true);
        screen->Frame(0);
    }
}

TEST_F(ParticleTest, TheSameSeedGivesTheSameParticlesAndAnotherSeedOthers)
{
    const auto run = [&](uint32_t seed) {
        TStochasticParticleSystem* system = Load(TSeededSystem().Attributes() + R"(emission_count="300")");
        // Seeding comes after loading, so any draw made while loading cannot shift the run.
        Randomize(seed);
        for (int f = 0; f < 12; ++f) screen->Frame(16);
        std::vector<double> positions;
        for (const auto& p : system->GetParticles()) {
            positions.push_back(p->x);
            positions.push_back(p->y);
        }
        system->SetDead(true);
        screen->Frame(0);
        return positions;
    };
    const std::vector<double> first = run(99);
    // Without this check two empty runs would count as equal, and the comparison below would prove
    // nothing.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(run(99), first);
    EXPECT_NE(run(100), first);
}

// --- drawing, bounds and reports --------------------------------------------------------------------

TEST_F(ParticleTest, EachParticleIsTheTemplatesPictureInItsColourAtTheSystemsAnchor)
{
    TStochasticParticleSystem* system =
        Load(std::string(kLongLived) + R"(speed_min="0" speed_max="0" emission_x="3" emission_y="4" )"
                                       R"(color_start="$FF0000FF" anchor_left="10" anchor_top="20")");
    ASSERT_NE(system, nullptr);
    auto* spark = dynamic_cast<TSceneSprite*>(system->FindWidget("spark").Get());
    ASSERT_NE(spark, nullptr);
    EXPECT_FALSE(spark->GetVisible()) << "a template is never shown";
    // Before the first particle the bounds are this fixed empty rectangle, not a point at the
    // anchor.
    EXPECT_EQ(system->GetBounds(), (TRect{-1, -1, -1, -1}));
    system->SetEmissionCount(1000);
    screen->Frame(40);
    ASSERT_EQ(system->GetCount(), 40);
    // Anchor plus particle position gives the top left corner, 10 + 3 and 20 + 4, and the
    // template's size of 2 gives the other one. All 40 particles stand on the same spot, so the
    // box is no larger than one picture.
    EXPECT_EQ(system->GetBounds(), (TRect{13, 24, 15, 26}));
    EXPECT_EQ(system->GetProperty("width").ToInt(), 0) << "the size is what data says, not the particles'";

    Ref<TSurface> surface = Create<TSurface>();
    surface->SetSize(32, 32);
    const int drawsBefore = spark->drawCount;
    system->Draw(surface.Get(), 10, 20);
    EXPECT_EQ(spark->drawCount, drawsBefore + 1) << "one snapshot per drawing, not per particle";
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool inside = x >= 13 && x < 15 && y >= 24 && y < 26;
            // Forty opaque copies on top of each other still give pure blue, and the pixels around
            // them must remain untouched.
            EXPECT_EQ(surface->GetPixel(x, y), inside ? 0xFF0000FFu : 0u) << x << ", " << y;
        }

    // Moved after its update, the system reports where it now draws.
    system->SetAnchorLeft(15.5);
    // No frame runs in between, so the bounds must be worked out from the current anchor. 15.5
    // rounded to 16 and then moved by 3 gives 19; rounding the sum 18.5 to even would give 18.
    EXPECT_EQ(system->GetBounds(), (TRect{19, 24, 21, 26}));
}

TEST_F(ParticleTest, ASystemWithoutTemplateEmitsButDrawsNothingAndKeepsItsEmptyBounds)
{
    TStochasticParticleSystem* system = Load(std::string(kLongLived) + R"(emission_count="1000")", "");
    ASSERT_NE(system, nullptr);
    screen->Frame(20);
    EXPECT_EQ(system->GetCount(), 20);
    // The particles are counted and age as usual; only the picture is missing, so bounds stay
    // empty and drawing leaves the surface at 0.
    EXPECT_EQ(system->GetProperty("count").ToInt(), 20);
    EXPECT_EQ(system->GetBounds(), (TRect{-1, -1, -1, -1}));
    Ref<TSurface> surface = Create<TSurface>();
    surface->SetSize(8, 8);
    system->Draw(surface.Get(), 0, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(surface->GetPixel(x, y), 0u);
}

TEST_F(ParticleTest, ASystemReportsItsRectangleEveryFrameWhileItHasParticles)
{
    TStochasticParticleSystem* system = Load(R"(lifetime_min="50" lifetime_max="50" speed_min="0" speed_max="0")");
    ASSERT_NE(system, nullptr);
    // Empties the list after reading it, so each call returns only what was posted since the
    // previous one. Empty rectangles are left out, as they cover nothing on the screen.
    const auto drawnPosts = [&] {
        std::vector<TRect> posts;
        for (const TRect& rect : screen->posted)
            if (!rect.IsEmpty()) posts.push_back(rect);
        screen->posted.clear();
        return posts;
    };
    // The posts of this first frame are thrown away, so that whatever adding the system causes
    // does not count in the checks that follow.
    screen->Frame(10);
    (void)drawnPosts();
    screen->Frame(10);
    EXPECT_TRUE(drawnPosts().empty()) << "nothing to report";
    ASSERT_NE(EmitOne(*screen, *system), nullptr);
    (void)drawnPosts();
    struct Expect {
        int count;
        std::vector<TRect> posted;
    };
    // The still particle, born in the frame before: reported anew each frame (left and
    // covered), gone once it is 60 ms old, whereupon the rectangle it left is reported once.
    const std::vector<Expect> frames = {
        {1, {{0, 0, 2, 2}, {0, 0, 2, 2}}},
        {1, {{0, 0, 2, 2}, {0, 0, 2, 2}}},
        {0, {{0, 0, 2, 2}}},
        {0, {}},
    };
    for (const Expect& e : frames) {
        // The particle is 20, 40 and then 60 ms old, against a lifetime of 50. The first two
        // frames post the old and the new rectangle although they are equal; the third has only an
        // old one, and the fourth has nothing left to post.
        screen->Frame(20);
        EXPECT_EQ(system->GetCount(), e.count);
        EXPECT_EQ(drawnPosts(), e.posted);
    }
}

// --- Monte-Carlo ------------------------------------------------------------------------------------

class MonteCarloTest : public ParticleTest {
protected:
    // A 4 x 2 source at (10, 20) whose pixels have alpha 10 except (3, 1), whose alpha is given.
    TSceneSprite* AddSource(uint32_t alpha)
    {
        // Alpha 10 lies below the limit for a starting point, so (3, 1) is the one pixel that can
        // qualify. With the sprite at (10, 20) a particle born there starts at (13, 21).
        Ref<TSurface> picture = Create<TSurface>();
        picture->SetSize(4, 2);
        picture->SetHasAlpha(true);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) picture->SetPixel(x, y, 0x0A112233u);
        picture->SetPixel(3, 1, alpha << 24 | 0x445566u);
        Ref<TSceneSprite> source = MakeSprite("source", 10, 20, 1, 1, 0);
        source->SetPicture(picture);
        return Add(source);
    }
};

TEST_F(MonteCarloTest, ParticlesStartAtSourcePixelsOfAlphaTwentyOrMore)
{
    struct Case {
        uint32_t alpha;
        bool emits;
    };
    // 19 and 20 stand on either side of the limit; 0 and 255 are the ends of the range.
    const Case cases[] = {{0, false}, {19, false}, {20, true}, {255, true}};
    for (const Case& c : cases) {
        TSceneSprite* source = AddSource(c.alpha);
        // The emission centre and radius are given values that would put particles far from the
        // source, so a start at (13, 21) shows that neither is used.
        auto* system = Load<TMonteCarloParticleSystem>(std::string(kLongLived) +
                                                       R"(speed_min="0" speed_max="0" emission_x="50" )"
                                                       R"(emission_radius="30" emission_count="1000")");
        ASSERT_NE(system, nullptr);
        system->SetProperty("widget", TVariant(Ref<IWidget>(source)));
        ASSERT_NE(system->GetSourcePicture(), nullptr);
        Randomize(5);
        screen->Frame(100);
        if (!c.emits) {
            EXPECT_EQ(system->GetCount(), 0) << "alpha " << c.alpha;
        } else {
            // Eight picks among eight pixels miss the one pixel now and then.
            EXPECT_GT(system->GetCount(), 30) << "alpha " << c.alpha;
            // 1000 per second over 100 ms makes 100 tries. One try misses the single good pixel
            // eight times with a chance of (7/8)^8, about 0.34, so around 66 particles are to be
            // expected. The limits are wide, and the fixed seed makes the result repeatable.
            EXPECT_LT(system->GetCount(), 100) << "alpha " << c.alpha;
        }
        for (const auto& particle : system->GetParticles()) {
            const TStochasticParticle* p = particle->AsStochastic();
            EXPECT_EQ(p->startX, 13) << "the pixel plus the source's left, not the emission centre";
            EXPECT_EQ(p->startY, 21);
            EXPECT_EQ(p->startColour >> 24, c.alpha) << "the pixel's alpha, without variation";
        }
        system->SetDead(true);
        // The source is retired with its system, so the next case does not start with two widgets
        // named "source".
        source->SetDead(true);
        screen->Frame(0);
    }
}

TEST_F(MonteCarloTest, TheAlphaVariationLowersThePixelsAlpha)
{
    TSceneSprite* source = AddSource(30);
    auto* system =
        Load<TMonteCarloParticleSystem>(std::string(kLongLived) + R"(alfa_variation="60" emission_count="1000")");
    ASSERT_NE(system, nullptr);
    system->SetProperty("widget", TVariant(Ref<IWidget>(source)));
    screen->Frame(200);
    ASSERT_GT(system->GetCount(), 0);
    bool clamped = false;
    for (const auto& particle : system->GetParticles()) {
        const uint32_t alpha = particle->AsStochastic()->startColour >> 24;
        // The alpha is a byte taken out of an unsigned colour. A difference below 0 that wrapped
        // round would show up as a large value and fail here.
        EXPECT_LE(alpha, 30u);
        clamped = clamped || alpha == 0;
    }
    // About half of the draws from 60 exceed the pixel's 30, so among the many particles of this
    // frame some must have reached 0.
    EXPECT_TRUE(clamped) << "30 - random(60) below 0 is kept at 0";
}

TEST_F(MonteCarloTest, ASourceIsOnlyAWidgetAndDetachDropsIt)
{
    auto* system = Load<TMonteCarloParticleSystem>(std::string(kLongLived) + R"(emission_count="1000")");
    ASSERT_NE(system, nullptr);
    screen->Frame(20);
    EXPECT_EQ(system->GetCount(), 0) << "no source, no particles";
    // A value that is no widget is ignored both with and without a source in place: here nothing
    // is set, and further down the text leaves the earlier source as it was.
    system->SetProperty("widget", TVariant(5));
    EXPECT_EQ(system->GetSourcePicture(), nullptr);
    system->SetProperty("widget", TVariant(Ref<IWidget>(AddSource(255))));
    ASSERT_NE(system->GetSourcePicture(), nullptr);
    system->SetProperty("widget", TVariant("not a widget"));
    EXPECT_NE(system->GetSourcePicture(), nullptr) << "another value changes nothing";
    // Detaching drops the source, so a system taken out of its tree does not go on using the other
    // widget's picture.
    system->Detach();
    EXPECT_EQ(system->GetSourcePicture(), nullptr);
}

// --- data ----------------------------------------------------------------------------------------------

TEST_F(ParticleTest, DataCannotOverfillOrBreakASystem)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* what;
        std::string attributes;
        int32_t dt;
        int count; // after two frames
    };
    // The reversed case gets a lifetime of 500, the stated minimum, so the 10 particles of each 10
    // ms frame are all alive after two. In the last case a 1 ms step at one per second gives
    // 0.001, which rounds to 0; what counts there is that the frame ends at all.
    const Case cases[] = {
        {"a rate beyond the cap", std::string(kLongLived) + R"(emission_count="2147483647")", 1000,
         TParticleSystem::kMaxParticles},
        {"a lifetime of 0 is never added", R"(emission_count="1000" lifetime_min="0" lifetime_max="0")", 10, 0},
        {"nor a negative one", R"(emission_count="1000" lifetime_min="-50" lifetime_max="-10")", 10, 0},
        {"reversed ranges give their minimum", R"(emission_count="1000" lifetime_min="500" lifetime_max="10" )"
                                               R"(speed_min="90" speed_max="-90" spread="-30")", 10, 20},
        {"a one-millisecond step in a frame of 24 days", std::string(kLongLived) +
                                                             R"(emission_count="1" delta_step="1")", kMax, 0},
    };
    for (const Case& c : cases) {
        TStochasticParticleSystem* system = Load(c.attributes);
        ASSERT_NE(system, nullptr);
        screen->Frame(c.dt);
        // The second frame matters for the longest one: twice 2147483647 ms no longer fits in a
        // signed 32-bit clock.
        screen->Frame(c.dt);
        EXPECT_EQ(system->GetCount(), c.count) << c.what;
        for (const auto& particle : system->GetParticles()) {
            ASSERT_TRUE(std::isfinite(particle->x) && std::isfinite(particle->y)) << c.what;
        }
        const TRect bounds = system->GetBounds();
        // This holds for systems without particles too, as their empty rectangle has equal sides.
        // Sides that overflowed while being computed could come out in the wrong order.
        EXPECT_TRUE(bounds.left <= bounds.right && bounds.top <= bounds.bottom) << c.what;
        Ref<TSurface> surface = Create<TSurface>();
        surface->SetSize(16, 16);
        system->Draw(surface.Get(), 0, 0);
        system->SetDead(true);
        screen->Frame(0);
    }
}

TEST_F(ParticleTest, ExtremeMotionStaysFinite)
{
    // Each value sits at the edge of 32 bits. The gravity range alone is 4294967295 wide, more
    // than a signed 32-bit difference can hold, and the start already lies at the largest x before
    // any motion.
    TStochasticParticleSystem* system = Load(
        R"(lifetime_min="2147483647" lifetime_max="2147483647" speed_min="2147483647" speed_max="2147483647" )"
        R"(gravity_min="2147483647" gravity_max="-2147483648" emission_x="2147483647" emission_radius="2147483647")");
    ASSERT_NE(system, nullptr);
    TStochasticParticle* particle = EmitOne(*screen, *system);
    ASSERT_NE(particle, nullptr);
    for (int f = 0; f < 3; ++f) {
        screen->Frame(std::numeric_limits<int32_t>::max());
        // Three frames add up to more than 6.4 billion ms, yet the particle must still be there.
        // Its age therefore may not pass its lifetime of 2147483647, however long the frames go
        // on.
        ASSERT_EQ(system->GetCount(), 1);
        EXPECT_TRUE(std::isfinite(particle->x) && std::isfinite(particle->y));
        const TRect bounds = system->GetBounds();
        EXPECT_TRUE(bounds.left <= bounds.right && bounds.top <= bounds.bottom);
    }
}

TEST_F(ParticleTest, AHugeFrameWithFixedStepsKeepsTheClockAndTheRemainder)
{
    TStochasticParticleSystem* system = Load(R"(delta_step="3")");
    ASSERT_NE(system, nullptr);
    // This is 1000 whole steps more than one update carries out, plus 2 ms that do not fill a
    // step. The system emits nothing by default, so only the clock is of interest.
    constexpr int32_t kLong = 3 * (TParticleSystem::kMaxStepsPerUpdate + 1000) + 2;
    screen->Frame(kLong);
    EXPECT_EQ(system->GetCurrentTime(), kLong - 2) << "the steps left undone still count";
    screen->Frame(1);
    // 2 + 1 = 3 ms make one more step, so the clock goes from kLong - 2 to kLong + 1. If the
    // remainder were lost with the skipped steps, it would not arrive there.
    EXPECT_EQ(system->GetCurrentTime(), kLong + 1) << "the 2 ms left over and this one make a step";
}

TEST_F(ParticleTest, DataSetsTheSystemAndTheNamesDriveItButNothingIsWrittenBack)
{
    TStochasticParticleSystem* defaults = Load("");
    ASSERT_NE(defaults, nullptr);
    struct Named {
        const char* name;
        int32_t byDefault;
    };
    // The same table drives the defaults, the loading and the setting below. "count" can only be
    // read, so the later loops pass over it.
    const Named names[] = {{"emission_x", 0},     {"emission_y", 0},      {"emission_count", 0},
                           {"emission_radius", 0}, {"delta_step", 0},      {"count", 0},
                           {"direction", 0},       {"spread", 360},        {"speed_min", 10},
                           {"speed_max", 100},     {"lifetime_min", 1000}, {"lifetime_max", 5000},
                           {"gravity_min", 0},     {"gravity_max", 0}};
    for (const Named& n : names) EXPECT_EQ(defaults->GetProperty(n.name).ToInt(), n.byDefault) << n.name;
    EXPECT_EQ(defaults->GetColorStart(), 0xFFFFFFFFu);
    EXPECT_EQ(defaults->GetColorEnd(), 0xFF000000u);
    EXPECT_EQ(defaults->GetBlendingMode(), kBlendNormal);
    defaults->SetDead(true);
    screen->Frame(0);

    std::string attributes = R"(width="40" height="30" blendingmode="addition" )";
    // Each name gets a value of its own, 100 plus its index, so two attributes mixed up with each
    // other would be noticed.
    for (std::size_t i = 0; i < std::size(names); ++i)
        if (std::string_view(names[i].name) != "count")
            attributes += std::string(names[i].name) + "=\"" + std::to_string(100 + i) + "\" ";
    TStochasticParticleSystem* loaded = Load(attributes);
    ASSERT_NE(loaded, nullptr);
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (std::string_view(names[i].name) == "count") continue;
        EXPECT_EQ(loaded->GetProperty(names[i].name).ToInt(), 100 + static_cast<int>(i)) << names[i].name;
        loaded->SetProperty(names[i].name, TVariant(7));
        EXPECT_EQ(loaded->GetProperty(names[i].name).ToInt(), 7) << names[i].name;
    }
    loaded->SetProperty("count", TVariant(50));
    // Setting it is ignored without harm: no particles appear, and the count goes on telling the
    // real number.
    EXPECT_EQ(loaded->GetCount(), 0) << "the count is not settable";
    EXPECT_EQ(loaded->GetWidth(), 40);
    EXPECT_EQ(loaded->GetHeight(), 30);
    EXPECT_EQ(loaded->GetBlendingMode(), kBlendAddition);

    const std::string saved = WidgetToXmlText(loaded);
    // Prefixes such as "speed_" cover several names at once. Width and height are searched with
    // their values, because the template inside the system has a size of its own, 2 by 2.
    for (const char* key : {"emission_", "delta_step", "direction", "spread", "speed_", "lifetime_", "gravity_",
                            "color_", "alfa_", "blendingmode", R"(width="40")", R"(height="30")"})
        EXPECT_EQ(saved.find(key), std::string::npos) << key << " in " << saved;
    EXPECT_NE(saved.find(R"(name="spark")"), std::string::npos) << "the template is saved as a group's child";
}

TEST_F(ParticleTest, ABoundFunctionDrivesTheEmission)
{
    // emission_count = 500 + currenttime, set before each emission: 10 ms at 510 per second
    // (5.1 particles), then 20 ms at 530 (10.6).
    TStochasticParticleSystem* system =
        Load(kLongLived, std::string(R"(<function_widget type="function_sum" name="f"><paramspace><paramdefs>)"
                                     R"(<paramdef name="emission_count" col="0" row="0" static="yes"/>)"
                                     R"(<paramdef name="currenttime" col="1" row="0" static="yes"/>)"
                                     R"(<paramdef name="base" col="1" row="1" static="yes" value="500"/>)"
                                     R"(</paramdefs></paramspace></function_widget>)") +
                             kTemplate);
    ASSERT_NE(system, nullptr);
    screen->Frame(10);
    // 510 shows that the clock has already moved to 10 when the function runs; with the time
    // before the frame it would be 500. In the second frame the clock reads 30, which gives 530
    // per second.
    EXPECT_EQ(system->GetEmissionCount(), 510);
    EXPECT_EQ(system->GetCount(), 5);
    screen->Frame(20);
    // 530 per second over 20 ms is 10.6, rounded to 11. The default lifetime of at least 1000 ms
    // keeps the first five alive.
    EXPECT_EQ(system->GetCount(), 5 + 11);
}

} // namespace
} // namespace glint::test
