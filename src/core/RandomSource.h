#pragma once

#include <cstdint>

namespace vexlo {

// The source of every random choice of the game, so that tests can fix it.
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    // A uniformly distributed integer in [0, upperBound); 0 when upperBound is 0 or 1.
    virtual std::uint32_t uniform(std::uint32_t upperBound) = 0;
};

// The system's unbiased generator (arc4random_uniform).
class SystemRandom final : public RandomSource
{
public:
    std::uint32_t uniform(std::uint32_t upperBound) override;
};

} // namespace vexlo
