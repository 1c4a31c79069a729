/*
 * Checks the translation files that ship with the game. The fixture copies the real translations
 * directory into the bundle and relaunches. It then stores each code from allLanguages in turn,
 * loads it and keeps a copy of the table under that code. The tests require that every table load
 * and carry each key the screens read, without padding. They also require that every table match
 * English in keys and placeholders, keep button texts short and share no key with a pack name.
 */
#include "VexloTest.h"
#include "languages/AppLanguage.h"
#include "languages/TranslateHelper.h"
#include "settings/Defaults.h"

#include <QRegularExpression>

namespace vexlo::testing {
namespace {

// Every key a screen looks up.
const char *const screenKeys[] = {"settings",
                                  "begin",
                                  "expressions",
                                  "punishment",
                                  "errorSelectedTextPack",
                                  "errorSelectedPunishPack",
                                  "attention",
                                  "totalSaying",
                                  "totalPunisments",
                                  "andOneMoreSaying",
                                  "andFewMoreSaying",
                                  "andManyMoreSaying",
                                  "andOtherMoreSaying",
                                  "onRight",
                                  "onLeft",
                                  "onward",
                                  "punish",
                                  "chooseLang",
                                  "howPlay",
                                  "ruleText1",
                                  "ruleText2",
                                  "ruleText3",
                                  "ruleText4",
                                  "rule",
                                  "fullRuleText",
                                  "newRateAppTitle",
                                  "remindLater",
                                  "thanks",
                                  "permitNotifications",
                                  "notificationsInTime",
                                  "contentIsUpdating",
                                  "ourApps",
                                  "otherAppName1",
                                  "otherAppName2",
                                  "otherAppName3",
                                  "otherAppName4",
                                  "otherAppName5",
                                  "otherAppDescription1",
                                  "otherAppDescription2",
                                  "otherAppDescription3",
                                  "otherAppDescription4",
                                  "otherAppDescription5"};

// Texts that go on buttons, bars and switch items, upper-cased, on a phone-wide screen.
const char *const shortKeys[] = {"settings",    "begin",
                                 "expressions", "punishment",
                                 "attention",   "onward",
                                 "punish",      "chooseLang",
                                 "howPlay",     "rule",
                                 "remindLater", "thanks",
                                 "ourApps",     "permitNotifications"};

// The placeholders of a text, in order ("%@", "%1$@").
QStringList placeholders(const QString &text)
{
    // Matches %@ and the positional form %N$@; it is compiled once and shared by all calls.
    static const QRegularExpression pattern(QStringLiteral("%(?:\\d+\\$)?@"));
    QStringList found;
    // Placeholders are collected in the order they appear, so "%2$@ before %1$@" gives %2$@ and
    // then %1$@.
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    return found;
}

class TranslationFilesTest : public VexloTest
{
protected:
    void SetUp() override
    {
        VexloTest::SetUp();
        // VEXLO_SOURCE_RESOURCES is a string literal macro, so "/translations" is joined to it at
        // compile time.
        ASSERT_TRUE(copyTree(QStringLiteral(VEXLO_SOURCE_RESOURCES "/translations"), bundleDir()));
        relaunch();
        for (AppLanguage language : AppLanguage::allLanguages) {
            Defaults::setSelectedAppTranslate(language.rawValue());
            TranslateHelper::shared().loadTranslations();
            // Copied after each load, since the next load replaces the helper's table.
            tables[language.rawValue()] = TranslateHelper::shared().translations();
        }
    }

    QHash<QString, QHash<QString, QString>> tables; // code -> key -> text
};

TEST_F(TranslationFilesTest, EveryLanguageLoadsAndCarriesEveryKeyTheScreensRead)
{
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // A table that did not load ends the test here instead of reporting every key as missing.
        ASSERT_FALSE(it.value().isEmpty()) << "the file does not load";
        for (const char *key : screenKeys) {
            const QString text = it.value().value(QLatin1String(key));
            // A missing key reads as an empty string, so it fails this check too.
            EXPECT_FALSE(text.trimmed().isEmpty()) << key;
            EXPECT_EQ(text, text.trimmed()) << key;
        }
    }
}

TEST_F(TranslationFilesTest, AllLanguagesHaveTheSameKeysAndPlaceholders)
{
    const QHash<QString, QString> &english = tables.value(QStringLiteral("EN"));
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // Both key lists are sorted because QHash gives no fixed order.
        QStringList keys = it.value().keys(), englishKeys = english.keys();
        keys.sort();
        englishKeys.sort();
        EXPECT_EQ(keys, englishKeys);
        // The order of placeholders counts, and a key missing from English is compared against an
        // empty list.
        for (auto text = it.value().cbegin(); text != it.value().cend(); ++text)
            EXPECT_EQ(placeholders(text.value()), placeholders(english.value(text.key())))
                << text.key().toStdString();
    }
    // The preview's count goes into these through one string placeholder.
    for (const char *key :
         {"andOneMoreSaying", "andFewMoreSaying", "andManyMoreSaying", "andOtherMoreSaying"})
        EXPECT_EQ(placeholders(english.value(QLatin1String(key))),
                  QStringList{QStringLiteral("%@")})
            << key;
}

TEST_F(TranslationFilesTest, ButtonAndTitleTextsAreShort)
{
    for (auto it = tables.cbegin(); it != tables.cend(); ++it)
        for (const char *key : shortKeys)
            EXPECT_LE(it.value().value(QLatin1String(key)).size(), 24)
                << it.key().toStdString() << ' ' << key;
}

TEST_F(TranslationFilesTest, NoTextKeyShadowsAPackKey)
{
    // A pack's raw name is looked up as a text key before its display name, so a text key
    // equal to a pack key would hide the pack's name.
    const TranslateHelper names;
    // Every text key in every language is checked against the en and ru pack tables.
    for (auto it = tables.cbegin(); it != tables.cend(); ++it)
        for (const QString &key : it.value().keys())
            EXPECT_FALSE(names.packName(QStringLiteral("en"), key).has_value() ||
                         names.packName(QStringLiteral("ru"), key).has_value())
                << key.toStdString();
}

} // namespace
} // namespace vexlo::testing
