#include "widgets/particles/particle_system.h"

#include <algorithm>

#include "widgets/core/widget_geometry.h"

namespace glint {

namespace {

// Each particle in list order. The particles lie apart on the heap, and a frame's blends push
// them out of the cache: the next ones are asked for while one is visited.
template <class Visit>
void VisitInOrder(const std::vector<std::unique_ptr<TParticle>>& particles, Visit visit)
{
    constexpr std::size_t kAhead = 8;
    const std::size_t count = particles.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kAhead < count) {
            const char* next = reinterpret_cast<const char*>(particles[i + kAhead].get());
            __builtin_prefetch(next);
            __builtin_prefetch(next + 63);
        }
        visit(*particles[i]);
    }
}

} // namespace

const TWidgetProperties& TParticleSystem::ClassProperties()
{
    using W = TParticleSystem;
    using P = TPropertyAccess<W>;
    using When = TSaveWhen;
    // Loaded, never written: the system saves only what a group saves.
    static const TWidgetPropertyTable<W> table(
        &TGroupWidget::ClassProperties(),
        {
            {{}, nullptr, nullptr, "width", &W::m_width, When::kNever, 0},
            {{}, nullptr, nullptr, "height", &W::m_height, When::kNever, 0},
            {"emission_x", P::Get<&W::GetEmissionX>, P::Set<&W::SetEmissionX>, "emission_x", &W::m_emissionX,
             When::kNever, 0},
            {"emission_y", P::Get<&W::GetEmissionY>, P::Set<&W::SetEmissionY>, "emission_y", &W::m_emissionY,
             When::kNever, 0},
            {"emission_radius", P::Get<&W::GetEmissionRadius>, P::Set<&W::SetEmissionRadius>, "emission_radius",
             &W::m_emissionRadius, When::kNever, 0},
            {"emission_count", P::Get<&W::GetEmissionCount>, P::Set<&W::SetEmissionCount>, "emission_count",
             &W::m_emissionCount, When::kNever, 0},
            {"delta_step", P::Get<&W::GetDeltaStep>, P::Set<&W::SetDeltaStep>, "delta_step", &W::m_deltaStep,
             When::kNever, 0},
            {"count", P::Get<&W::GetCount>},
        });
    return table;
}

void TParticleSystem::SetOwner(IWidgetOwner* owner)
{
    TGroupWidget::SetOwner(owner);
    for (IWidget* child : GetChildren()->Widgets()) child->SetVisible(false);
}

void TParticleSystem::Update(int32_t dt)
{
    const bool hadParticles = !m_particles.empty();
    TGroupWidget::Update(dt);
    VisitInOrder(m_particles, [&](TParticle& particle) { MoveParticle(particle, dt); });
    RemoveDeadParticles();
    if (m_deltaStep < 1) Emit(dt);
    else EmitInSteps(dt);
    m_particleBounds.reset();
    // One union rectangle per frame stands for every particle's own report.
    if (hadParticles || !m_particles.empty()) SetGeometryChanged();
}

void TParticleSystem::EmitInSteps(int32_t dt)
{
    // Taken once: an Emit of a derived class may set a new step for the next frame.
    const int64_t step = m_deltaStep;
    int64_t pending = int64_t{m_stepAccumulator} + dt;
    if (pending >= step) {
        // The clock runs in whole steps in a frame that emits, so each Emit sees its own time.
        int64_t clock = int64_t{GetCurrentTime()} - dt;
        SetCurrentTime(SaturatedInt32(clock));
        const int64_t steps = pending / step;
        const int64_t run = std::min<int64_t>(steps, kMaxStepsPerUpdate);
        for (int64_t i = 0; i < run; ++i) {
            clock += step;
            SetCurrentTime(SaturatedInt32(clock));
            pending -= step;
            Emit(static_cast<int32_t>(step));
        }
        if (steps > run) {
            clock += (steps - run) * step;
            pending -= (steps - run) * step;
            SetCurrentTime(SaturatedInt32(clock));
        }
    }
    m_stepAccumulator = SaturatedInt32(pending);
}

void TParticleSystem::Draw(ISurface* surface, int32_t x, int32_t y)
{
    if (!surface) return;
    BeforeDraw();
    VisitInOrder(m_particles, [&](TParticle& particle) { DrawParticle(surface, x, y, particle); });
    AfterDraw();
}

TRect TParticleSystem::GetBounds()
{
    if (!m_particleBounds) return {-1, -1, -1, -1};
    return ShiftRect(*m_particleBounds, GetAnchorLeftPx(), GetAnchorTopPx());
}

bool TParticleSystem::AddParticle(std::unique_ptr<TParticle> particle)
{
    if (!particle || GetCount() >= kMaxParticles) return false;
    m_particles.push_back(std::move(particle));
    return true;
}

} // namespace glint
