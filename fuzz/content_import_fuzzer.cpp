// The content import: the input is read as a content file and, when it gives elements,
// imported as packs and as cards into a store in memory and saved, as a launch would.
// One row per element must come out of every import.
//
// The input is also read by a second JSON reader, Qt's. A file that it takes for an array
// must give the import one element per item of that array, with the same integers and
// strings, unless the file is one that the two readers may rightly see differently: Qt
// lets through some things that JSON does not allow (a number such as 1. or .5, an unknown
// escape, a control character or a lone surrogate in a string, bytes that are not UTF-8),
// drops a byte order mark written at the start of a string or a key, and nests to its own
// depth. Those files are found by a strict scan of the text below and left out of the
// comparison; every other difference is a fault of the import.

#include "content/ContentImport.h"
#include "content/CoreDataManager.h"
#include "content/Pack_punish.h"
#include "content/Pack_text.h"
#include "content/PersistentStore.h"
#include "content/Punish.h"
#include "content/Text.h"
#include "core/Environment.h"
#include "languages/TranslateHelper.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

using namespace vexlo;

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "content_import_fuzzer: %s\n", what);
    std::abort();
}

qint64 rowCount(PersistentStore &store, const EntityDescription &entity)
{
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + quotedIdentifier(entity.name);
    SQLite::Statement count(store.database(), sql.toStdString());
    if (!count.executeStep())
        fail("no row count");
    return count.getColumn(0).getInt64();
}

// One store in memory for the whole process; every run empties the tables it filled, so
// each import starts from an empty store, as the first launch's does.
PersistentStore &store()
{
    static const std::unique_ptr<PersistentStore> store = [] {
        StoreError error;
        PersistentStore::OpenFailure failure;
        auto opened = PersistentStore::open(QStringLiteral(":memory:"), vexloModel(), error, failure);
        if (!opened)
            fail("the store in memory did not open");
        return opened;
    }();
    return *store;
}

