#pragma once

#include "screens/CameraBackend.h"

#include <memory>
#include <optional>

namespace vexlo {

// Whether the machine has a camera to take pictures with, and the camera itself. The camera
// module is loaded on the first question, not at launch. A shared instance of the
// environment; tests fix the answer.
class Camera
{
public:
    static Camera &shared();
    bool isAvailable();
    // A new camera for one picker; nullptr without the camera module.
    std::unique_ptr<CameraBackend> makeBackend();
    void setAvailableForTesting(std::optional<bool> available) { fixed = available; }
    // Tests hand in a camera of their own in place of the module's.
    void setBackendFactoryForTesting(CreateCameraBackend *make)
    {
        factory = make;
        loaded = true;
    }

private:
    CreateCameraBackend *create();

    std::optional<bool> fixed;
    std::optional<bool> probed;
    CreateCameraBackend *factory = nullptr;
    bool loaded = false;
};

} // namespace vexlo
