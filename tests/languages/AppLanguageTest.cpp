/*
 * Checks AppLanguage's mapping from each case to its code, content locale, flag image name and
 * display name, and back from the code to the case. fromRawValue accepts only the exact codes,
 * allLanguages lists five languages in a fixed order and leaves out None, and equality and hashing
 * depend on the code alone.
 */
#include "languages/AppLanguage.h"

#include <QSet>

#include <gtest/gtest.h>

namespace vexlo::testing {
namespace {

TEST(AppLanguageTest, EveryLanguageHasItsCodeLocaleNameAndFlag)
{
    // One row per case, None included, whose display name is an empty string.
    struct Row
    {
        AppLanguage language;
        const char *code, *locale, *flag;
        QString name;
    };
    const Row rows[] = {
        {AppLanguage::English, "EN", "en", "en_flag", QStringLiteral("English")},
        {AppLanguage::Russian, "RU", "ru", "ru_flag", QStringLiteral("Русский")},
        {AppLanguage::German, "DE", "de", "de_flag", QStringLiteral("Deutsch")},
        {AppLanguage::Italian, "IT", "it", "it_flag", QStringLiteral("Italiano")},
        {AppLanguage::Spanish, "ES", "es", "es_flag", QStringLiteral("Español")},
        {AppLanguage::None, "NONE", "none", "none_flag", QString()},
    };
    for (const Row &row : rows) {
        // Labels each failure with the row's code, so a failing language can be told apart inside
        // the loop.
        SCOPED_TRACE(row.code);
        EXPECT_EQ(row.language.rawValue(), QLatin1String(row.code));
        EXPECT_EQ(row.language.contentLocale(), QLatin1String(row.locale));
        EXPECT_EQ(row.language.flagImageName(), QLatin1String(row.flag));
        EXPECT_EQ(row.language.displayName(), row.name);
        // Each code must lead back to the same case.
        EXPECT_EQ(AppLanguage::fromRawValue(QLatin1String(row.code)), row.language);
    }
}

TEST(AppLanguageTest, OnlyTheExactCodesMakeALanguage)
{
    // Rejected here are lower and mixed case, an empty string, a trailing space, "None" spelled
    // other than "NONE", and codes that are not listed.
    for (const char *code : {"en", "Ru", "", "FR", "EN ", "None", "TR"})
        EXPECT_FALSE(AppLanguage::fromRawValue(QLatin1String(code)).has_value()) << code;
}

TEST(AppLanguageTest, TheScreenOffersFiveLanguagesInTileOrderWithoutNone)
{
    QStringList codes;
    for (AppLanguage language : AppLanguage::allLanguages)
        codes << language.rawValue();
    // The tile order differs from the row order above: Russian comes first and Italian last.
    EXPECT_EQ(codes, (QStringList{"RU", "EN", "DE", "ES", "IT"}));
}

TEST(AppLanguageTest, EqualityAndHashingFollowTheCode)
{
    // The duplicate German is stored once, so two entries remain.
    QSet<AppLanguage> set{AppLanguage::German, AppLanguage::German, AppLanguage::Italian};
    EXPECT_EQ(set.size(), 2);
    EXPECT_TRUE(set.contains(*AppLanguage::fromRawValue(QStringLiteral("IT"))));
    EXPECT_FALSE(AppLanguage(AppLanguage::German) == AppLanguage(AppLanguage::English));
}

} // namespace
} // namespace vexlo::testing
