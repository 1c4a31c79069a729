#pragma once

#include <QColor>
#include <QString>

namespace vexlo {

// The colour of a six-digit hexadecimal text such as "33DDC2" or "#33ddc2" (blanks and
// line breaks around it are ignored). Never fails: a text of another length gives the
// system's gray, and reading stops at the first character that is not a hexadecimal digit,
// so "33DXYZ" gives the colour of 0x33 and a text starting with such a character black.
QColor colorFromHex(const QString &text);

// The palette, made once on first use and shared.
const QColor &turquoiseColor(); // 33DDC2
const QColor &navyColor();      // 4554AC
const QColor &lightGrayColor(); // F3F3F3
// The system's gray, what `colorFromHex` gives for a text of the wrong length.
const QColor &systemGrayColor();

} // namespace vexlo
