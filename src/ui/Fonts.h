#pragma once

#include <QFont>
#include <QString>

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
// Whether the named font itself (not the stand-in) can be loaded.
bool isNamedFontAvailable(const QString &name);
// The weight a font name's suffix stands for ("700", "Bold", "Light", ...).
QFont::Weight weightOfFontName(const QString &name);

} // namespace vexlo
