/*
 * Draws through arc4random_uniform, returning 0 for bounds below two.
 */
#include "core/RandomSource.h"

#include <stdlib.h>

namespace vexlo {

std::uint32_t SystemRandom::uniform(std::uint32_t upperBound)
{
    return upperBound < 2 ? 0 : arc4random_uniform(upperBound);
}

} // namespace vexlo
