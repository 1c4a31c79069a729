/*
 * Turns six-digit hexadecimal text into opaque colours, falling back to a mid gray for text of the
 * wrong length. The palette colours are function-local statics, each parsed once on first call and
 * returned by reference.
 */
#include "ui/Palette.h"

namespace vexlo {

const QColor &systemGrayColor()
{
    static const QColor gray = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f);
    return gray;
}

QColor colorFromHex(const QString &text)
{
    // Uppercasing lets lowercase digits pass the A to F test below.
    QString hex = text.trimmed().toUpper();
    if (hex.startsWith(u'#'))
        hex.remove(0, 1);
    if (hex.size() != 6)
        return systemGrayColor();
    quint32 value = 0;
    for (const QChar c : hex) {
        const int digit = c.isDigit()                ? c.unicode() - '0'
                          : (c >= u'A' && c <= u'F') ? c.unicode() - 'A' + 10
                                                     : -1;
        if (digit < 0)
            break;
        // Digits are packed from the left, so "4554AC" gives 0x4554AC, which splits into red 0x45,
        // green 0x54 and blue 0xAC.
        value = value * 16 + quint32(digit);
    }
    return QColor::fromRgbF(float((value >> 16) & 0xFF) / 255.0f,
                            float((value >> 8) & 0xFF) / 255.0f, float(value & 0xFF) / 255.0f,
                            1.0f);
}

const QColor &turquoiseColor()
{
    static const QColor color = colorFromHex(QStringLiteral("33DDC2"));
    return color;
}

const QColor &navyColor()
{
    static const QColor color = colorFromHex(QStringLiteral("4554AC"));
    return color;
}

const QColor &lightGrayColor()
{
    static const QColor color = colorFromHex(QStringLiteral("F3F3F3"));
    return color;
}

} // namespace vexlo