template <class Pack, class Card>
void importAndCheck(const ContentElements &elements, void (Pack::*setPackId)(qint32),
                    void (Card::*setCardId)(qint32))
{
    {
        ManagedObjectContext context(store());
        importPacks(context, elements, setPackId);
        importCards(context, elements, setCardId);
        if (context.save())
            fail("the import was not saved");
    }
    const auto expected = qint64(elements.size());
    if (rowCount(store(), Pack::entityDescription()) != expected
        || rowCount(store(), Card::entityDescription()) != expected)
        fail("the rows do not match the elements");
    for (const EntityDescription *entity : {&Pack::entityDescription(), &Card::entityDescription()}) {
        const QString sql = QStringLiteral("DELETE FROM ") + quotedIdentifier(entity->name);
        store().database().exec(sql.toStdString());
    }
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The number grammar of JSON: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool isStrictNumber(std::string_view t)
{
    size_t i = 0;
    const auto digits = [&] {
        const size_t start = i;
        while (i < t.size() && isDigit(t[i]))
            ++i;
        return i > start;
    };
    if (i < t.size() && t[i] == '-')
        ++i;
    if (i < t.size() && t[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < t.size() && t[i] == '.' && (++i, !digits()))
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == t.size();
}

// Whether a text that Qt has read as JSON also keeps to the rules where Qt is lenient:
// strict numbers, strings with only JSON's escapes, no control characters and every
// surrogate escape in a pair, valid UTF-8, and no deeper than either reader nests. The
// structure itself is left to Qt.
bool keepsToStrictJson(std::string_view text)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = utf8(QByteArrayView(text.data(), qsizetype(text.size())));
    if (utf8.hasError())
        return false;
    constexpr int maxDepth = 500; // well within both readers' limits
    int depth = 0;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return false;
            ++i;
        } else if (c == ']' || c == '}') {
            --depth;
            ++i;
        } else if (c == '-' || isDigit(c) || c == '.') {
            const size_t start = i;
            while (i < text.size() && (isDigit(text[i]) || std::string_view("+-.eE").find(
                                                               text[i]) != std::string_view::npos))
                ++i;
            if (!isStrictNumber(text.substr(start, i - start)))
                return false;
        } else if (c == '"') {
            // Qt leaves a byte order mark at the start of a string out of it.
            if (text.substr(i + 1, 3) == "\xEF\xBB\xBF")
                return false;
            bool highSurrogate = false; // the last character was a high surrogate's escape
            for (++i;; ++i) {
                if (i >= text.size())
                    return false;
                const auto byte = static_cast<unsigned char>(text[i]);
                if (byte == '"')
                    break;
                if (byte < 0x20)
                    return false;
                bool high = false;
                if (byte == '\\') {
                    if (++i >= text.size())
                        return false;
                    const char escape = text[i];
                    if (escape == 'u') {
                        if (i + 4 >= text.size())
                            return false;
                        for (size_t k = 1; k <= 4; ++k)
                            if (!isHexDigit(text[i + k]))
                                return false;
                        const auto unit =
                            std::strtoul(std::string(text.substr(i + 1, 4)).c_str(), nullptr, 16);
                        i += 4;
                        if (unit >= 0xDC00 && unit <= 0xDFFF && !highSurrogate)
                            return false;
                        high = unit >= 0xD800 && unit <= 0xDBFF;
                        if (highSurrogate && !(unit >= 0xDC00 && unit <= 0xDFFF))
                            return false;
                    } else if (std::string_view("\"\\/bfnrt").find(escape) ==
                               std::string_view::npos) {
                        return false;
                    } else if (highSurrogate) {
                        return false;
                    }
                } else if (highSurrogate) {
                    return false;
                }
                highSurrogate = high;
            }
            if (highSurrogate)
                return false;
            ++i;
        } else if (c >= 'a' && c <= 'z') {
            const size_t start = i;
            while (i < text.size() && text[i] >= 'a' && text[i] <= 'z')
                ++i;
            const std::string_view word = text.substr(start, i - start);
            if (word != "true" && word != "false" && word != "null")
                return false;
        } else if (std::string_view(" \t\n\r,:").find(c) != std::string_view::npos) {
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

std::optional<qint32> integerOf(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return contentInteger(value.toString().toStdString());
}

std::optional<QString> stringOf(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// The second reader's view of the file, compared with the import's elements.
void compareWithQt(std::string_view text, const std::optional<ContentElements> &elements)
{
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(text.data(), qsizetype(text.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return;
    // Qt reads a byte order mark as white space, as the import does.
    if (!keepsToStrictJson(text.substr(text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0)))
        return;
    const QJsonArray array = document.array();
    if (!elements)
        fail("a file that Qt reads as an array was dropped whole");
    if (qsizetype(elements->size()) != array.size())
        fail("the elements do not match Qt's array");
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonObject object = array.at(i).toObject(); // empty when not an object
        const ContentElement &e = (*elements)[size_t(i)];
        if (e.id != integerOf(object, "id") || e.level != integerOf(object, "level") ||
            e.packId != integerOf(object, "pack_id") ||
            e.categoryId != integerOf(object, "category_id"))
            fail("an integer differs from Qt's reading");
        if (e.name != stringOf(object, "name") || e.img != stringOf(object, "img") ||
            e.locale != stringOf(object, "locale") || e.text != stringOf(object, "text"))
            fail("a string differs from Qt's reading");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The pack names come from the shipped translations; the data directory is this
    // process's own and goes when it ends.
    static QTemporaryDir temp;
    if (!temp.isValid())
        fail("no temporary directory");
    Environment::install(std::make_unique<Environment>(
        QDir(temp.path()).filePath(QStringLiteral("data")), QStringLiteral(VEXLO_RESOURCES_DIR),
        std::make_unique<QtScheduler>(), std::make_unique<SystemRandom>()));
    TranslateHelper &translations = TranslateHelper::shared();
    translations.setPreferredLanguagesSource([] { return QStringList{QStringLiteral("en")}; });
    translations.loadTranslations();
    if (translations.translations().isEmpty())
        fail("no translations in " VEXLO_RESOURCES_DIR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::optional<ContentElements> elements = parseContentElements(text);
    compareWithQt(text, elements);
    if (!elements)
        return 0;
    // The statement and the punishment entities differ in their id attribute only; the
    // input's length picks one pair, so both are covered without doubling every run.
    if (size % 2 == 0)
        importAndCheck(*elements, &Pack_text::setPack_text_id, &Text::setText_id);
    else
        importAndCheck(*elements, &Pack_punish::setPack_punish_id, &Punish::setPunish_id);
    return 0;
}
