/*
 * Checks TranslateHelper's choice of language, made from the device's first preferred language or
 * from the code stored in Defaults. It also checks the loading of TranslateXX.json from the bundle
 * into a key-to-text table and the fallback to the key itself. When a lookup finds the table
 * empty, it tries to load again. Further tests cover format substitution, the plural rule in
 * pluralKey and the built-in pack name tables. Each test starts with five files in which
 * "settings" reads "settings-" plus the code, so a lookup shows which file was loaded.
 */
#include "languages/TranslateHelper.h"

#include "VexloTest.h"
#include "settings/Defaults.h"

#include <QDir>
#include <QFile>

namespace vexlo::testing {
namespace {

// Only translateArray holds texts; the top-level "other" key is there to show that other keys are
// ignored.
QByteArray translationFile(const QString &settings)
{
    return QStringLiteral(R"({"translateArray": {"settings": "%1", "begin": "go"}, "other": 1})")
        .arg(settings)
        .toUtf8();
}

class TranslateHelperTest : public VexloTest
{
protected:
    void SetUp() override
    {
        VexloTest::SetUp();
        for (const char *code : {"EN", "RU", "DE", "IT", "ES"})
            writeTranslation(code,
                             translationFile(QStringLiteral("settings-") + QLatin1String(code)));
        // The relaunch makes the bundle see the five new files and starts the test with no stored
        // language.
        relaunch();
    }

