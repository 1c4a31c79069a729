// The translation file reader: the input is read as a translation file is at every launch
// and language change.

#include "languages/TranslateHelper.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray contents =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto texts = vexlo::parseTranslationFile(contents);
    if (!texts)
        return 0;
    // Each key and text came out of the input, where every UTF-16 unit takes at least one
    // byte: together they never outgrow it.
    qsizetype units = 0;
    for (auto it = texts->cbegin(); it != texts->cend(); ++it)
        units += it.key().size() + it.value().size();
    if (units > contents.size()) {
        std::fprintf(stderr, "translation_file_fuzzer: %lld UTF-16 units from %zu bytes\n",
                     static_cast<long long>(units), size);
        std::abort();
    }
    return 0;
}
