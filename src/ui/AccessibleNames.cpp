/*
 * Looks up the accessible label for a control in a fixed table, choosing the language column by
 * the app language code kept in the settings.
 */
#include "ui/AccessibleNames.h"

#include "settings/Defaults.h"

namespace vexlo {
namespace {

struct Row
{
    AccessibleName name;
    const char *ru;
    const char *en;
    const char *de;
    const char *es;
    const char *it;
};

// The table has one row per name; a name with no row gives an empty string. The rating text keeps
// its %1 placeholder unfilled.
const Row rows[] = {
    {AccessibleName::AdultCards, "Карточки 18+", "18+ cards", "18+-Karten", "Cartas +18",
     "Carte 18+"},
    {AccessibleName::DrinkCards, "Карточки с напитками", "Drinking cards", "Trinkkarten",
     "Cartas para beber", "Carte da bere"},
    {AccessibleName::ShareCard, "Поделиться карточкой", "Share the card", "Karte teilen",
     "Compartir la carta", "Condividi la carta"},
    {AccessibleName::TakePhoto, "Сделать фото", "Take a photo", "Foto aufnehmen", "Hacer una foto",
     "Scatta una foto"},
    {AccessibleName::Close, "Закрыть", "Close", "Schließen", "Cerrar", "Chiudi"},
    {AccessibleName::StarRating, "Оценка: %1 из 5", "Rating: %1 of 5", "Bewertung: %1 von 5",
     "Valoración: %1 de 5", "Valutazione: %1 su 5"},
};

} // namespace

QString accessibleText(AccessibleName name)
{
    const QString code = Defaults::selectedAppTranslate();
    for (const Row &row : rows) {
        if (row.name != name)
            continue;
        // Codes are compared exactly, so an empty or unknown code, or a lowercase "ru", falls back
        // to English.
        const char *text = code == QLatin1String("RU")   ? row.ru
                           : code == QLatin1String("DE") ? row.de
                           : code == QLatin1String("ES") ? row.es
                           : code == QLatin1String("IT") ? row.it
                                                         : row.en;
        // The text is converted as UTF-8 so the Cyrillic and accented texts keep their letters.
        return QString::fromUtf8(text);
    }
    return {};
}

} // namespace vexlo
