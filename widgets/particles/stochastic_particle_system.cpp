/*
 * Draws each particle's motion and start colour at random when it is made, then computes its place
 * and colour from its age alone, not from the previous frame. The base's update moves, removes and
 * emits; the override then measures the union of the particle rectangles with the first child's
 * size, and drawing crops that child's image to the same size. The Monte-Carlo system shares
 * motion, fading and drawing, but takes its start places from visible pixels of a source widget's
 * image, so it makes no particle until a source is set.
 */
#include "widgets/particles/stochastic_particle_system.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <numbers>

#include "engine/foundation/convert.h"
#include "engine/foundation/log.h"
#include "engine/foundation/random.h"
#include "engine/services/attributes.h"
#include "engine/surface/surface.h"
#include "widgets/core/widget_geometry.h"

namespace glint {

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
// A picked source pixel below this alpha is too faint to emit from.
constexpr uint32_t kMinSourceAlpha = 20;
// Tries per particle to hit a visible pixel. The limit bounds the work on a mostly transparent
// picture; after the last miss the particle is dropped.
constexpr int kSourcePicks = 8;

// Random(n) for a range given by data: a range wider than the generator takes is cut to it.
int32_t RandomIn(int64_t n)
{
    return Random(static_cast<int32_t>(std::min<int64_t>(n, std::numeric_limits<int32_t>::max())));
}

// Signed, so that the difference of two channels may be negative: from 200 to 50 is -150, not an
// unsigned wrap.
int32_t Channel(uint32_t colour, int shift) { return static_cast<int32_t>(colour >> shift & 0xFFu); }

// Clamping keeps a result such as 300 or -5 from spilling into the neighbouring channels once it
// is shifted into place.
uint32_t ToByte(int64_t value) { return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, 255)); }

IWidget* FirstChild(TGroupWidget& group)
{
    const auto& children = group.GetChildren()->Widgets();
    return children.empty() ? nullptr : children.front();
}

} // namespace

// --- TStochasticParticleSystem ------------------------------------------------------------------

const TWidgetProperties& TStochasticParticleSystem::ClassProperties()
{
    using W = TStochasticParticleSystem;
    using P = TPropertyAccess<W>;
    using When = TSaveWhen;
    static const TWidgetPropertyTable<W> table(
        &TParticleSystem::ClassProperties(),
        {
            {"direction", P::Get<&W::GetDirection>, P::Set<&W::SetDirection>, "direction", &W::m_direction,
             When::kNever, 0},
            {"spread", P::Get<&W::GetSpread>, P::Set<&W::SetSpread>, "spread", &W::m_spread, When::kNever, 360},
            {"speed_min", P::Get<&W::GetSpeedMin>, P::Set<&W::SetSpeedMin>, "speed_min", &W::m_speedMin,
             When::kNever, 10},
            {"speed_max", P::Get<&W::GetSpeedMax>, P::Set<&W::SetSpeedMax>, "speed_max", &W::m_speedMax,
             When::kNever, 100},
            {"lifetime_min", P::Get<&W::GetLifetimeMin>, P::Set<&W::SetLifetimeMin>, "lifetime_min",
             &W::m_lifetimeMin, When::kNever, 1000},
            {"lifetime_max", P::Get<&W::GetLifetimeMax>, P::Set<&W::SetLifetimeMax>, "lifetime_max",
             &W::m_lifetimeMax, When::kNever, 5000},
            {"gravity_min", P::Get<&W::GetGravityMin>, P::Set<&W::SetGravityMin>, "gravity_min", &W::m_gravityMin,
             When::kNever, 0},
            {"gravity_max", P::Get<&W::GetGravityMax>, P::Set<&W::SetGravityMax>, "gravity_max", &W::m_gravityMax,
             When::kNever, 0},
            {{}, nullptr, nullptr, "color_start", &W::m_colorStart, When::kNever,
             static_cast<int32_t>(0xFFFFFFFFu)},
            {{}, nullptr, nullptr, "color_end", &W::m_colorEnd, When::kNever, static_cast<int32_t>(0xFF000000u)},
            {{}, nullptr, nullptr, "alfa_start", &W::m_alfaStart, When::kNever, 255},
            {{}, nullptr, nullptr, "alfa_end", &W::m_alfaEnd, When::kNever, 255},
            {{}, nullptr, nullptr, "color_variation", &W::m_colorVariation, When::kNever, 0},
            {{}, nullptr, nullptr, "alfa_variation", &W::m_alfaVariation, When::kNever, 0},
            {{}, nullptr, nullptr, "blendingmode", TStoreFunctions<W>{&W::LoadBlendingMode, nullptr}},
        });
    return table;
}

