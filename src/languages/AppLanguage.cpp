/*
 * Maps each language value to its stored code and its name in itself through one fixed table,
 * searched from the start in both directions.
 */
#include "languages/AppLanguage.h"

namespace vexlo {
namespace {

struct Row
{
    AppLanguage::Value value;
    const char16_t *code;
    const char16_t *name;
};

constexpr Row rows[] = {
    {AppLanguage::English, u"EN", u"English"}, {AppLanguage::Russian, u"RU", u"Русский"},
    {AppLanguage::German, u"DE", u"Deutsch"},  {AppLanguage::Italian, u"IT", u"Italiano"},
    {AppLanguage::Spanish, u"ES", u"Español"}, {AppLanguage::None, u"NONE", u""},
};

const Row &rowOf(AppLanguage::Value value)
{
    for (const Row &row : rows)
        if (row.value == value)
            return row;
    // A value with no row of its own falls back to the last row, the None row, giving "NONE" and
    // an empty name.
    return rows[std::size(rows) - 1];
}

} // namespace

std::optional<AppLanguage> AppLanguage::fromRawValue(const QString &rawValue)
{
    // The match is exact: "en" or " EN" gives nothing, while "NONE" gives None, although None is
    // never stored.
    for (const Row &row : rows)
        if (rawValue == QStringView(row.code))
            return AppLanguage(row.value);
    return std::nullopt;
}

QString AppLanguage::rawValue() const
{
    return QString::fromUtf16(rowOf(v).code);
}

QString AppLanguage::displayName() const
{
    return QString::fromUtf16(rowOf(v).name);
}

} // namespace vexlo
