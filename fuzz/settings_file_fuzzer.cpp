// The settings file reader: the input is read as the settings file is at launch. What it
// gives, written back as the store writes it on every change, must read back the same:
// otherwise a value read from a file would change or go at the next write.

#include "core/UserDefaults.h"

#include <QDateTime>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using vexlo::UserDefaults;

namespace {

[[noreturn]] void fail(const char *what, const QString &key)
{
    std::fprintf(stderr, "settings_file_fuzzer: %s: %s\n", what, qUtf8Printable(key));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray contents =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QHash<QString, QVariant> values = UserDefaults::parse(contents);

    int skipped = 0;
    const QHash<QString, QVariant> again = UserDefaults::parse(UserDefaults::serialize(values), &skipped);
    if (skipped != 0)
        fail("a written line does not read back", QString::number(skipped));
    if (again.size() != values.size())
        fail("written keys do not read back", QString::number(values.size()));
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const auto found = again.constFind(it.key());
        if (found == again.cend())
            fail("a key is lost", it.key());
        if (found->typeId() != it->typeId() || *found != *it)
            fail("a value changes", it.key());
    }
    return 0;
}
