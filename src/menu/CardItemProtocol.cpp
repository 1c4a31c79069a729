/*
 * Wraps a borrowed card record for the preview. It gives the card's text with every word
 * capitalised and its picture name, and the two card markers keep their case.
 */
#include "menu/CardItemProtocol.h"

#include "content/CardEntity.h"

namespace vexlo {

const QString CardItemProtocol::sideMarker = QStringLiteral("<X>");
const QString CardItemProtocol::numberMarker = QStringLiteral("<A>");

std::pair<QString, QString> CardItemProtocol::cardContent() const
{
    // No record gives two null strings.
    if (!card)
        return {QString(), QString()};
    return {capitalized(card->text()), card->img().isNull() ? QString() : card->img()};
}

QString CardItemProtocol::capitalized(const QString &text)
{
    QString result;
    result.reserve(text.size());
    bool wordStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A marker is copied as it stands, and the letter after it is not a word start: "<X>Side"
        // becomes "<X>side".
        if (text[i] == QLatin1Char('<')
            && (QStringView(text).mid(i, 3) == sideMarker || QStringView(text).mid(i, 3) == numberMarker)) {
            result += QStringView(text).mid(i, 3);
            i += 2;
            wordStart = false;
            continue;
        }
        const QChar c = text[i];
        // Only whitespace starts a word, so "hello-WORLD" becomes "Hello-world".
        if (c.isSpace()) {
            result += c;
            wordStart = true;
        } else {
            result += wordStart ? c.toUpper() : c.toLower();
            wordStart = false;
        }
    }
    return result;
}

} // namespace vexlo
