/*
 * Keeps which device model the program stands for. It starts at the default profile and is
 * switched by name against the profile table.
 */
#include "core/Device.h"

#include "core/Environment.h"

namespace vexlo {

Device::Device()
    : model(DeviceProfile::defaultProfile().name), profile(DeviceProfile::defaultProfile())
{}

Device &Device::current()
{
    return Environment::current().shared<Device>();
}

void Device::setModel(const QString &name, bool isSimulator)
{
    simulator = isSimulator;
    // Unknown names keep the caller's spelling and known ones take the table's, so "iphone xr"
    // becomes "iPhone Xʀ".
    if (const auto found = DeviceProfile::named(name)) {
        profile = *found;
        model = found->name;
        known = true;
    } else {
        profile = DeviceProfile::defaultProfile();
        model = name;
        known = false;
    }
}

} // namespace vexlo
