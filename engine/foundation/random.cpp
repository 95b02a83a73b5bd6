/*
 * Draws its numbers from one shared Mersenne Twister with a fixed initial seed, so without a
 * Randomize call the sequence repeats on each run.
 */
#include "engine/foundation/random.h"

#include <random>

namespace glint {

namespace {
std::mt19937& Generator()
{
    static std::mt19937 generator(5489u);
    return generator;
}
} // namespace

void Randomize(uint32_t seed) { Generator().seed(seed); }

int32_t Random(int32_t n)
{
    if (n <= 0) return 0;
    return std::uniform_int_distribution<int32_t>(0, n - 1)(Generator());
}

double RandomFloat() { return std::uniform_real_distribution<double>(0.0, 1.0)(Generator()); }

} // namespace glint