// Writes the field directly, so loading does not ask for a redraw as SetBlendingMode does.
void TStochasticParticleSystem::LoadBlendingMode(TStochasticParticleSystem& system, IHierStorage* element,
                                                 std::string_view key)
{
    system.m_blendingMode = static_cast<uint8_t>(ReadEnumAttr(element, key, kBlendModes, kBlendNormal));
}

void TStochasticParticleSystem::LoadFromStorage(IHierStorage* element)
{
    TParticleSystem::LoadFromStorage(element);
    // The separately loaded alpha replaces the top byte of the colour: 0x00FF8000 with alpha 128
    // becomes 0x80FF8000. This has to follow the base's load, or the values merged would be the
    // old ones.
    m_colorStart = (m_colorStart & 0x00FFFFFFu) | uint32_t{m_alfaStart} << 24;
    m_colorEnd = (m_colorEnd & 0x00FFFFFFu) | uint32_t{m_alfaEnd} << 24;
}

// The alpha fields are taken from the top bytes, so that each alpha agrees with its colour, as
// after a load.
void TStochasticParticleSystem::SetColors(uint32_t start, uint32_t end)
{
    m_colorStart = start;
    m_colorEnd = end;
    m_alfaStart = static_cast<uint8_t>(start >> 24);
    m_alfaEnd = static_cast<uint8_t>(end >> 24);
}

void TStochasticParticleSystem::SetVariations(int32_t colour, int32_t alpha)
{
    m_colorVariation = colour;
    m_alfaVariation = alpha;
}

void TStochasticParticleSystem::SetBlendingMode(uint8_t mode)
{
    if (mode != m_blendingMode) SetNeedRedraw(true);
    m_blendingMode = mode;
}

void TStochasticParticleSystem::Update(int32_t dt)
{
    // The base's update clears the particle bounds, so they are measured after it. With no
    // particle or no child the early return leaves them empty, and GetBounds gives (-1, -1, -1,
    // -1).
    TParticleSystem::Update(dt);
    IWidget* first = FirstChild(*this);
    if (GetCount() == 0 || !first) return;
    // Kept for DrawParticle, which draws no more than this size.
    m_spriteWidth = std::max(first->GetWidth(), 0);
    m_spriteHeight = std::max(first->GetHeight(), 0);
    int64_t left = std::numeric_limits<int64_t>::max();
    int64_t top = left;
    int64_t right = std::numeric_limits<int64_t>::min();
    int64_t bottom = right;
    for (const std::unique_ptr<TParticle>& particle : Particles()) {
        // The sides are summed in 64 bits and saturated only at the end, so a particle near the
        // int32 limit cannot wrap. One at x 10.6 with a sprite 16 wide spans 11 to 27.
        const int64_t x = RoundHalfEven(particle->x);
        const int64_t y = RoundHalfEven(particle->y);
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + m_spriteWidth);
        bottom = std::max(bottom, y + m_spriteHeight);
    }
    SetParticleBounds(TRect{SaturatedInt32(left), SaturatedInt32(top), SaturatedInt32(right), SaturatedInt32(bottom)});
}

// The order of the draws is part of the result: swapping two of them hands the same random numbers
// to other quantities. False means a lifetime of 0 or less, with every draw already made.
bool TStochasticParticleSystem::DrawMotion(TStochasticParticle& particle)
{
    particle.lifetime = SaturatedInt32(int64_t{m_lifetimeMin} + RandomIn(int64_t{m_lifetimeMax} - m_lifetimeMin));
    particle.speed = SaturatedInt32(int64_t{m_speedMin} + RandomIn(int64_t{m_speedMax} - m_speedMin));
    // Centres the spread on the direction: direction 90 and spread 40 give 70 plus the draw.
    particle.direction = SaturatedInt32(int64_t{m_direction} + RandomIn(m_spread) - m_spread / 2);
    // The gravity limits may come in either order: -50 and 20, or 20 and -50, both give -50 plus a
    // draw over 70.
    const int64_t lowest = std::min(m_gravityMin, m_gravityMax);
    particle.gravity = SaturatedInt32(lowest + RandomIn(std::abs(int64_t{m_gravityMax} - m_gravityMin)));
    const double angle = particle.direction * kRadiansPerDegree;
    // Split into components once, here. A later change of the system's speed or direction
    // therefore leaves living particles on their course.
    particle.velocityX = std::cos(angle) * particle.speed;
    particle.velocityY = std::sin(angle) * particle.speed;
    return particle.lifetime > 0;
}

uint32_t TStochasticParticleSystem::DrawStartRgb()
{
    // One draw serves all three channels, so the colour moves along the line from start to end
    // colour instead of scattering. A draw of 25 takes a channel going from 200 to 100 to 175. The
    // top byte stays 0 for the caller to fill.
    const double v = Random(m_colorVariation) / 100.0;
    uint32_t rgb = 0;
    for (const int shift : {16, 8, 0}) {
        const int32_t start = Channel(m_colorStart, shift);
        const int32_t end = Channel(m_colorEnd, shift);
        rgb |= ToByte(int64_t{start} + RoundHalfEven((end - start) * v)) << shift;
    }
    return rgb;
}