    // Writes the file in place; the bundle sees a new file only after a relaunch.
    void writeTranslation(const char *code, const QByteArray &contents)
    {
        QFile file(QDir(bundleDir())
                       .filePath(QStringLiteral("Translate%1.json").arg(QLatin1String(code))));
        // On failure the ASSERT returns from this helper only; the file is left unwritten.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }

    void removeTranslation(const char *code)
    {
        QFile::remove(QDir(bundleDir())
                          .filePath(QStringLiteral("Translate%1.json").arg(QLatin1String(code))));
        // The relaunch makes the bundle forget the removed file.
        relaunch();
    }

    void setDeviceLanguages(const QStringList &languages)
    {
        // The list is captured by value because the source is called after this helper returns.
        TranslateHelper::shared().setPreferredLanguagesSource([languages] { return languages; });
    }
};

TEST_F(TranslateHelperTest, TheDevicesFirstLanguageChoosesTheCodeByItsPrefix)
{
    // The device's first entry is lower-cased and matched by its prefix; no match, or no entry,
    // gives EN.
    const std::pair<QStringList, const char *> cases[] = {
        {{"ru-RU", "en-US"}, "RU"},
        {{"es-419"}, "ES"}, // Spanish (Latin America)
        {{"es-ES"}, "ES"},
        {{"de-AT"}, "DE"},
        {{"it"}, "IT"},
        {{"tr-TR", "ru-RU"}, "EN"}, // only the first entry counts
        {{"fr-FR"}, "EN"},
        {{"pt-BR"}, "EN"},
        {{"RU"}, "RU"}, // compared in lower case
        {{}, "EN"},     // a device that names no language
        {{""}, "EN"},
    };
    for (const auto &[device, expected] : cases) {
        SCOPED_TRACE(device.join(u',').toStdString());
        // Each case starts from a relaunch, so no code stored by the previous case is left over.
        relaunch();
        setDeviceLanguages(device);
        TranslateHelper::shared().setLanguageFromDevice();
        // Both the stored code and the loaded file must follow the device.
        EXPECT_EQ(Defaults::selectedAppTranslate(), QLatin1String(expected));
        EXPECT_EQ(localized(QStringLiteral("settings")),
                  QStringLiteral("settings-") + QLatin1String(expected));
    }
}

TEST_F(TranslateHelperTest, TheFirstLookupWithoutAStoredLanguageDerivesItFromTheDevice)
{
    setDeviceLanguages({QStringLiteral("it-IT")});
    // Nothing is loaded before the first lookup; that lookup picks IT from the device, stores it
    // and loads its file.
    EXPECT_TRUE(TranslateHelper::shared().translations().isEmpty());
    EXPECT_EQ(localized(QStringLiteral("settings")), QStringLiteral("settings-IT"));
    EXPECT_EQ(Defaults::selectedAppTranslate(), QStringLiteral("IT"));
}

TEST_F(TranslateHelperTest, TheStoredCodeChoosesTheFileByExactComparison)
{
    // Stored codes are compared exactly: "ru", an unknown code and NONE all load the English file.
    const std::pair<const char *, const char *> cases[] = {
        {"RU", "RU"}, {"DE", "DE"}, {"ES", "ES"}, {"IT", "IT"},
        {"EN", "EN"}, {"ru", "EN"}, {"FR", "EN"}, {"NONE", "EN"},
    };
    for (const auto &[stored, file] : cases) {
        SCOPED_TRACE(stored);
        Defaults::setSelectedAppTranslate(QLatin1String(stored));
        TranslateHelper::shared().loadTranslations();
        EXPECT_EQ(localized(QStringLiteral("settings")),
                  QStringLiteral("settings-") + QLatin1String(file));
    }
}

TEST_F(TranslateHelperTest, ALoadReplacesTheTableAndMissingKeysReadAsThemselves)
{
    // DE already exists in the bundle, so its new contents are read without a relaunch.
    writeTranslation("DE", R"({"translateArray": {"settings": "Einstellungen"}})");
    Defaults::setSelectedAppTranslate(QStringLiteral("EN"));
    TranslateHelper &helper = TranslateHelper::shared();
    helper.loadTranslations();
    EXPECT_EQ(localized(QStringLiteral("begin")), QStringLiteral("go"));

    Defaults::setSelectedAppTranslate(QStringLiteral("DE"));
    helper.loadTranslations();
    EXPECT_EQ(localized(QStringLiteral("settings")), QStringLiteral("Einstellungen"));
    // The load replaces the table instead of merging into it: "begin" is gone from the new DE
    // file, so it reads as its key, and the table holds one entry.
    EXPECT_EQ(localized(QStringLiteral("begin")), QStringLiteral("begin"));
    EXPECT_EQ(helper.translations().size(), 1);
}

TEST_F(TranslateHelperTest, WithoutItsFileALanguageShowsTheKeysAndRetriesOnEveryLookup)
{
    removeTranslation("DE");
    Defaults::setSelectedAppTranslate(QStringLiteral("DE"));
    // Each lookup tries to load the missing file, fails, and returns the key.
    for (const char *key : {"settings", "begin", "attention"})
        EXPECT_EQ(localized(QLatin1String(key)), QLatin1String(key));
    EXPECT_TRUE(TranslateHelper::shared().translations().isEmpty());

    // The file arrives (a relaunch lets the bundle see it); the next lookup loads it.
    writeTranslation("DE", translationFile(QStringLiteral("Einstellungen")));
    relaunch();
    // The stored code is set again because a relaunch leaves none, as the first tests show.
    Defaults::setSelectedAppTranslate(QStringLiteral("DE"));
    EXPECT_EQ(localized(QStringLiteral("begin")), QStringLiteral("go"));
}

TEST_F(TranslateHelperTest, AnUnusableFileGivesAnEmptyTableThatIsTriedAgain)
{
    const char *unusable[] = {
        R"([{"translateArray": {"settings": "x"}}])", // an array at the top
        R"({"translateArray": ["settings"]})",
        R"({"translateArray": {"settings": "x", "begin": 5}})", // one value not a string
        R"({"translations": {"settings": "x"}})",
        R"({"translateArray": {"settings": "x"})", // cut short
        "",
        "\xff\xfe{}",
    };
    // Each unusable file must give an empty table, and a lookup must return the key itself.
    Defaults::setSelectedAppTranslate(QStringLiteral("ES"));
    for (const char *contents : unusable) {
        SCOPED_TRACE(contents);
        writeTranslation("ES", contents);
        TranslateHelper::shared().loadTranslations();
        EXPECT_TRUE(TranslateHelper::shared().translations().isEmpty());
        EXPECT_EQ(localized(QStringLiteral("settings")), QStringLiteral("settings"));
    }
    // Repaired in place: the next lookup reads it, since the table is still empty.
    writeTranslation("ES", translationFile(QStringLiteral("Ajustes")));
    // No explicit load is needed: the table is empty, so this lookup reads the repaired file.
    EXPECT_EQ(localized(QStringLiteral("settings")), QStringLiteral("Ajustes"));
}

TEST_F(TranslateHelperTest, FormatsTakeTheirArgumentsInOrder)
{
    // The texts cover %@ taken in turn, %1$@ and %2$@ by position, %% as a literal percent, and a
    // lone % with no @, which stays as it is.
    writeTranslation("EN", QByteArrayLiteral(R"({"translateArray": {
        "more": "…and %@ more",
        "two": "%@ of %@",
        "swapped": "%2$@ before %1$@",
        "percent": "100%% of %@",
        "plain": "50% off"
    }})"));
    Defaults::setSelectedAppTranslate(QStringLiteral("EN"));
    const std::pair<const char *, const char *> cases[] = {
        {"more", "…and 53 more"},
        {"two", "53 of 57"},
        {"swapped", "57 before 53"},
        {"percent", "100% of 53"},
        {"plain", "50% off"},
        {"missing %@", "missing 53"}, // no text: the key itself is the format
    };
    for (const auto &[key, expected] : cases)
        EXPECT_EQ(localizedWithFormat(QString::fromUtf8(key),
                                      {QStringLiteral("53"), QStringLiteral("57")}),
                  QString::fromUtf8(expected))
            << key;
    // A placeholder with no argument left becomes empty: "%@ of %@" with one argument gives "1 of
    // ".
    EXPECT_EQ(localizedWithFormat(QStringLiteral("two"), {QStringLiteral("1")}),
              QStringLiteral("1 of "));
}

TEST(PluralKeyTest, TheRuleChoosesOneFewOrMany)
{
    const QStringList forms{QStringLiteral("one"), QStringLiteral("few"), QStringLiteral("many")};
    // The rule reads the last two digits: a last digit of 1 (not 11) gives one, 2 to 4 (not 12 to
    // 14) gives few, and everything else gives many. For example, 21 gives one, 112 gives many
    // (ends in 12) and 53 gives few.
    const std::pair<qint64, const char *> cases[] = {
        {0, "many"},  {1, "one"},    {2, "few"},    {3, "few"},    {4, "few"},
        {5, "many"},  {11, "many"},  {12, "many"},  {14, "many"},  {19, "many"},
        {20, "many"}, {21, "one"},   {22, "few"},   {25, "many"},  {53, "few"},
        {101, "one"}, {111, "many"}, {112, "many"}, {1001, "one"}, {1012, "many"},
    };
    for (const auto &[count, form] : cases)
        EXPECT_EQ(pluralKey(count, forms, QStringLiteral("other")), QLatin1String(form)) << count;
}

TEST(PluralKeyTest, TooFewFormsGiveTheFallback)
{
    const QStringList two{QStringLiteral("one"), QStringLiteral("few")};
    // With two forms, one and few still work, but 7 needs the missing third form, so it falls back
    // to "other"; an empty list always falls back.
    EXPECT_EQ(pluralKey(1, two, QStringLiteral("other")), QStringLiteral("one"));
    EXPECT_EQ(pluralKey(3, two, QStringLiteral("other")), QStringLiteral("few"));
    EXPECT_EQ(pluralKey(7, two, QStringLiteral("other")), QStringLiteral("other"));
    EXPECT_EQ(pluralKey(1, {}, QStringLiteral("other")), QStringLiteral("other"));
}

TEST(PackNameTest, TablesByLowerCasedLocaleAndExactKey)
{
    // A default-built helper with no translation files loaded; pack names come from its own
    // tables.
    const TranslateHelper helper;
    struct Case
    {
        const char *locale, *key;
        std::optional<QString> name;
    };
    // The locale is lower-cased but keys are not. An empty name (held) differs from nullopt (not
    // held), and an empty locale finds nothing.
    const Case cases[] = {
        {"RU", "general", QStringLiteral("Разное")},
        {"ru", "General", std::nullopt},    // keys are case-sensitive
        {"tr", "mass", QStringLiteral("")}, // held without a name
        {"tr", "general", QStringLiteral("Çeşitli")},
        {"fr", "general", std::nullopt},
        {"fr", "mass", std::nullopt},
        {"de", "mass", QStringLiteral("Mehrere spieler")},
        {"de", "heat", QStringLiteral("Echte Trash")},
        {"de", "childhood", QStringLiteral("")},
        {"en", "childhood", QStringLiteral("Childhood")},
        {"es", "flugegeheimen", std::nullopt}, // not in the table at all
        {"it", "debauchery", QStringLiteral("Gran divertimento")},
        {"es", "ero", QStringLiteral("Erótico")},
        {"en", "newyear", QStringLiteral("")},
        {"ru", "newyear", QStringLiteral("Новый год")},
        {"", "general", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(helper.packName(QLatin1String(c.locale), QLatin1String(c.key)), c.name)
            << c.locale << ' ' << c.key;
}

TEST(PackNameTest, EveryTableHoldsItsRows)
{
    const TranslateHelper helper;
    // The full tables for ru, en and de hold all 23 keys; es, it and tr hold 18 of them.
    const std::pair<const char *, int> sizes[] = {{"ru", 23}, {"en", 23}, {"de", 23},
                                                  {"es", 18}, {"it", 18}, {"tr", 18}};
    static const char *const keys[] = {
        "general", "sex",       "childhood", "trash",          "alco",      "alcohol",
        "travel",  "adventure", "food",      "secrets",        "ero",       "street",
        "mass",    "newyear",   "secr",      "flugegeheimen",  "spree",     "drunkensailor",
        "heat",    "fury",      "pruriency", "sexualappetite", "debauchery"};
    for (const auto &[locale, size] : sizes) {
        int held = 0;
        for (const char *key : keys)
            held += helper.packName(QLatin1String(locale), QLatin1String(key)).has_value();
        EXPECT_EQ(held, size) << locale;
    }
}

} // namespace
} // namespace vexlo::testing
