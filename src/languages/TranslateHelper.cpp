/*
 * Supplies interface texts read from per-language JSON files in the bundle, and fixed pack-name
 * tables built once per instance. localizedText loads texts lazily through loadTranslations, which
 * takes the stored code, or derives one from the device's first preferred language and stores it.
 * loadTranslationsForCode turns the code into a file name, reads and parses that file, and
 * replaces the dictionary. packName chooses a table by content locale. localizedWithFormat and
 * pluralKey both work on the keys and texts that localized returns.
 */
#include "languages/TranslateHelper.h"

#include "core/Environment.h"
#include "settings/Defaults.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace vexlo {
namespace {

// The pack display names, one row per pack key: RU, EN, DE, ES, IT, TR. A null entry is a
// key the language's table does not hold; an empty one is held without a name. Both leave
// an imported pack with its raw name. Capitalisation is as the packs have always shown it.
struct PackNameRow
{
    const char16_t *key;
    const char16_t *names[6];
};

// Column order is fixed by the constructor's indices: 0 RU, 1 EN, 2 DE, 3 ES, 4 IT, 5 TR.
constexpr PackNameRow packNameRows[] = {
    {u"general", {u"Разное", u"General", u"Allgemeines", u"General", u"Generale", u"Çeşitli"}},
    {u"sex", {u"Сексуальные", u"Sexual", u"Sexuell", u"Sexual", u"Sessuale", u"Cinsel"}},
    {u"childhood", {u"", u"Childhood", u"", u"", u"", u""}},
    {u"trash", {u"Трешовые", u"Crazy", u"Verrückt", u"Loca", u"Pazzo", u"Harman"}},
    {u"alco", {u"Отвязные", u"Hot", u"", u"", u"", u""}},
    {u"alcohol", {u"Отвязные", u"Hot", u"", u"", u"", u""}},
    {u"travel", {u"Путешествия", u"", u"", u"", u"", u""}},
    {u"adventure", {u"Приключения", u"", u"", u"", u"", u""}},
    {u"food", {u"Еда", u"", u"", u"", u"", u""}},
    {u"secrets", {u"Секреты", u"", u"", u"", u"", u""}},
    {u"ero", {u"Эротические", u"Erotic", u"Erotisch", u"Erótico", u"Erotico", u"Erotik"}},
    {u"street", {u"На улице", u"", u"", u"", u"", u""}},
    {u"mass",
     {u"На несколько игроков", u"Several players", u"Mehrere spieler", u"Varios jugadores",
      u"Diversi giocatori", u""}},
    {u"newyear", {u"Новый год", u"", u"", u"", u"", u""}},
    {u"secr", {u"Секретики", u"Small secrets", u"", u"", u"", u""}},
    {u"flugegeheimen", {u"Тайны", u"Tricks", u"Geheimnisse", nullptr, nullptr, nullptr}},
    {u"spree", {u"Озабоченные", u"Fun", u"Fest", nullptr, nullptr, nullptr}},
    {u"drunkensailor",
     {u"Похоть и секс", u"Lust and sex", u"Lust und Sex", nullptr, nullptr, nullptr}},
    {u"heat", {u"Полный треш", u"Spring Breaker", u"Echte Trash", nullptr, nullptr, nullptr}},
    {u"fury",
     {u"Небывалые приключения", u"Old pirates", u"Abenteuerliches Leben", nullptr, nullptr,
      nullptr}},
    {u"pruriency", {u"Похотливость", u"Pruriency", u"Boom", u"Festival", u"Festival", u""}},
    {u"sexualappetite",
     {u"Прелюдии", u"Sexual appetite", u"Sexueller Appetit", u"Apetito sexual",
      u"Appetito sessuale", u""}},
    {u"debauchery",
     {u"Разврат", u"Great fun", u"Schönen abend", u"Gran diversión", u"Gran divertimento", u""}},
    // Packs of this game beyond the rows above.
    {u"party", {u"Вечеринка", u"Party", u"Party", u"Fiesta", u"Festa", u"Parti"}},
    {u"friends", {u"Друзья", u"Friends", u"Freunde", u"Amigos", u"Amici", u"Arkadaşlar"}},
    {u"confessions",
     {u"Признания", u"Confessions", u"Geständnisse", u"Confesiones", u"Confessioni", u"İtiraflar"}},
    {u"active", {u"Активные", u"Active", u"Aktiv", u"Activos", u"Attivi", u"Hareketli"}},
};

// Null entries are skipped, so the key is absent from that table; empty names are inserted, so
// packName answers with an empty string for them.
QHash<QString, QString> packNameTable(int column)
{
    QHash<QString, QString> table;
    for (const PackNameRow &row : packNameRows)
        if (row.names[column])
            table.insert(QString::fromUtf16(row.key), QString::fromUtf16(row.names[column]));
    return table;
}

QString translationFileName(const QString &code)
{
    // Only these four codes have their own file. Every other code gets "TranslateEN", including
    // "EN", an unknown code and a lower-case "ru".
    for (const char *known : {"RU", "DE", "ES", "IT"})
        if (code == QLatin1String(known))
            return QLatin1String("Translate") + code;
    return QStringLiteral("TranslateEN");
}

// The texts of the translation file "name.json" in the bundle (see `parseTranslationFile`).
std::optional<QHash<QString, QString>> readTranslationFile(const QString &name)
{
    // An empty path means the bundle holds no such file.
    const QString path = Environment::current().bundle().path(name, QStringLiteral("json"));
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseTranslationFile(file.readAll());
}

} // namespace

