/*
 * Gives the texts of the platform's dialogs in one of five languages, from a fixed table keyed by
 * text and language. language returns the code fixed for tests when one is set, and otherwise maps
 * the system locale's language. text finds the key's row and picks that code's column.
 */
#include "SystemTexts.h"

#include <QHash>
#include <QLocale>

namespace vexlo {
namespace {

QString &fixedLanguage()
{
    // One code for the whole program; empty means the system locale decides.
    static QString code;
    return code;
}

using K = SystemTexts::Key;

struct Row
{
    // Columns in the order en, ru, de, es, it; the strings are UTF-8.
    K key;
    const char *en, *ru, *de, *es, *it;
};

// "%1" is the program's name.
const Row rows[] = {
    {K::Copy, "Copy", "Скопировать", "Kopieren", "Copiar", "Copia"},
    {K::Mail, "Mail", "Почта", "Mail", "Mail", "Mail"},
    {K::Cancel, "Cancel", "Отменить", "Abbrechen", "Cancelar", "Annulla"},
    {K::Allow, "Allow", "Разрешить", "Erlauben", "Permitir", "Consenti"},
    {K::DontAllow, "Don\u2019t Allow", "Не разрешать", "Nicht erlauben", "No permitir",
     "Non consentire"},
    {K::NotificationsQuestion, "\u201C%1\u201D Would Like to Send You Notifications",
     "Приложение \u00AB%1\u00BB запрашивает разрешение на отправку Вам уведомлений",
     "\u201E%1\u201C m\u00F6chte dir Mitteilungen senden",
     "A \u00AB%1\u00BB le gustar\u00EDa enviarte notificaciones",
     "\u201C%1\u201D vorrebbe inviarti delle notifiche"},
    {K::NotificationsExplanation,
     "Notifications may include alerts, sounds and icon badges. These can be configured in "
     "Settings.",
     "Уведомления могут содержать оповещения, звуки и наклейки. Их можно настроить в Настройках.",
     "Mitteilungen k\u00F6nnen Hinweise, T\u00F6ne und Kennzeichen enthalten. Dies kann in den "
     "Einstellungen "
     "konfiguriert werden.",
     "Las notificaciones pueden incluir alertas, sonidos y globos en los iconos. Puedes "
     "configurarlas en Ajustes.",
     "Le notifiche possono includere avvisi, suoni e badge. Puoi configurarle in Impostazioni."},
    {K::Settings, "Settings", "Настройки", "Einstellungen", "Ajustes", "Impostazioni"},
    {K::Notifications, "Notifications", "Уведомления", "Mitteilungen", "Notificaciones",
     "Notifiche"},
    {K::TakePhoto, "Take Photo", "Снять фото", "Foto aufnehmen", "Hacer foto", "Scatta foto"},
    {K::Copied, "Copied", "Скопировано", "Kopiert", "Copiado", "Copiato"},
    {K::Done, "Done", "Готово", "Fertig", "OK", "Fine"},
};

} // namespace

QString SystemTexts::language()
{
    if (!fixedLanguage().isEmpty())
        return fixedLanguage();
    // Only the language is compared, so a Russian locale of any country gives "ru"; every other
    // language falls back to English.
    switch (QLocale::system().language()) {
    case QLocale::Russian:
        return QStringLiteral("ru");
    case QLocale::German:
        return QStringLiteral("de");
    case QLocale::Spanish:
        return QStringLiteral("es");
    case QLocale::Italian:
        return QStringLiteral("it");
    default:
        return QStringLiteral("en");
    }
}

void SystemTexts::setLanguageForTesting(const QString &code)
{
    // Lowercased so that "RU" and "ru" match; an empty code hands the choice back to the system
    // locale.
    fixedLanguage() = code.toLower();
}

QString SystemTexts::text(Key key)
{
    const QString code = language();
    // Linear scan of the table, which has twelve rows, one per key.
    for (const Row &row : rows) {
        if (row.key != key)
            continue;
        // Any code other than these four, including a fixed one outside them, reads the English
        // column.
        const char *text = code == QLatin1String("ru")   ? row.ru
                           : code == QLatin1String("de") ? row.de
                           : code == QLatin1String("es") ? row.es
                           : code == QLatin1String("it") ? row.it
                                                         : row.en;
        return QString::fromUtf8(text);
    }
    // Reached only for a key that has no row in the table.
    return {};
}

} // namespace vexlo
