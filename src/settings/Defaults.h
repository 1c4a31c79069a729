#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace vexlo {

class UserDefaults;

// Typed accessors over the settings store, one per key. A key that is absent, or that
// holds a value of another type, reads as the key's default. Keeps no state of its own.
class Defaults
{
public:
    // The stored key names. They are part of the stored format and keep their spelling;
    // the launch counter's "С" is the Cyrillic capital Es (U+0421), not a Latin C.
    static const QString keySelectedAppTranslate;
    static const QString keyIsFirstOpen;
    static const QString keyIsSexContentEnabled;
    static const QString keyIsAlcoholContentEnabled;
    static const QString keyIsUserRateApp;
    static const QString keyPermissionsAreAllowed;
    static const QString keyLastCloseRateAppViewDate;
    static const QString keyCountOpenAppForRateView;
    static const QString keyCountTaskPlay;
    // Read and written directly by the notification prompt and the version check.
    static const QString keyNotificationWasAsked;
    static const QString keyCurrentVersionUpdatedPrefix;

    static QString selectedAppTranslate();
    static void setSelectedAppTranslate(const QString &code);

    static bool isFirstOpen();
    static void setIsFirstOpen(bool value);

    static bool isSexContentEnabled();
    static void setIsSexContentEnabled(bool value);

    static bool isAlcoholContentEnabled();
    static void setIsAlcoholContentEnabled(bool value);

    static bool isUserRateApp();
    static void setIsUserRateApp(bool value);

    static bool permissionsAreAllowed();
    static void setPermissionsAreAllowed(bool value);

    static std::optional<QDateTime> lastCloseRateAppViewDate();
    // No value removes the key.
    static void setLastCloseRateAppViewDate(const std::optional<QDateTime> &date);

    static qint64 countOpenAppForRateView();
    static void setCountOpenAppForRateView(qint64 value);

    static qint64 countTaskPlay();
    static void setCountTaskPlay(qint64 value);

    // "IsCurrentVersionUpdatedCoreData" followed by the version, without a separator.
    static QString currentVersionUpdatedKey(const QString &version);

private:
    static UserDefaults &store();
    static bool boolValue(const QString &key, bool fallback);
    static qint64 intValue(const QString &key);
};

} // namespace vexlo
