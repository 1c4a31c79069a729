#pragma once

#include <QFont>
#include <QString>

namespace vexlo {

// The program's system font: Manrope, an open geometric sans-serif with Cyrillic, from the
// system's font package, so that a text whose named font is missing still looks designed.
// Where Manrope is not installed, the toolkit's default family stands in. Sizes are in
// points of the phone's screen, one point to one logical pixel.
QString systemFontFamily();
QFont systemFont(double size, QFont::Weight weight = QFont::Normal);
// Makes the system font the application's default (the program calls it at start).
void installSystemFont();

} // namespace vexlo
