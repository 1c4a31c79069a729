/*
 * Chooses one font family per process and builds fonts from it: the preferred family when the font
 * database lists it, else the platform's general font family. `installSystemFont` makes a 15-pixel
 * font of that family the application default.
 */
#include "views/SystemFont.h"

#include <QApplication>
#include <QFontDatabase>

#include <cmath>

namespace vexlo {
namespace {

const QString preferredFamily = QStringLiteral("Manrope");

} // namespace

QString systemFontFamily()
{
    // The lambda runs only on the first call and the family is kept for the rest of the process,
    // so fonts installed afterwards are not seen.
    static const QString family = [] {
        if (QFontDatabase::families().contains(preferredFamily))
            return preferredFamily;
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

QFont systemFont(double size, QFont::Weight weight)
{
    QFont font(systemFontFamily());
    // Sizes are rounded to whole pixels with a floor of 1: 14.6 gives 15, and 0.4 gives 1 rather
    // than an invalid size of 0.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(weight);
    return font;
}

void installSystemFont()
{
    QApplication::setFont(systemFont(15));
}

} // namespace vexlo
