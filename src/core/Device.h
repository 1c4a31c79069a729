#pragma once

#include "core/DeviceProfile.h"

#include <QSize>
#include <QString>

namespace vexlo {

// The device the program stands for, the platform's device-model query: a shared instance
// of the environment, the default phone until the program or a test chooses another.
class Device
{
public:
    Device();

    static Device &current();

    // Chooses the model by name. An unknown name is kept as the model name; such a device
    // reports the diagonal -1 and keeps the default screen size. A simulator of a model
    // reports that model's name and screen.
    void setModel(const QString &name, bool simulator = false);
    const QString &modelName() const { return model; }
    bool isSimulator() const { return simulator; }
    bool isKnownModel() const { return known; }
    DeviceProfile::Family family() const { return profile.family; }
    // The main screen's bounds in points, portrait.
    QSize screenSize() const { return profile.screenSize; }
    // Inches; -1 for a model the query does not know.
    double screenDiagonal() const { return known ? profile.diagonal : -1.0; }

private:
    QString model;
    DeviceProfile profile;
    bool simulator = false;
    bool known = true;
};

} // namespace vexlo
