// The program's one random generator, seeded once from the clock at engine start.
#pragma once

#include <cstdint>

namespace glint {

void Randomize(uint32_t seed);
// Uniform integer 0 .. n-1; 0 for n <= 0.
int32_t Random(int32_t n);
// Uniform float in [0, 1).
double RandomFloat();

} // namespace glint