// The start place and colour are stored beside the current ones because MoveParticle computes from
// them in each update.
void TStochasticParticleSystem::Start(TStochasticParticle& particle, int32_t x, int32_t y, uint32_t colour)
{
    particle.startX = x;
    particle.startY = y;
    particle.x = x;
    particle.y = y;
    particle.age = 0;
    particle.startColour = colour;
    particle.colour = colour;
}

std::unique_ptr<TParticle> TStochasticParticleSystem::CreateParticle()
{
    auto particle = std::make_unique<TStochasticParticle>();
    // Angle and distance are drawn independently, so places crowd toward the emission point rather
    // than fill the disc evenly.
    const double angle = Random(360) * kRadiansPerDegree;
    const int32_t distance = Random(GetEmissionRadius());
    const int32_t x = SaturatedInt32(int64_t{RoundHalfEven(std::cos(angle) * distance)} + GetEmissionX());
    const int32_t y = SaturatedInt32(int64_t{RoundHalfEven(std::sin(angle) * distance)} + GetEmissionY());
    // Every draw is made before a particle is refused, so that one refusal does not shift the
    // draws of the particles after it.
    const bool lives = DrawMotion(*particle);
    const uint32_t rgb = DrawStartRgb();
    const int32_t alfaStart = Channel(m_colorStart, 24);
    const int32_t alfaEnd = Channel(m_colorEnd, 24);
    // Alpha has a draw of its own, apart from the colour's. From 255 to 55, a draw of 10 shifts it
    // by -20, to 235.
    const double alphaShift = static_cast<double>(int64_t{alfaEnd - alfaStart} * Random(m_alfaVariation)) / 100.0;
    const uint32_t alpha = ToByte(int64_t{alfaStart} + RoundHalfEven(alphaShift));
    Start(*particle, x, y, rgb | alpha << 24);
    if (!lives) return nullptr;
    return particle;
}

void TStochasticParticleSystem::MoveParticle(TParticle& particle, int32_t dt)
{
    TStochasticParticle* p = particle.AsStochastic();
    if (!p) return;
    p->age = SaturatedInt32(int64_t{p->age} + dt);
    const double age = p->age;
    // Measured from the start place, so rounding does not add up over frames. Velocity is per
    // second and age in ms: 50 at age 500 moves 25.
    p->x = static_cast<double>(int64_t{RoundHalfEven(p->velocityX * age / 1000)} + p->startX);
    // age² * gravity as a double is the integer product rounded once, exact below 2^53, while
    // the age is under a day; the product itself could leave 64 bits.
    const double fall = static_cast<double>(int64_t{p->age} * p->age) * p->gravity;
    // Half of gravity times the squared age, with ms² turned into s²: gravity 100 at age 2000
    // falls 200.
    p->y = static_cast<double>(int64_t{RoundHalfEven(fall / 1000000 / 2)} +
                               RoundHalfEven(p->velocityY * age / 1000) + p->startY);
    // Guards the division in the fade; the colour then stays as it is.
    if (p->lifetime <= 0) return;
    const double lifetime = p->lifetime;
    // Fades from the particle's own start colour to the system's present end colour, so SetColors
    // also affects living particles. From 200 to 100, at age 250 of 1000, a channel is 175.
    const auto fade = [&](int shift) {
        const int32_t start = Channel(p->startColour, shift);
        const int32_t end = Channel(m_colorEnd, shift);
        return ToByte(int64_t{start} + RoundHalfEven((end - start) * age / lifetime)) << shift;
    };
    p->colour = fade(24) | fade(16) | fade(8) | fade(0);
}

void TStochasticParticleSystem::RemoveDeadParticles()
{
    // Survivors keep their order, as a walk from the last particle to the first leaves them.
    std::erase_if(Particles(), [](const std::unique_ptr<TParticle>& particle) {
        const TStochasticParticle* p = particle->AsStochastic();
        // At an age equal to its lifetime a particle still lives and shows the full end colour.
        // One that is not stochastic goes at once, as nothing here moves or draws it.
        return !p || p->age > p->lifetime;
    });
}

void TStochasticParticleSystem::Emit(int32_t dt)
{
    // Each call rounds by itself and carries nothing over: 16 ms at 100 per second is 1.6, so 2
    // particles.
    const int64_t wanted = RoundHalfEven64(static_cast<double>(int64_t{dt} * GetEmissionCount()) / 1000);
    // Cut to the free slots beforehand, so no random draws are spent on particles that would not
    // fit.
    const int64_t count = std::clamp<int64_t>(wanted, 0, FreeParticleSlots());
    // A refused particle comes back null and AddParticle ignores it, so fewer than count may join.
    for (int64_t i = 0; i < count; ++i) (void)AddParticle(CreateParticle());
}

