/*
 * Gives the texts of system-style dialogs from a table with one row per key and one column per
 * language (English, Russian, German, Spanish, Italian). `language` picks the code in a fixed
 * order: a code fixed for tests, then the current environment's interface language, then the
 * system locale's language, else English. `text` finds the row for the key and reads the column
 * for that code. `setInterfaceLanguage` keeps only codes the table has.
 */
#include "screens/SystemTexts.h"

#include "core/Environment.h"

#include <QHash>
#include <QLocale>

namespace vexlo {
namespace {

// A process-wide static rather than one per environment, so a code fixed for tests outranks every
// environment's interface language.
QString &fixedLanguage()
{
    static QString code;
    return code;
}

// One per environment, so that a new launch starts from the device's language again.
struct InterfaceLanguage
{
    QString code;
};

// These five codes must match the columns that `text` chooses between.
bool isOffered(const QString &code)
{
    for (const char *offered : {"en", "ru", "de", "es", "it"})
        if (code == QLatin1String(offered))
            return true;
    return false;
}

using K = SystemTexts::Key;

struct Row
{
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
    {K::TrackingQuestion,
     "Allow \u201C%1\u201D to track your activity across other companies\u2019 apps and "
     "websites?",
     "Разрешить приложению \u00AB%1\u00BB отслеживать Ваши действия в приложениях и на "
     "веб-сайтах других компаний?",
     "Erlauben, dass \u201E%1\u201C deine Aktivit\u00E4ten in Apps und auf Websites anderer "
     "Unternehmen erfasst?",
     "\u00BFPermitir que \u00AB%1\u00BB rastree tu actividad en las apps y sitios web de otras "
     "empresas?",
     "Consentire a \u201C%1\u201D di tracciare le tue attivit\u00E0 su app e siti web di altre "
     "aziende?"},
    // The game's own reason for asking, which the system shows under its question.
    {K::TrackingExplanation, "Your answer decides whether usage statistics are collected.",
     "От Вашего ответа зависит, будет ли собираться статистика использования.",
     "Deine Antwort entscheidet, ob Nutzungsstatistiken erfasst werden.",
     "Tu respuesta decide si se recopilan estad\u00EDsticas de uso.",
     "La tua risposta decide se vengono raccolte statistiche di utilizzo."},
    {K::AskAppNotToTrack, "Ask App Not to Track", "Попросить приложение не отслеживать",
     "App bitten, kein Tracking durchzuf\u00FChren", "Pedir a la app que no rastree",
     "Chiedi all\u2019app di non tracciare"},
};

} // namespace

QString SystemTexts::language()
{
    // A fixed code is returned as given, even one the table lacks; `text` then falls back to
    // English.
    if (!fixedLanguage().isEmpty())
        return fixedLanguage();
    // This guard lets `language` run when no environment is installed, going straight to the
    // locale.
    if (Environment::isInstalled())
        if (const QString &code = Environment::current().shared<InterfaceLanguage>().code;
            !code.isEmpty())
            return code;
    // Only the language is compared, not the country, so any regional variant of the four maps to
    // its code; every other language gives "en".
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
    // An empty code clears the fixed language.
    fixedLanguage() = code.toLower();
}

void SystemTexts::setInterfaceLanguage(const QString &code)
{
    // A code none of the texts are written in leaves the device's language in force.
    const QString lower = code.trimmed().toLower();
    // For example, " DE " is stored as "de", while "fr" is stored as empty, which leaves the
    // device's language in force.
    Environment::current().shared<InterfaceLanguage>().code = isOffered(lower) ? lower : QString();
}

QString SystemTexts::text(Key key)
{
    const QString code = language();
    // A linear scan over the rows; each key of the enum has a row, so the empty result comes only
    // from a value outside the enum.
    for (const Row &row : rows) {
        if (row.key != key)
            continue;
        // Any code other than these four, such as a fixed "fr", reads the English column.
        const char *text = code == QLatin1String("ru")   ? row.ru
                           : code == QLatin1String("de") ? row.de
                           : code == QLatin1String("es") ? row.es
                           : code == QLatin1String("it") ? row.it
                                                         : row.en;
        // Placeholders such as %1 are returned unfilled; the caller supplies the program's name
        // with `arg`.
        return QString::fromUtf8(text);
    }
    return {};
}

} // namespace vexlo
