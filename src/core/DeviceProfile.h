#pragma once

#include <QSize>
#include <QString>

#include <optional>
#include <vector>

namespace vexlo {

// One device model the program can stand for: its marketing name as the platform spells
// it ("iPhone Xʀ" with a small capital R), its screen in points (portrait) and its screen
// diagonal in inches.
struct DeviceProfile
{
    enum class Family
    {
        iPhone,
        iPad,
        iPodTouch
    };

    QString name;
    QSize screenSize;
    double diagonal = -1.0;
    Family family = Family::iPhone;

    // Every known model, oldest first within each family.
    static const std::vector<DeviceProfile> &all();
    // The model of that name; case and the spelling "XR" for "Xʀ" do not matter.
    static std::optional<DeviceProfile> named(const QString &name);
    // A current 6.1-inch phone of 390 × 844 points, the program's default.
    static const DeviceProfile &defaultProfile();
};

} // namespace vexlo
