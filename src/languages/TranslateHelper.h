#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vexlo {

// Posted on the app-wide notification centre, with no object, once the interface language
// has changed and the new translations are loaded.
inline const QString appLanguageChangedNotification =
    QStringLiteral("VexloAppLanguageChangedNotif");

// The interface texts of the current language, the device's language at the first start,
// and the fixed tables of pack display names. One shared instance per run.
class TranslateHelper
{
public:
    using PreferredLanguages = std::function<QStringList()>;

    TranslateHelper();

    // The shared instance of the current environment.
    static TranslateHelper &shared();

    // Stores the code derived from the device's first preferred language, then loads it.
    void setLanguageFromDevice();
    // Replaces the current texts with the stored language's translation file; a file that is
    // missing or unusable leaves no texts at all (lookups then answer with the key).
    void loadTranslations();
    // The display name of a pack key in one content locale (compared in lower case); the key
    // is case-sensitive. An empty text is a name the table holds without a value.
    std::optional<QString> packName(const QString &locale, const QString &key) const;

    // The lookup behind `localized`: loads the texts first when there are none.
    QString localizedText(const QString &key);

    const QHash<QString, QString> &translations() const { return translateDictionary; }

    // The device's preferred languages, most preferred first. The desktop session's by
    // default (which honours LANGUAGE, LC_ALL and LANG); tests give their own.
    void setPreferredLanguagesSource(PreferredLanguages source);
    static QStringList systemPreferredLanguages();
    // "RU", "DE", "IT" or "ES" when the language tag starts with its content locale, else "EN".
    static QString languageCodeForDevice(const QString &preferredLanguage);

private:
    void loadTranslationsForCode(const QString &code);

    QHash<QString, QString> translateDictionary;
    QHash<QString, QString> packsNameRU;
    QHash<QString, QString> packsNameEN;
    QHash<QString, QString> packsNameDE;
    QHash<QString, QString> packsNameES;
    QHash<QString, QString> packsNameIT;
    QHash<QString, QString> packsNameTR;
    PreferredLanguages preferredLanguages;
};

// The "translateArray" object of a translation file's bytes, when every one of its values is
// a string; nothing for bytes that are not JSON or shaped otherwise.
std::optional<QHash<QString, QString>> parseTranslationFile(const QByteArray &contents);

// The interface text for a key in the current language, or the key itself when the
// language has no text for it.
QString localized(const QString &key);
// The text for a key used as a format: each "%@" takes the next argument, "%1$@" the first,
// "%%" is a percent sign.
QString localizedWithFormat(const QString &key, const QStringList &arguments);
// One of three keys (one, few, many) by the plural rule the texts are written for:
// 1, 21, 101 the first; 2 to 4, 22 the second; 0, 5 to 20, 111 the third. `fallback` when
// `forms` is too short for the chosen form.
QString pluralKey(qint64 count, const QStringList &forms, const QString &fallback);

} // namespace vexlo
