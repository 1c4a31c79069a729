/*
 * Answers the layout questions that depend on the device by matching the current device's model
 * name against fixed lists, or its screen diagonal against 4 inches. Each list is built once, on
 * first use, as a function-local static and returned by reference. The simulator list is the
 * extra-gap list plus one more model. Only extraGapModel's simulator branch consults that list, so
 * a real device of that model does not count.
 */
#include "ui/DeviceTerms.h"

#include "core/Device.h"

namespace vexlo {

const QStringList &tallBarModels()
{
    // The lambda fills the static once; C++ makes that first initialisation happen only once even
    // when called from several threads. Names go through fromUtf8 so a non-ASCII name keeps its
    // letters.
    static const QStringList models = [] {
        QStringList list;
        for (const char *name : {"iPhone X",
                                 "iPhone Xs",
                                 "iPhone Xs Max",
                                 "iPhone X\u0280",
                                 "iPhone 11",
                                 "iPhone 11 Pro",
                                 "iPhone 11 Pro Max",
                                 "iPhone 12",
                                 "iPhone 12 mini",
                                 "iPhone 12 Pro",
                                 "iPhone 12 Pro Max",
                                 "iPhone 13",
                                 "iPhone 13 mini",
                                 "iPhone 13 Pro",
                                 "iPhone 13 Pro Max",
                                 "iPhone 14",
                                 "iPhone 14 Plus",
                                 "iPhone 14 Pro",
                                 "iPhone 14 Pro Max",
                                 "iPhone 15",
                                 "iPhone 15 Plus",
                                 "iPhone 15 Pro",
                                 "iPhone 15 Pro Max",
                                 "iPhone 16",
                                 "iPhone 16 Plus",
                                 "iPhone 16 Pro",
                                 "iPhone 16 Pro Max",
                                 "iPhone 16e",
                                 "iPhone 17",
                                 "iPhone 17 Pro",
                                 "iPhone 17 Pro Max",
                                 "iPhone Air",
                                 "iPad Pro (11-inch)",
                                 "iPad Pro (11-inch) (2nd generation)",
                                 "iPad Pro (11-inch) (3rd generation)",
                                 "iPad Pro (11-inch) (4th generation)",
                                 "iPad Pro (11-inch) (M4)",
                                 "iPad Pro (12.9-inch) (3rd generation)",
                                 "iPad Pro (12.9-inch) (4th generation)",
                                 "iPad Pro (12.9-inch) (5th generation)",
                                 "iPad Pro (12.9-inch) (6th generation)",
                                 "iPad Pro (13-inch) (M4)"})
            list << QString::fromUtf8(name);
        return list;
    }();
    return models;
}

const QStringList &extraGapModels()
{
    // Entries must match the device query's names exactly, since contains compares
    // case-sensitively.
    static const QStringList models{
        QStringLiteral("iPhone X"),      QStringLiteral("iPhone Xs"),
        QStringLiteral("iPhone Xs Max"), QStringLiteral("iPhone 11"),
        QStringLiteral("iPhone 11 Pro"), QStringLiteral("iPhone 11 Pro Max")};
    return models;
}

const QStringList &extraGapSimulatorModels()
{
    // Calling extraGapModels here ensures its list is built before this one copies it.
    static const QStringList models =
        extraGapModels() + QStringList{QString::fromUtf8("iPhone X\u0280")};
    return models;
}

bool tallBarModel()
{
    // An exact match is needed; any model name not listed, including an empty one, gets the
    // regular 72-point bar.
    return tallBarModels().contains(Device::current().modelName());
}

bool extraGapModel()
{
    const Device &device = Device::current();
    // A simulator is checked against the longer list, and a real device only against the six
    // shared names.
    return (device.isSimulator() ? extraGapSimulatorModels() : extraGapModels())
        .contains(device.modelName());
}

bool smallScreen()
{
    // The bound is inclusive, so a diagonal of exactly 4.0 counts as small.
    return Device::current().screenDiagonal() <= 4.0;
}

} // namespace vexlo
