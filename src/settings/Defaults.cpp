/*
 * Reads and writes each typed setting in the current environment's user defaults store, through
 * one type check that turns a value of the wrong type into an absent one. The bool, integer,
 * string and date getters share that check and fall back to each key's default; the setters write
 * straight to the store. The window place is stored as a comma-separated frame string plus a
 * screen name and a full-screen flag, and is parsed back with bounds checks.
 */
#include "settings/Defaults.h"

#include "core/Environment.h"
#include "core/Logging.h"
#include "core/UserDefaults.h"

#include <QSet>
#include <QStringList>

#include <cstdlib>

namespace vexlo {

const QString Defaults::keySelectedAppTranslate = QStringLiteral("VXLDefaultsSelectedAppTranslate");
const QString Defaults::keyIsFirstOpen = QStringLiteral("VXLDefaultsIsFirstOpen");
const QString Defaults::keyIsSexContentEnabled = QStringLiteral("VXLDefaultsIsSexContentEnabled");
const QString Defaults::keyIsAlcoholContentEnabled =
    QStringLiteral("VXLDefaultsIsAlcoholContentEnabled");
const QString Defaults::keyIsUserRateApp = QStringLiteral("VXLDefaultsIsUserRateApp");
const QString Defaults::keyPermissionsAreAllowed = QStringLiteral("VXLPermissionsAreAllowed");
const QString Defaults::keyLastCloseRateAppViewDate =
    QStringLiteral("VXLDefaultsLastCloseRateAppViewDate");
// A key typed with a Latin C is a different key and would read as absent.
const QString Defaults::keyCountOpenAppForRateView =
    QStringLiteral("VXLDefaults\u0421ountOpenAppForRateView");
const QString Defaults::keyCountTaskPlay = QStringLiteral("VXLDefaultsCountTaskPlay");
const QString Defaults::keyNotificationWasAsked = QStringLiteral("notificationWasAsked");
const QString Defaults::keyCurrentVersionUpdatedPrefix =
    QStringLiteral("IsCurrentVersionUpdatedCoreData");
const QString Defaults::keyWindowFrame = QStringLiteral("VXLDefaultsWindowFrame");
const QString Defaults::keyWindowScreen = QStringLiteral("VXLDefaultsWindowScreen");
const QString Defaults::keyWindowFullScreen = QStringLiteral("VXLDefaultsWindowFullScreen");

namespace {

// The stored value when it has the key's type, else nothing. A value of another type (a
// settings file edited by hand, or written by something else) is said once per key in the
// log; the key then reads as its default until it is written again.
QVariant typedValue(const UserDefaults &settings, const QString &key, QMetaType::Type type)
{
    const QVariant v = settings.object(key);
    // An absent key returns the invalid variant, which every caller treats as "use the default".
    if (!v.isValid() || v.typeId() == type)
        return v;
    // The set is function-local and shared by all keys, so each mismatched key is logged at most
    // once per run.
    static QSet<QString> reported;
    if (!reported.contains(key)) {
        reported.insert(key);
        qCWarning(lcSettings).noquote() << "Settings:" << key << "holds a value of type" << v.typeName() << "instead of"
                             << QMetaType(type).name() << "- the default is used until it is set again";
    }
    // The empty QVariant is invalid, so the caller falls back exactly as it does for an absent
    // key.
    return {};
}

} // namespace

UserDefaults &Defaults::store()
{
    return Environment::current().userDefaults();
}

bool Defaults::boolValue(const QString &key, bool fallback)
{
    const QVariant v = typedValue(store(), key, QMetaType::Bool);
    return v.isValid() ? v.toBool() : fallback;
}

qint64 Defaults::intValue(const QString &key)
{
    // The type check is exact, so a value stored with any other integer type, such as a 32-bit
    // int, fails it and reads as 0.
    const QVariant v = typedValue(store(), key, QMetaType::LongLong);
    return v.isValid() ? v.toLongLong() : 0;
}

QString Defaults::selectedAppTranslate()
{
    const QVariant v = typedValue(store(), keySelectedAppTranslate, QMetaType::QString);
    return v.isValid() ? v.toString() : QString();
}

void Defaults::setSelectedAppTranslate(const QString &code)
{
    store().setString(keySelectedAppTranslate, code);
}

bool Defaults::isFirstOpen() { return boolValue(keyIsFirstOpen, false); }
void Defaults::setIsFirstOpen(bool value) { store().setBool(keyIsFirstOpen, value); }

bool Defaults::isSexContentEnabled() { return boolValue(keyIsSexContentEnabled, false); }
void Defaults::setIsSexContentEnabled(bool value) { store().setBool(keyIsSexContentEnabled, value); }

bool Defaults::isAlcoholContentEnabled() { return boolValue(keyIsAlcoholContentEnabled, false); }
void Defaults::setIsAlcoholContentEnabled(bool value)
{
    store().setBool(keyIsAlcoholContentEnabled, value);
}

bool Defaults::isUserRateApp() { return boolValue(keyIsUserRateApp, false); }
void Defaults::setIsUserRateApp(bool value) { store().setBool(keyIsUserRateApp, value); }

// This is the only flag whose default is true: a store without the key reads as allowed.
bool Defaults::permissionsAreAllowed() { return boolValue(keyPermissionsAreAllowed, true); }
void Defaults::setPermissionsAreAllowed(bool value)
{
    store().setBool(keyPermissionsAreAllowed, value);
}

std::optional<QDateTime> Defaults::lastCloseRateAppViewDate()
{
    const QVariant v = typedValue(store(), keyLastCloseRateAppViewDate, QMetaType::QDateTime);
    if (!v.isValid())
        return std::nullopt;
    return v.toDateTime();
}

void Defaults::setLastCloseRateAppViewDate(const std::optional<QDateTime> &date)
{
    // After the key is removed, the getter sees an invalid variant, so reading back gives nullopt
    // again.
    if (date)
        store().setDate(keyLastCloseRateAppViewDate, *date);
    else
        store().removeObject(keyLastCloseRateAppViewDate);
}

qint64 Defaults::countOpenAppForRateView() { return intValue(keyCountOpenAppForRateView); }
void Defaults::setCountOpenAppForRateView(qint64 value)
{
    store().setInteger(keyCountOpenAppForRateView, value);
}

qint64 Defaults::countTaskPlay() { return intValue(keyCountTaskPlay); }
void Defaults::setCountTaskPlay(qint64 value) { store().setInteger(keyCountTaskPlay, value); }

std::optional<WindowPlace> Defaults::windowPlace()
{
    const QVariant frame = typedValue(store(), keyWindowFrame, QMetaType::QString);
    if (!frame.isValid())
        return std::nullopt;
    const QStringList parts = frame.toString().split(u',');
    // Larger than any screen: a value no window could have had.
    constexpr int largest = 1 << 20;
    int numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        // The count check sits inside the loop so that a wrong number of parts fails on the first
        // pass, before parts[i] is indexed; for example, "10,20,300" has three parts and returns
        // nullopt.
        bool ok = parts.size() == 4;
        numbers[i] = ok ? parts[i].trimmed().toInt(&ok) : 0;
        // toInt clears ok for text that is not a number; the bound refuses, for example,
        // "0,0,9999999,600" at the width.
        if (!ok || std::abs(numbers[i]) > largest)
            return std::nullopt;
    }
    // A zero or negative size, for example "10,20,0,600", is refused even though every number
    // parsed.
    if (numbers[2] <= 0 || numbers[3] <= 0)
        return std::nullopt;
    // A missing or mistyped screen gives an empty name, and the full-screen flag falls back to
    // false.
    const QVariant screen = typedValue(store(), keyWindowScreen, QMetaType::QString);
    return WindowPlace{QRect(numbers[0], numbers[1], numbers[2], numbers[3]), screen.toString(),
                       boolValue(keyWindowFullScreen, false)};
}

void Defaults::setWindowPlace(const WindowPlace &place)
{
    const QRect &f = place.frame;
    // The frame is written as plain decimals: for example, x -8, y 30 and a size of 1280 by 800
    // give "-8,30,1280,800", the form windowPlace() parses.
    store().setString(keyWindowFrame,
                      QStringLiteral("%1,%2,%3,%4").arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height()));
    store().setString(keyWindowScreen, place.screen);
    store().setBool(keyWindowFullScreen, place.fullScreen);
}

QString Defaults::currentVersionUpdatedKey(const QString &version)
{
    // For example, version "2.1" gives "IsCurrentVersionUpdatedCoreData2.1".
    return keyCurrentVersionUpdatedPrefix + version;
}

} // namespace vexlo
