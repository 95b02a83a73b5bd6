/*
 * Registers the two particle systems in turn; an error on the first leaves the second
 * unregistered.
 */
#include "widgets/particles/particles_module.h"

#include "engine/foundation/registry.h"
#include "widgets/particles/stochastic_particle_system.h"

namespace glint {

void RegisterParticleClasses()
{
    RegisterTypeKey<TStochasticParticleSystem>();
    RegisterTypeKey<TMonteCarloParticleSystem>();
}

} // namespace glint
