#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <functional>

namespace vexlo {

// The named fonts of the screens.
namespace FontName {
inline const QString museoSans700 = QStringLiteral("MuseoSansCyrl-700");
inline const QString museoSans900 = QStringLiteral("MuseoSansCyrl-900");
inline const QString bloggerSansBold = QStringLiteral("BloggerSans-Bold");
inline const QString helveticaNeueLight = QStringLiteral("HelveticaNeue-Light");
} // namespace FontName

// The font of that name ("Family-Weight", as the screens name them) at `size` points. A
// named font loads from a font file of the same name in the bundle ("MuseoSansCyrl-700.otf"
// or ".ttf") or from an installed family of that name. When it cannot be loaded, the
// system font of the same size stands in, in the weight the name asks for, so that bold
// titles stay bold.
QFont namedFont(const QString &name, double size);
// The largest size from `largest` down to `smallest`, in steps of `step`, at which the
// named font keeps `width` (measured with that size's metrics) within `available`;
// `smallest` when none does. It measures two or three sizes, not every step.
double fittingFontSize(const QString &name, double largest, double smallest, double step,
                       double available, const std::function<double(const QFontMetricsF &)> &width);
// Whether the named font itself (not the stand-in) can be loaded.
bool isNamedFontAvailable(const QString &name);
// The weight a font name's suffix stands for ("700", "Bold", "Light", ...).
QFont::Weight weightOfFontName(const QString &name);

} // namespace vexlo
