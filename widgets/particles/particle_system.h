// Particle systems: group widgets that emit many short-lived particles, plain records kept in a
// list (no widgets: no collection, no per-particle report or property lookup), move them and
// draw them. TParticleSystem holds the list, the emission clock and the one union rectangle the
// system reports per frame; the stochastic and Monte-Carlo systems (stochastic_particle_system.h)
// make, move and draw the particles. Children are templates and never shown.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "widgets/core/group_widget.h"

namespace glint {

struct TStochasticParticle;

struct TParticle {
    virtual ~TParticle() = default;
    // The kind a stochastic system moves and draws; nothing for a bare particle.
    virtual TStochasticParticle* AsStochastic() noexcept { return nullptr; }

    double x = 0; // relative to the system's anchor
    double y = 0;
};

class TParticleSystem : public TGroupWidget {
public:
    // Live particles per system: emission beyond it is dropped, whatever the data asks for.
    static constexpr int32_t kMaxParticles = 65536;
    // Fixed emission steps per update; a frame longer than that many steps only moves the
    // clock for the rest, so that a huge elapsed time cannot stall the frame.
    static constexpr int32_t kMaxStepsPerUpdate = 65536;

    static const TWidgetProperties& ClassProperties();
    const TWidgetProperties& GetPropertyTable() const override { return ClassProperties(); }

    // The group's SetOwner; then every child is hidden: children are templates.
    void SetOwner(IWidgetOwner* owner) override;
    // The group's update, the particles moved, the dead removed, then emission.
    void Update(int32_t dt) override;
    // BeforeDraw, each particle in list order, AfterDraw.
    void Draw(ISurface* surface, int32_t x, int32_t y) override;
    // The union of the particles' rectangles at the present anchor; (-1, -1, -1, -1) when there
    // is none.
    TRect GetBounds() override;
    int32_t GetWidth() override { return m_width; }
    int32_t GetHeight() override { return m_height; }

    int32_t GetEmissionX() const { return m_emissionX; }
    void SetEmissionX(int32_t x) { m_emissionX = x; }
    int32_t GetEmissionY() const { return m_emissionY; }
    void SetEmissionY(int32_t y) { m_emissionY = y; }
    int32_t GetEmissionRadius() const { return m_emissionRadius; }
    void SetEmissionRadius(int32_t radius) { m_emissionRadius = radius; }
    // Particles per second.
    int32_t GetEmissionCount() const { return m_emissionCount; }
    void SetEmissionCount(int32_t count) { m_emissionCount = count; }
    // ms; below 1, emission follows the frames.
    int32_t GetDeltaStep() const { return m_deltaStep; }
    void SetDeltaStep(int32_t step) { m_deltaStep = step; }
    int32_t GetCount() const { return static_cast<int32_t>(m_particles.size()); }
    const std::vector<std::unique_ptr<TParticle>>& GetParticles() const { return m_particles; }

protected:
    // A new particle, or nothing.
    virtual std::unique_ptr<TParticle> CreateParticle() { return std::make_unique<TParticle>(); }
    // (x, y) is where the system's anchor lands on the surface.
    virtual void DrawParticle(ISurface*, int32_t, int32_t, TParticle&) {}
    virtual void MoveParticle(TParticle&, int32_t) {}
    virtual void RemoveDeadParticles() {}
    virtual void Emit(int32_t) {}
    virtual void BeforeDraw() {}
    virtual void AfterDraw() {}

    std::vector<std::unique_ptr<TParticle>>& Particles() { return m_particles; }
    // Appended unless the system is full; false then (the particle is dropped).
    bool AddParticle(std::unique_ptr<TParticle> particle);
    int32_t FreeParticleSlots() const { return kMaxParticles - GetCount(); }
    // Relative to the rounded anchor; nothing for (-1, -1, -1, -1).
    void SetParticleBounds(std::optional<TRect> bounds) { m_particleBounds = bounds; }

private:
    void EmitInSteps(int32_t dt);

    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<std::unique_ptr<TParticle>> m_particles;
    int32_t m_emissionX = 0;
    int32_t m_emissionY = 0;
    int32_t m_emissionRadius = 0;
    int32_t m_emissionCount = 0;
    int32_t m_deltaStep = 0;
    int32_t m_stepAccumulator = 0; // ms not yet emitted
    // NOTE: kept relative to the anchor, so that a system moved after its update (or while it
    // is paused) still reports the rectangle it draws.
    std::optional<TRect> m_particleBounds;
};

} // namespace glint