std::optional<QHash<QString, QString>> parseTranslationFile(const QByteArray &contents)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(contents, &error);
    // Bytes that are not JSON, or whose top level is not an object, give nothing.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue array = document.object().value(QLatin1String("translateArray"));
    // A missing "translateArray" reads as an undefined value, which is not an object, so it also
    // gives nothing.
    if (!array.isObject())
        return std::nullopt;
    const QJsonObject object = array.toObject();
    QHash<QString, QString> texts;
    texts.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One value that is not a string rejects the whole file instead of being skipped.
        if (!it.value().isString())
            return std::nullopt;
        texts.insert(it.key(), it.value().toString());
    }
    return texts;
}

// The six tables come from columns 0 to 5 of packNameRows; preferred languages default to the
// system's.
TranslateHelper::TranslateHelper()
    : packsNameRU(packNameTable(0)), packsNameEN(packNameTable(1)), packsNameDE(packNameTable(2)),
      packsNameES(packNameTable(3)), packsNameIT(packNameTable(4)), packsNameTR(packNameTable(5)),
      preferredLanguages(&TranslateHelper::systemPreferredLanguages)
{}

TranslateHelper &TranslateHelper::shared()
{
    return Environment::current().shared<TranslateHelper>();
}

void TranslateHelper::setPreferredLanguagesSource(PreferredLanguages source)
{
    // An empty function restores the system source, so preferredLanguages can always be called.
    preferredLanguages = source ? std::move(source) : &TranslateHelper::systemPreferredLanguages;
}

QStringList TranslateHelper::systemPreferredLanguages()
{
    return QLocale::system().uiLanguages();
}

QString TranslateHelper::languageCodeForDevice(const QString &preferredLanguage)
{
    // A prefix match on the lower-cased tag: "de-AT" gives "DE", "ru" gives "RU", "fr-FR" or an
    // empty tag gives "EN".
    const QString language = preferredLanguage.toLower();
    for (const char *code : {"ru", "de", "it", "es"})
        if (language.startsWith(QLatin1String(code)))
            return QString::fromLatin1(code).toUpper();
    return QStringLiteral("EN");
}

void TranslateHelper::setLanguageFromDevice()
{
    const QStringList preferred = preferredLanguages();
    // A device that names no language at all plays in English.
    const QString code = languageCodeForDevice(preferred.isEmpty() ? QString() : preferred.first());
    // The code is stored before loading, so later calls to loadTranslations find it and skip the
    // device.
    Defaults::setSelectedAppTranslate(code);
    loadTranslationsForCode(code);
}

