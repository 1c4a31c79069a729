#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace vexlo {

// The interface language. Its raw value is the upper-case two-letter code stored in the
// settings; the content language is that code lower-cased. `None` is never offered to the
// user and never stored.
class AppLanguage
{
public:
    enum Value
    {
        English,
        Russian,
        German,
        Italian,
        Spanish,
        None
    };

    constexpr AppLanguage(Value value) : v(value) {}

    // Exactly "EN", "RU", "DE", "IT", "ES" or "NONE" (case-sensitive); nothing otherwise.
    static std::optional<AppLanguage> fromRawValue(const QString &rawValue);

    // The languages the language screen offers, in tile order.
    static constexpr std::array<Value, 5> allLanguages{Russian, English, German, Spanish, Italian};

    constexpr Value value() const { return v; }
    QString rawValue() const;
    // The `locale` that content rows of this language carry.
    QString contentLocale() const { return rawValue().toLower(); }
    // The language's name in itself ("Deutsch"); empty for `None`.
    QString displayName() const;
    // The picture of the language's flag, e.g. "en_flag".
    QString flagImageName() const { return contentLocale() + QLatin1String("_flag"); }

    friend constexpr bool operator==(AppLanguage a, AppLanguage b) { return a.v == b.v; }

private:
    Value v;
};

inline size_t qHash(AppLanguage language, size_t seed = 0)
{
    return ::qHash(language.rawValue(), seed);
}

} // namespace vexlo
