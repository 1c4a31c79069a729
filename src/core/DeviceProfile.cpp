/*
 * Builds the table of known device models once and looks models up in it by a forgiving name
 * match. makeProfiles turns a compact row table into DeviceProfile values, and all() keeps the
 * result for the life of the program. named() compares names through comparable(), so case, extra
 * spaces, and R against the platform's small capital all agree. defaultProfile() is a lookup of
 * one fixed row, cached on first use.
 */
#include "core/DeviceProfile.h"

namespace vexlo {
namespace {

using F = DeviceProfile::Family;

// Called only from all(). The row order is the order named() searches and all() reports, so a name
// that occurred twice would resolve to its first row.
std::vector<DeviceProfile> makeProfiles()
{
    // Screen sizes in points, portrait, shared by rows with the same screen. Models sharing a size
    // may differ in diagonal: the 12 mini and 13 mini rows take s58 at 5.4 inches, while the X
    // rows take it at 5.8.
    const QSize s35(320, 480), s40(320, 568), s47(375, 667), s55(414, 736), s58(375, 812),
        s61r(414, 896), s61(390, 844), s61p(393, 852), s63(402, 874), s67(428, 926), s67p(430, 932),
        s69(440, 956), pad97(768, 1024), pad102(810, 1080), pad105(834, 1112), pad109(820, 1180),
        pad11(834, 1194), pad129(1024, 1366), mini83(744, 1133);
    // The name stays a narrow literal here and becomes a QString only when the profile is built.
    struct Row
    {
        const char *name;
        QSize size;
        double diagonal;
        F family;
    };
    // Rows are grouped by family, each group oldest first. The Xʀ name is written with a universal
    // character escape; fromUtf8 below decodes it, which relies on the narrow literal being stored
    // as UTF-8.
    const Row rows[] = {
        {"iPhone", s35, 3.5, F::iPhone},
        {"iPhone 3G", s35, 3.5, F::iPhone},
        {"iPhone 3GS", s35, 3.5, F::iPhone},
        {"iPhone 4", s35, 3.5, F::iPhone},
        {"iPhone 4s", s35, 3.5, F::iPhone},
        {"iPhone 5", s40, 4.0, F::iPhone},
        {"iPhone 5c", s40, 4.0, F::iPhone},
        {"iPhone 5s", s40, 4.0, F::iPhone},
        {"iPhone 6", s47, 4.7, F::iPhone},
        {"iPhone 6 Plus", s55, 5.5, F::iPhone},
        {"iPhone 6s", s47, 4.7, F::iPhone},
        {"iPhone 6s Plus", s55, 5.5, F::iPhone},
        {"iPhone SE (1st generation)", s40, 4.0, F::iPhone},
        {"iPhone 7", s47, 4.7, F::iPhone},
        {"iPhone 7 Plus", s55, 5.5, F::iPhone},
        {"iPhone 8", s47, 4.7, F::iPhone},
        {"iPhone 8 Plus", s55, 5.5, F::iPhone},
        {"iPhone X", s58, 5.8, F::iPhone},
        {"iPhone Xs", s58, 5.8, F::iPhone},
        {"iPhone Xs Max", s61r, 6.5, F::iPhone},
        {"iPhone X\u0280", s61r, 6.1, F::iPhone},
        {"iPhone 11", s61r, 6.1, F::iPhone},
        {"iPhone 11 Pro", s58, 5.8, F::iPhone},
        {"iPhone 11 Pro Max", s61r, 6.5, F::iPhone},
        {"iPhone SE (2nd generation)", s47, 4.7, F::iPhone},
        {"iPhone 12 mini", s58, 5.4, F::iPhone},
        {"iPhone 12", s61, 6.1, F::iPhone},
        {"iPhone 12 Pro", s61, 6.1, F::iPhone},
        {"iPhone 12 Pro Max", s67, 6.7, F::iPhone},
        {"iPhone 13 mini", s58, 5.4, F::iPhone},
        {"iPhone 13", s61, 6.1, F::iPhone},
        {"iPhone 13 Pro", s61, 6.1, F::iPhone},
        {"iPhone 13 Pro Max", s67, 6.7, F::iPhone},
        {"iPhone SE (3rd generation)", s47, 4.7, F::iPhone},
        {"iPhone 14", s61, 6.1, F::iPhone},
        {"iPhone 14 Plus", s67, 6.7, F::iPhone},
        {"iPhone 14 Pro", s61p, 6.1, F::iPhone},
        {"iPhone 14 Pro Max", s67p, 6.7, F::iPhone},
        {"iPhone 15", s61p, 6.1, F::iPhone},
        {"iPhone 15 Plus", s67p, 6.7, F::iPhone},
        {"iPhone 15 Pro", s61p, 6.1, F::iPhone},
        {"iPhone 15 Pro Max", s67p, 6.7, F::iPhone},
        {"iPhone 16", s61p, 6.1, F::iPhone},
        {"iPhone 16 Plus", s67p, 6.7, F::iPhone},
        {"iPhone 16 Pro", s63, 6.3, F::iPhone},
        {"iPhone 16 Pro Max", s69, 6.9, F::iPhone},
        {"iPhone 16e", s61, 6.1, F::iPhone},
        {"iPhone 17", s63, 6.3, F::iPhone},
        {"iPhone 17 Pro", s63, 6.3, F::iPhone},
        {"iPhone 17 Pro Max", s69, 6.9, F::iPhone},
        {"iPhone Air", QSize(420, 912), 6.5, F::iPhone},

        {"iPod touch (1st generation)", s35, 3.5, F::iPodTouch},
        {"iPod touch (2nd generation)", s35, 3.5, F::iPodTouch},
        {"iPod touch (3rd generation)", s35, 3.5, F::iPodTouch},
        {"iPod touch (4th generation)", s35, 3.5, F::iPodTouch},
        {"iPod touch (5th generation)", s40, 4.0, F::iPodTouch},
        {"iPod touch (6th generation)", s40, 4.0, F::iPodTouch},
        {"iPod touch (7th generation)", s40, 4.0, F::iPodTouch},

        {"iPad", pad97, 9.7, F::iPad},
        {"iPad 2", pad97, 9.7, F::iPad},
        {"iPad (3rd generation)", pad97, 9.7, F::iPad},
        {"iPad (4th generation)", pad97, 9.7, F::iPad},
        {"iPad (5th generation)", pad97, 9.7, F::iPad},
        {"iPad (6th generation)", pad97, 9.7, F::iPad},
        {"iPad (7th generation)", pad102, 10.2, F::iPad},
        {"iPad (8th generation)", pad102, 10.2, F::iPad},
        {"iPad (9th generation)", pad102, 10.2, F::iPad},
        {"iPad (10th generation)", pad109, 10.9, F::iPad},
        {"iPad (A16)", pad109, 11.0, F::iPad},
        {"iPad Air", pad97, 9.7, F::iPad},
        {"iPad Air 2", pad97, 9.7, F::iPad},
        {"iPad Air (3rd generation)", pad105, 10.5, F::iPad},
        {"iPad Air (4th generation)", pad109, 10.9, F::iPad},
        {"iPad Air (5th generation)", pad109, 10.9, F::iPad},
        {"iPad Air 11-inch (M2)", pad109, 11.0, F::iPad},
        {"iPad Air 13-inch (M2)", pad129, 13.0, F::iPad},
        {"iPad Air 11-inch (M3)", pad109, 11.0, F::iPad},
        {"iPad Air 13-inch (M3)", pad129, 13.0, F::iPad},
        {"iPad mini", pad97, 7.9, F::iPad},
        {"iPad mini 2", pad97, 7.9, F::iPad},
        {"iPad mini 3", pad97, 7.9, F::iPad},
        {"iPad mini 4", pad97, 7.9, F::iPad},
        {"iPad mini (5th generation)", pad97, 7.9, F::iPad},
        {"iPad mini (6th generation)", mini83, 8.3, F::iPad},
        {"iPad mini (A17 Pro)", mini83, 8.3, F::iPad},
        {"iPad Pro (9.7-inch)", pad97, 9.7, F::iPad},
        {"iPad Pro (10.5-inch)", pad105, 10.5, F::iPad},
        {"iPad Pro (12.9-inch)", pad129, 12.9, F::iPad},
        {"iPad Pro (12.9-inch) (2nd generation)", pad129, 12.9, F::iPad},
        {"iPad Pro (11-inch)", pad11, 11.0, F::iPad},
        {"iPad Pro (11-inch) (2nd generation)", pad11, 11.0, F::iPad},
        {"iPad Pro (11-inch) (3rd generation)", pad11, 11.0, F::iPad},
        {"iPad Pro (11-inch) (4th generation)", pad11, 11.0, F::iPad},
        {"iPad Pro (11-inch) (M4)", QSize(834, 1210), 11.0, F::iPad},
        {"iPad Pro (12.9-inch) (3rd generation)", pad129, 12.9, F::iPad},
        {"iPad Pro (12.9-inch) (4th generation)", pad129, 12.9, F::iPad},
        {"iPad Pro (12.9-inch) (5th generation)", pad129, 12.9, F::iPad},
        {"iPad Pro (12.9-inch) (6th generation)", pad129, 12.9, F::iPad},
        {"iPad Pro (13-inch) (M4)", QSize(1032, 1376), 13.0, F::iPad},
    };
    // Each row maps field for field onto DeviceProfile's member order: name, screen size,
    // diagonal, family.
    std::vector<DeviceProfile> profiles;
    for (const Row &row : rows)
        profiles.push_back({QString::fromUtf8(row.name), row.size, row.diagonal, row.family});
    return profiles;
}

// Names compare without case, and "XR" stands for the platform's "Xʀ".
QString comparable(const QString &name)
{
    // simplified() trims the ends and turns each inner run of white space into one space, so
    // "iPhone  14 " keys as "iPhone 14".
    QString key = name.simplified();
    // Both sides of named() pass through here, so the table's "iPhone Xʀ" and a caller's "iphone
    // xr" both end as "iphone xr".
    key.replace(QChar(0x0280), u'R');
    // Uses case folding rather than lowering, so the comparison follows Unicode caseless matching.
    return key.toCaseFolded();
}

} // namespace

const std::vector<DeviceProfile> &DeviceProfile::all()
{
    // A function-local static, built on the first call with initialisation the language makes
    // thread-safe, and kept until the program ends.
    static const std::vector<DeviceProfile> profiles = makeProfiles();
    return profiles;
}

std::optional<DeviceProfile> DeviceProfile::named(const QString &name)
{
    // The key is folded once, but every profile name is folded again on each call. The search is
    // linear over the whole table and returns a copy of the first match.
    const QString key = comparable(name);
    for (const DeviceProfile &profile : all())
        if (comparable(profile.name) == key)
            return profile;
    return std::nullopt;
}

const DeviceProfile &DeviceProfile::defaultProfile()
{
    // The result is dereferenced without a check, so the table must keep a row that folds to
    // "iphone 14". That row supplies the 390 × 844 screen and 6.1-inch diagonal.
    static const DeviceProfile profile = *named(QStringLiteral("iPhone 14"));
    return profile;
}

} // namespace vexlo