void TranslateHelper::loadTranslations()
{
    const QString code = Defaults::selectedAppTranslate();
    // An empty stored code means no language has been chosen yet.
    if (code.isEmpty()) {
        setLanguageFromDevice(); // stores a code and loads its texts
        return;
    }
    loadTranslationsForCode(code);
}

void TranslateHelper::loadTranslationsForCode(const QString &code)
{
    // An unreadable or unusable file leaves an empty dictionary rather than keeping the old texts.
    translateDictionary =
        readTranslationFile(translationFileName(code)).value_or(QHash<QString, QString>());
}

std::optional<QString> TranslateHelper::packName(const QString &locale, const QString &key) const
{
    // Only the locale is lower-cased; the key must match the table exactly, so "Sex" finds
    // nothing.
    const QString language = locale.toLower();
    const QHash<QString, QString> *table = nullptr;
    if (language == QLatin1String("ru"))
        table = &packsNameRU;
    else if (language == QLatin1String("en"))
        table = &packsNameEN;
    else if (language == QLatin1String("de"))
        table = &packsNameDE;
    else if (language == QLatin1String("es"))
        table = &packsNameES;
    else if (language == QLatin1String("it"))
        table = &packsNameIT;
    else if (language == QLatin1String("tr"))
        table = &packsNameTR;
    // A locale with no table, such as "fr", gives nothing.
    if (!table)
        return std::nullopt;
    const auto it = table->constFind(key);
    if (it == table->constEnd())
        return std::nullopt;
    return *it;
}

QString TranslateHelper::localizedText(const QString &key)
{
    // This is also true after a failed load, so every lookup then tries reading the file again.
    if (translateDictionary.isEmpty())
        loadTranslations();
    const auto it = translateDictionary.constFind(key);
    // Without a platform string table behind the translation files, a missing text shows as
    // its key, as that table would answer for a key it lacks.
    return it != translateDictionary.constEnd() ? *it : key;
}

QString localized(const QString &key)
{
    return TranslateHelper::shared().localizedText(key);
}

QString localizedWithFormat(const QString &key, const QStringList &arguments)
{
    // The format may be the key itself when the language has no text for it.
    const QString format = localized(key);
    QString result;
    result.reserve(format.size() + 16);
    // next counts the "%@" arguments used so far; positional placeholders do not move it.
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // A "%" that ends the format is copied as it is.
        if (c != u'%' || i + 1 >= format.size()) {
            result += c;
            continue;
        }
        if (format.at(i + 1) == u'%') {
            result += u'%';
            ++i;
            continue;
        }
        if (format.at(i + 1) == u'@') {
            // QStringList::value answers with an empty string past the end, so a missing argument
            // prints as nothing.
            result += arguments.value(next++);
            ++i;
            continue;
        }
        // A positional "%n$@".
        qsizetype j = i + 1;
        while (j < format.size() && format.at(j).isDigit())
            ++j;
        if (j > i + 1 && j + 1 < format.size() && format.at(j) == u'$' &&
            format.at(j + 1) == u'@') {
            const int position = format.mid(i + 1, j - i - 1).toInt();
            // "%0$@" asks for index -1, which value answers with an empty string.
            result += arguments.value(position - 1);
            i = j + 1;
            continue;
        }
        // For "%d" or a "%3" without "$@", the '%' is copied and the characters after it are read
        // normally.
        result += c; // not a placeholder: kept as written
    }
    return result;
}

QString pluralKey(qint64 count, const QStringList &forms, const QString &fallback)
{
    // A negative count keeps its sign under %, so for example -21 matches no branch and takes the
    // third form.
    const qint64 lastTwo = count % 100;
    const qint64 last = count % 10;
    int form = 2;
    // 11 to 14 are caught here before the last digit is tested: 12 takes the third form, while 22
    // reaches the second.
    if (lastTwo >= 5 && lastTwo <= 19)
        form = 2;
    else if (last == 1)
        form = 0;
    else if (last >= 2 && last <= 4)
        form = 1;
    // forms with fewer entries than the chosen index give fallback, so an empty list always does.
    return form < forms.size() ? forms.at(form) : fallback;
}

} // namespace vexlo
