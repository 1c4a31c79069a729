#pragma once

#include "core/WindowPlace.h"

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
    // The desktop window's place, kept from one run to the next.
    static const QString keyWindowFrame;
    static const QString keyWindowScreen;
    static const QString keyWindowFullScreen;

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

    // Where the desktop window stood: nothing when no place was kept or the kept one cannot
    // be read (a frame of four whole numbers "x,y,width,height", the size above zero).
    static std::optional<WindowPlace> windowPlace();
    static void setWindowPlace(const WindowPlace &place);

    // "IsCurrentVersionUpdatedCoreData" followed by the version, without a separator.
    static QString currentVersionUpdatedKey(const QString &version);

private:
    static UserDefaults &store();
    static bool boolValue(const QString &key, bool fallback);
    static qint64 intValue(const QString &key);
};

} // namespace vexlo
