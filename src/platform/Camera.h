#pragma once

#include <optional>

namespace vexlo {

// Whether the machine has a camera to take pictures with. A shared instance of the
// environment; tests fix the answer.
class Camera
{
public:
    static Camera &shared();
    bool isAvailable() const;
    void setAvailableForTesting(std::optional<bool> available) { fixed = available; }

private:
    std::optional<bool> fixed;
};

} // namespace vexlo
