/*
 * Checks the static table of device profiles and how Device maps a model name onto one. The first
 * test walks every profile for unique names, a plausible diagonal and portrait size, then looks
 * profiles up by name; the fixture test sets models on Device::current() and reads back the values
 * derived from them.
 */
#include "VexloTest.h"
#include "core/Device.h"
#include "core/DeviceProfile.h"

#include <QSet>

namespace vexlo::testing {
namespace {

TEST(DeviceProfiles, KnowEveryModelByNameWithSizeAndDiagonal)
{
    QSet<QString> names;
    for (const DeviceProfile &profile : DeviceProfile::all()) {
        // A repeated name would make lookup by name ambiguous.
        EXPECT_FALSE(names.contains(profile.name)) << profile.name.toStdString();
        names.insert(profile.name);
        EXPECT_GT(profile.diagonal, 3.0);
        // Sizes are stored in portrait order, height at least width.
        EXPECT_GE(profile.screenSize.height(), profile.screenSize.width());
    }
    // Lookup does not need the exact stored name: this lowercase query still finds the profile,
    // whose stored name is checked next.
    const auto xr = DeviceProfile::named(QStringLiteral("iphone xr"));
    ASSERT_TRUE(xr.has_value());
    EXPECT_EQ(xr->name, QString::fromUtf8("iPhone X\u0280"));
    EXPECT_EQ(DeviceProfile::named(QStringLiteral("iPhone 11"))->screenSize, QSize(414, 896));
    EXPECT_DOUBLE_EQ(DeviceProfile::named(QStringLiteral("iPhone 5s"))->diagonal, 4.0);
    EXPECT_EQ(DeviceProfile::defaultProfile().screenSize, QSize(390, 844));
    EXPECT_DOUBLE_EQ(DeviceProfile::defaultProfile().diagonal, 6.1);
}

class DeviceTest : public VexloTest
{};

TEST_F(DeviceTest, AnUnknownModelReportsMinusOneAndKeepsTheDefaultScreen)
{
    Device &device = Device::current();
    // Before any model is set, the screen is the default profile's.
    EXPECT_EQ(device.screenSize(), QSize(390, 844));
    device.setModel(QStringLiteral("Pocket Computer 3000"));
    EXPECT_FALSE(device.isKnownModel());
    EXPECT_EQ(device.modelName(), QStringLiteral("Pocket Computer 3000"));
    // An unknown model reports a diagonal of -1 but keeps the default screen size.
    EXPECT_DOUBLE_EQ(device.screenDiagonal(), -1.0);
    EXPECT_EQ(device.screenSize(), QSize(390, 844));
    // The second argument marks the device as a simulator; a known model sets the diagonal and
    // family from its profile.
    device.setModel(QStringLiteral("iPad mini (6th generation)"), true);
    EXPECT_TRUE(device.isSimulator());
    EXPECT_DOUBLE_EQ(device.screenDiagonal(), 8.3);
    EXPECT_EQ(device.family(), DeviceProfile::Family::iPad);
}

} // namespace
} // namespace vexlo::testing