void TStochasticParticleSystem::BeforeDraw()
{
    // Fetched once per draw and used for every particle; AfterDraw drops it, so the next draw asks
    // the child again.
    if (m_sprite) return;
    if (IWidget* first = FirstChild(*this)) m_sprite = first->GetImage();
}

void TStochasticParticleSystem::AfterDraw() { m_sprite.Reset(); }

void TStochasticParticleSystem::DrawParticle(ISurface* surface, int32_t x, int32_t y, TParticle& particle)
{
    const TStochasticParticle* p = particle.AsStochastic();
    if (!m_sprite || !p) return;
    // No wider than the bounds were taken: the report covers every pixel drawn.
    const int32_t width = std::min(m_sprite->GetWidth(), m_spriteWidth);
    const int32_t height = std::min(m_sprite->GetHeight(), m_spriteHeight);
    // Rounded before the anchor is added, as the bounds are. Rounding the sum could differ by a
    // pixel: 2.5 rounds to 2, and 1 more is 3, but 3.5 rounds to 4.
    const int64_t left = int64_t{RoundHalfEven(p->x)} + x;
    const int64_t top = int64_t{RoundHalfEven(p->y)} + y;
    surface->DrawColor(p->colour, m_sprite.Get(), {0, 0, width, height},
                       {SaturatedInt32(left), SaturatedInt32(top), SaturatedInt32(left + width),
                        SaturatedInt32(top + height)},
                       GetTransparentLevel(), m_blendingMode);
}

// --- TMonteCarloParticleSystem -------------------------------------------------------------------

const TWidgetProperties& TMonteCarloParticleSystem::ClassProperties()
{
    using W = TMonteCarloParticleSystem;
    // The source can be set but not read through this table, as the entry has no getter.
    static const TWidgetPropertyTable<W> table(
        &TStochasticParticleSystem::ClassProperties(),
        {
            {"widget", nullptr, [](W& w, const TVariant& v) { w.SetSource(v); }},
        });
    return table;
}

// Bounds and image are taken once and the widget is not kept, so a later move of it does not shift
// the start places. A value that holds no widget leaves the former source in force.
void TMonteCarloParticleSystem::SetSource(const TVariant& value)
{
    const Ref<IWidget> widget = value.ObjectAs<IWidget>();
    if (!widget) return;
    try {
        m_sourceBounds = widget->GetBounds();
        m_source = widget->GetImage();
    } catch (const std::exception& error) {
        // The bounds are assigned first, so a failing GetImage would otherwise leave the previous
        // picture paired with the new bounds.
        m_source.Reset();
        LogError("widgets", "particle system \"" + GetName() + "\": no picture of its source: " + error.what());
    }
}

void TMonteCarloParticleSystem::Detach()
{
    m_source.Reset();
    TStochasticParticleSystem::Detach();
}

void TMonteCarloParticleSystem::ReleaseReferences()
{
    m_source.Reset();
    TStochasticParticleSystem::ReleaseReferences();
}

std::unique_ptr<TParticle> TMonteCarloParticleSystem::CreateParticle()
{
    if (!m_source) return nullptr;
    int32_t px = 0;
    int32_t py = 0;
    uint32_t alpha = 0;
    bool found = false;
    // Random pixels are tried until one is opaque enough, so particles start across the visible
    // shape of the picture.
    for (int pick = 0; pick < kSourcePicks && !found; ++pick) {
        px = Random(m_source->GetWidth());
        py = Random(m_source->GetHeight());
        alpha = m_source->GetPixel(px, py) >> 24;
        found = alpha >= kMinSourceAlpha;
    }
    if (!found) return nullptr;
    auto particle = std::make_unique<TStochasticParticle>();
    const bool lives = DrawMotion(*particle);
    const uint32_t rgb = DrawStartRgb();
    // The variation is subtracted from the pixel's alpha as it is, not as a percentage: 200 with a
    // draw of 30 gives 170.
    const uint32_t startAlpha = ToByte(int64_t{alpha} - Random(GetAlfaVariation()));
    // Pixel (5, 3) of a source whose bounds begin at (100, 40) starts at (105, 43); the emission
    // point and radius play no part.
    Start(*particle, SaturatedInt32(int64_t{px} + m_sourceBounds.left),
          SaturatedInt32(int64_t{py} + m_sourceBounds.top), rgb | startAlpha << 24);
    if (!lives) return nullptr;
    return particle;
}

} // namespace glint
