#include "VexloTest.h"
#include "core/Environment.h"
#include "settings/Defaults.h"

#include <QDir>
#include <QFile>

namespace vexlo::testing {
namespace {

class DefaultsTest : public VexloTest
{
protected:
    UserDefaults &store() { return Environment::current().userDefaults(); }
};

TEST_F(DefaultsTest, KeysAreSpelledAsStored)
{
    EXPECT_EQ(Defaults::keySelectedAppTranslate, QLatin1String("VXLDefaultsSelectedAppTranslate"));
    EXPECT_EQ(Defaults::keyIsFirstOpen, QLatin1String("VXLDefaultsIsFirstOpen"));
    EXPECT_EQ(Defaults::keyIsSexContentEnabled, QLatin1String("VXLDefaultsIsSexContentEnabled"));
    EXPECT_EQ(Defaults::keyIsAlcoholContentEnabled, QLatin1String("VXLDefaultsIsAlcoholContentEnabled"));
    EXPECT_EQ(Defaults::keyIsUserRateApp, QLatin1String("VXLDefaultsIsUserRateApp"));
    EXPECT_EQ(Defaults::keyPermissionsAreAllowed, QLatin1String("VXLPermissionsAreAllowed"));
    EXPECT_EQ(Defaults::keyLastCloseRateAppViewDate, QLatin1String("VXLDefaultsLastCloseRateAppViewDate"));
    EXPECT_EQ(Defaults::keyCountTaskPlay, QLatin1String("VXLDefaultsCountTaskPlay"));
    EXPECT_EQ(Defaults::keyNotificationWasAsked, QLatin1String("notificationWasAsked"));
    // The launch counter's fourth-from-"VXLDefaults" letter is the Cyrillic Es, D0 A1 in UTF-8.
    const QByteArray launchKey = Defaults::keyCountOpenAppForRateView.toUtf8();
    EXPECT_EQ(launchKey, QByteArray("VXLDefaults\xD0\xA1ountOpenAppForRateView"));
    EXPECT_EQ(Defaults::keyCountOpenAppForRateView.size(), 34);
    EXPECT_EQ(launchKey.size(), 35);
    EXPECT_EQ(Defaults::currentVersionUpdatedKey(QStringLiteral("2.4")),
              QLatin1String("IsCurrentVersionUpdatedCoreData2.4"));
}

TEST_F(DefaultsTest, AbsentKeysReadAsTheirDefaults)
{
    EXPECT_EQ(Defaults::selectedAppTranslate(), QString());
    EXPECT_FALSE(Defaults::isFirstOpen());
    EXPECT_FALSE(Defaults::isSexContentEnabled());
    EXPECT_FALSE(Defaults::isAlcoholContentEnabled());
    EXPECT_FALSE(Defaults::isUserRateApp());
    EXPECT_TRUE(Defaults::permissionsAreAllowed());
    EXPECT_FALSE(Defaults::lastCloseRateAppViewDate().has_value());
    EXPECT_EQ(Defaults::countOpenAppForRateView(), 0);
    EXPECT_EQ(Defaults::countTaskPlay(), 0);
}

TEST_F(DefaultsTest, ValuesOfAnotherTypeReadAsTheDefault)
{
    store().setString(Defaults::keyIsSexContentEnabled, QStringLiteral("true"));
    store().setInteger(Defaults::keyPermissionsAreAllowed, 0);
    store().setBool(Defaults::keySelectedAppTranslate, true);
    store().setString(Defaults::keyCountTaskPlay, QStringLiteral("12"));
    store().setBool(Defaults::keyLastCloseRateAppViewDate, true);
    store().setObject(Defaults::keyCountOpenAppForRateView, 3.0);

    EXPECT_FALSE(Defaults::isSexContentEnabled());
    EXPECT_TRUE(Defaults::permissionsAreAllowed());
    EXPECT_EQ(Defaults::selectedAppTranslate(), QString());
    EXPECT_EQ(Defaults::countTaskPlay(), 0);
    EXPECT_FALSE(Defaults::lastCloseRateAppViewDate().has_value());
    EXPECT_EQ(Defaults::countOpenAppForRateView(), 0);
}

TEST_F(DefaultsTest, ValuesPersistAcrossLaunches)
{
    const QDateTime launch = QDateTime::fromMSecsSinceEpoch(1765650000000, Qt::UTC);
    Defaults::setSelectedAppTranslate(QStringLiteral("DE"));
    Defaults::setIsFirstOpen(true);
    Defaults::setIsSexContentEnabled(true);
    Defaults::setPermissionsAreAllowed(false);
    Defaults::setLastCloseRateAppViewDate(launch);
    Defaults::setCountTaskPlay(qint64(1) << 40); // counters are 64-bit
    relaunch();
    EXPECT_EQ(Defaults::selectedAppTranslate(), QLatin1String("DE"));
    EXPECT_TRUE(Defaults::isFirstOpen());
    EXPECT_TRUE(Defaults::isSexContentEnabled());
    EXPECT_FALSE(Defaults::permissionsAreAllowed());
    EXPECT_EQ(Defaults::lastCloseRateAppViewDate(), launch);
    EXPECT_EQ(Defaults::countTaskPlay(), qint64(1) << 40);

    Defaults::setLastCloseRateAppViewDate(std::nullopt);
    relaunch();
    EXPECT_FALSE(Defaults::lastCloseRateAppViewDate().has_value());
}

TEST_F(DefaultsTest, ALatinCInTheLaunchCounterKeyFindsNothing)
{
    // An installation that stored its counter under the right key...
    Defaults::setCountOpenAppForRateView(6);
    // ...is not found through the look-alike Latin spelling, and the real key still has it.
    EXPECT_FALSE(store().object(QStringLiteral("VXLDefaultsCountOpenAppForRateView")).isValid());
    relaunch();
    EXPECT_EQ(Defaults::countOpenAppForRateView(), 6);
}

TEST_F(DefaultsTest, SettingsFileCanBeReadWithoutTheProgram)
{
    Defaults::setIsAlcoholContentEnabled(true);
    store().synchronize();
    QFile file(QDir(dataDir()).filePath(QLatin1String(Environment::settingsFileName)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().trimmed(),
              QByteArray(R"({"key":"VXLDefaultsIsAlcoholContentEnabled","type":"bool","value":true})"));
}

} // namespace
} // namespace vexlo::testing
