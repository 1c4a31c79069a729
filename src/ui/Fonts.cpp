/*
 * Resolves font names of the form Family-Weight to font families, falling back to the system font.
 * familyOf looks first in a cache held in the current Environment's shared state. It then tries a
 * bundled otf or ttf file registered with the font database, and then an installed family whose
 * name without spaces matches the part before the first hyphen. Misses are cached as empty too, so
 * each name is searched only once. namedFont and isNamedFontAvailable both go through familyOf,
 * and fittingFontSize measures fonts built by namedFont.
 */
#include "ui/Fonts.h"

#include "core/Environment.h"
#include "views/SystemFont.h"

#include <QFontDatabase>
#include <QHash>

#include <cmath>

namespace vexlo {
namespace {

// Family names of the named fonts found so far; an empty family means not available.
struct LoadedFonts
{
    // Maps a font name to its resolved family; an empty value records that nothing was found.
    QHash<QString, QString> families;
};

QString familyOf(const QString &name)
{
    auto &cache = Environment::current().shared<LoadedFonts>().families;
    const auto found = cache.constFind(name);
    if (found != cache.constEnd())
        return *found;
    QString family;
    const Bundle &bundle = Environment::current().bundle();
    for (const char *extension : {"otf", "ttf"}) {
        const QString path = bundle.path(name, QLatin1String(extension));
        if (path.isEmpty())
            continue;
        // A file that fails to load gives id -1, whose family list is empty, so the loop goes on
        // to the next extension.
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) {
            family = families.first();
            break;
        }
    }
    if (family.isEmpty()) {
        // An installed family, written with or without spaces ("Helvetica Neue").
        const QString base = name.section(u'-', 0, 0);
        const QStringList installed = QFontDatabase::families();
        for (const QString &candidate : installed) {
            QString compact = candidate;
            compact.remove(u' ');
            if (compact.compare(base, Qt::CaseInsensitive) == 0) {
                family = candidate;
                break;
            }
        }
    }
    // Stored even when empty, so a missing font is not searched for again.
    cache.insert(name, family);
    return family;
}

} // namespace

QFont::Weight weightOfFontName(const QString &name)
{
    // For "MuseoSansCyrl-900" the suffix is "900", which maps to Black; matching is
    // case-insensitive because of toLower.
    const QString suffix = name.section(u'-', -1).toLower();
    static const QHash<QString, QFont::Weight> weights{
        {QStringLiteral("100"), QFont::Thin},
        {QStringLiteral("thin"), QFont::Thin},
        {QStringLiteral("200"), QFont::ExtraLight},
        {QStringLiteral("ultralight"), QFont::ExtraLight},
        {QStringLiteral("300"), QFont::Light},
        {QStringLiteral("light"), QFont::Light},
        {QStringLiteral("400"), QFont::Normal},
        {QStringLiteral("regular"), QFont::Normal},
        {QStringLiteral("500"), QFont::Medium},
        {QStringLiteral("medium"), QFont::Medium},
        {QStringLiteral("600"), QFont::DemiBold},
        {QStringLiteral("semibold"), QFont::DemiBold},
        {QStringLiteral("700"), QFont::Bold},
        {QStringLiteral("bold"), QFont::Bold},
        {QStringLiteral("800"), QFont::ExtraBold},
        {QStringLiteral("heavy"), QFont::ExtraBold},
        {QStringLiteral("900"), QFont::Black},
        {QStringLiteral("black"), QFont::Black},
    };
    // Without a hyphen the suffix would be the whole name, so a family called "Bold" would wrongly
    // read as bold.
    if (!name.contains(u'-'))
        return QFont::Normal;
    return weights.value(suffix, QFont::Normal);
}

bool isNamedFontAvailable(const QString &name)
{
    return !familyOf(name).isEmpty();
}

QFont namedFont(const QString &name, double size)
{
    const QString family = familyOf(name);
    if (family.isEmpty())
        return systemFont(size, weightOfFontName(name));
    QFont font(family);
    // Sizes are set in pixels, rounded and at least 1: 17.5 becomes 18, and 0.2 becomes 1.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(weightOfFontName(name));
    return font;
}

double fittingFontSize(const QString &name, double largest, double smallest, double step,
                       double available, const std::function<double(const QFontMetricsF &)> &width)
{
    auto fits = [&](double size) {
        return width(QFontMetricsF(namedFont(name, size))) <= available;
    };
    const double natural = width(QFontMetricsF(namedFont(name, largest)));
    // When largest is not above smallest, it is returned without any search.
    if (natural <= available || largest <= smallest)
        return largest;
    // Text widths grow in proportion to the size: start from that guess, on the steps'
    // grid, and correct it by whole steps.
    const double guess = natural > 0.0 ? largest * std::max(0.0, available) / natural : smallest;
    // Example: largest 18, smallest 10, step 1, natural width 240, available 200. The guess is 15
    // and the size starts at 18 - ceil(3) = 15. The first loop steps down while that size does not
    // fit, and the second climbs while the next step fits.
    double size = std::max(smallest, largest - std::ceil((largest - guess) / step) * step);
    while (size > smallest && !fits(size))
        size = std::max(smallest, size - step);
    // Stops below largest, which is already known not to fit.
    while (size + step < largest && fits(size + step))
        size += step;
    return size;
}

} // namespace vexlo
