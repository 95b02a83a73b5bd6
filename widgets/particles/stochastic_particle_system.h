// The two particle systems data names. "stochastic_particle_system" emits around a point with
// random directions, speeds, lifetimes, gravity and colours; "montecarlo_particle_system" emits
// from the opaque pixels of another widget's picture, so that the widget dissolves into sparks.
// Each particle is drawn as its colour through a snapshot of the system's first child, taken
// once per drawing. Every random draw comes from the program's one generator, in a fixed order,
// so that a seeded run replays exactly.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "widgets/particles/particle_system.h"

namespace glint {

struct TStochasticParticle : TParticle {
    TStochasticParticle* AsStochastic() noexcept override { return this; }

    int32_t startX = 0;
    int32_t startY = 0;
    int32_t lifetime = 0; // ms, above 0
    int32_t age = 0;      // ms
    int32_t speed = 0;    // pixels per second
    int32_t direction = 0; // degrees, 0 = +x, 90 = +y
    uint32_t startColour = 0; // 0xAARRGGBB
    uint32_t colour = 0;
    int32_t gravity = 0; // pixels per second per second along +y
    // cos and sin of the direction times the speed: the first products of every move.
    double velocityX = 0;
    double velocityY = 0;
};

class TStochasticParticleSystem : public TParticleSystem {
public:
    static constexpr std::string_view kTypeKey = "stochastic_particle_system";
    static constexpr std::string_view kBlendModes = "/normal/screen/overlay/linearlight/addition/maxopaque";

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }
    // The alpha bytes of the two colours become alfa_start and alfa_end.
    void LoadFromStorage(IHierStorage* element) override;
    // The particle system's update; then the bounds of the particles.
    void Update(int32_t dt) override;

    int32_t GetDirection() const { return m_direction; }
    void SetDirection(int32_t direction) { m_direction = direction; }
    int32_t GetSpread() const { return m_spread; }
    void SetSpread(int32_t spread) { m_spread = spread; }
    int32_t GetSpeedMin() const { return m_speedMin; }
    void SetSpeedMin(int32_t speed) { m_speedMin = speed; }
    int32_t GetSpeedMax() const { return m_speedMax; }
    void SetSpeedMax(int32_t speed) { m_speedMax = speed; }
    int32_t GetLifetimeMin() const { return m_lifetimeMin; }
    void SetLifetimeMin(int32_t lifetime) { m_lifetimeMin = lifetime; }
    int32_t GetLifetimeMax() const { return m_lifetimeMax; }
    void SetLifetimeMax(int32_t lifetime) { m_lifetimeMax = lifetime; }
    int32_t GetGravityMin() const { return m_gravityMin; }
    void SetGravityMin(int32_t gravity) { m_gravityMin = gravity; }
    int32_t GetGravityMax() const { return m_gravityMax; }
    void SetGravityMax(int32_t gravity) { m_gravityMax = gravity; }
    uint32_t GetColorStart() const { return m_colorStart; }
    uint32_t GetColorEnd() const { return m_colorEnd; }
    // 0xAARRGGBB, the alpha byte included.
    void SetColors(uint32_t start, uint32_t end);
    // Percent.
    void SetVariations(int32_t colour, int32_t alpha);
    uint8_t GetBlendingMode() const { return m_blendingMode; }
    void SetBlendingMode(uint8_t mode);

protected:
    // A particle at a random point of the emission circle; nothing when its lifetime is not
    // above 0 (it would have no fade).
    std::unique_ptr<TParticle> CreateParticle() override;
    void DrawParticle(ISurface* surface, int32_t x, int32_t y, TParticle& particle) override;
    void MoveParticle(TParticle& particle, int32_t dt) override;
    void RemoveDeadParticles() override;
    // round(dt * emission_count / 1000) new particles, as many as the system still holds.
    void Emit(int32_t dt) override;
    void BeforeDraw() override;
    void AfterDraw() override;

    // Lifetime, speed, direction and gravity drawn in that order; false when the lifetime is
    // not above 0.
    bool DrawMotion(TStochasticParticle& particle);
    // R, G and B of the start colour between color_start and color_end.
    uint32_t DrawStartRgb();
    // The start colour becomes the current colour; age 0 at the start point.
    static void Start(TStochasticParticle& particle, int32_t x, int32_t y, uint32_t colour);

    int32_t GetAlfaVariation() const { return m_alfaVariation; }

private:
    Ref<ISurface> m_sprite; // held only while drawing
    int32_t m_spriteWidth = 0; // the first child's size when the bounds were taken
    int32_t m_spriteHeight = 0;
    uint8_t m_blendingMode = kBlendNormal;
    int32_t m_direction = 0;
    int32_t m_spread = 360;
    int32_t m_speedMin = 10;
    int32_t m_speedMax = 100;
    int32_t m_lifetimeMin = 1000;
    int32_t m_lifetimeMax = 5000;
    uint32_t m_colorStart = 0xFFFFFFFFu;
    uint32_t m_colorEnd = 0xFF000000u;
    uint8_t m_alfaStart = 255; // as loaded; the colours carry them from then on
    uint8_t m_alfaEnd = 255;
    int32_t m_colorVariation = 0;
    int32_t m_alfaVariation = 0;
    int32_t m_gravityMin = 0;
    int32_t m_gravityMax = 0;

    static void LoadBlendingMode(TStochasticParticleSystem& system, IHierStorage* element, std::string_view key);
};

class TMonteCarloParticleSystem : public TStochasticParticleSystem {
public:
    static constexpr std::string_view kTypeKey = "montecarlo_particle_system";

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }
    // Drops the source picture, then the group's Detach.
    void Detach() override;
    void ReleaseReferences() override;

    // A widget's bounds become the source bounds and its snapshot the source picture; any
    // other value changes nothing.
    void SetSource(const TVariant& value);
    ISurface* GetSourcePicture() const { return m_source.Get(); }

protected:
    // At a pixel of the source picture whose alpha is at least 20, found in up to 8 random
    // picks; nothing without one.
    std::unique_ptr<TParticle> CreateParticle() override;

private:
    Ref<ISurface> m_source;
    TRect m_sourceBounds;
};

} // namespace glint
