#include "content/ContentImport.h"

#include "content/CoreDataManager.h"
#include "content/Pack_punish.h"
#include "content/Pack_text.h"
#include "content/Punish.h"
#include "content/Text.h"
#include "core/Environment.h"
#include "core/Logging.h"
#include "languages/TranslateHelper.h"
#include "settings/Defaults.h"

#include <QFile>

#include <algorithm>
#include <limits>
#include <simdjson.h>
#include <string>

namespace vexlo {
namespace {

const QString unknownLocale = QStringLiteral("unknown");

// Short strings that repeat on most cards (the language code, the picture name) are made
// once and shared, which spares an allocation per card and the memory of a copy per row.
class RepeatedStrings
{
public:
    QString get(std::string_view utf8)
    {
        if (utf8.size() > maxLength)
            return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        for (const auto &[bytes, string] : entries)
            if (bytes == utf8)
                return string;
        QString string = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        if (entries.size() < maxEntries)
            entries.emplace_back(std::string(utf8), string);
        return string;
    }

private:
    static constexpr size_t maxLength = 40;
    static constexpr size_t maxEntries = 64;
    std::vector<std::pair<std::string, QString>> entries;
};

namespace json = simdjson::ondemand;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether a number token is written as JSON allows: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
// JSON sets no range, so 99999999999999999999 and 1e400 are numbers as good as 7.
bool isJsonNumber(std::string_view token)
{
    size_t i = 0;
    const auto digits = [&] {
        const size_t start = i;
        while (i < token.size() && isDigit(token[i]))
            ++i;
        return i > start;
    };
    if (i < token.size() && token[i] == '-')
        ++i;
    if (i < token.size() && token[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < token.size() && token[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == token.size();
}

// Reads a value the import does not keep, to its end, so that a malformed one fails the
// file just as a full parse would.
simdjson::error_code consume(json::value value)
{
    json::json_type type;
    if (const simdjson::error_code error = value.type().get(type))
        return error;
    switch (type) {
    case json::json_type::array: {
        json::array array;
        if (const simdjson::error_code error = value.get_array().get(array))
            return error;
        for (auto item : array) {
            json::value element;
            if (simdjson::error_code error = item.get(element); error || (error = consume(element)))
                return error;
        }
        return simdjson::SUCCESS;
    }
    case json::json_type::object: {
        json::object object;
        if (const simdjson::error_code error = value.get_object().get(object))
            return error;
        for (auto item : object) {
            json::field field;
            std::string_view key;
            if (simdjson::error_code error = std::move(item).get(field);
                error || (error = field.unescaped_key().get(key)) ||
                (error = consume(field.value())))
                return error;
        }
        return simdjson::SUCCESS;
    }
    case json::json_type::number: {
        // The import keeps no number (a number where an integer belongs counts as missing),
        // so only its spelling is checked. Converting it would refuse one beyond the range of
        // a double or a 64-bit integer, and with it the whole file.
        std::string_view token = value.raw_json_token();
        token = token.substr(0, token.find_last_not_of(" \t\n\r") + 1);
        return isJsonNumber(token) ? simdjson::SUCCESS : simdjson::NUMBER_ERROR;
    }
    case json::json_type::string:
        return value.get_string().error();
    case json::json_type::boolean:
        return value.get_bool().error();
    case json::json_type::null: {
        bool isNull = false;
        if (const simdjson::error_code error = value.is_null().get(isNull))
            return error;
        return isNull ? simdjson::SUCCESS : simdjson::N_ATOM_ERROR;
    }
    }
    return simdjson::INCORRECT_TYPE;
}

// The text of a value when it is a JSON string; any other value is consumed and counts as
// missing.
simdjson::error_code readString(json::value value, std::optional<std::string_view> &text)
{
    text.reset();
    json::json_type type;
    if (const simdjson::error_code error = value.type().get(type))
        return error;
    if (type != json::json_type::string)
        return consume(value);
    std::string_view string;
    if (const simdjson::error_code error = value.get_string().get(string))
        return error;
    text = string;
    return simdjson::SUCCESS;
}

simdjson::error_code readInteger(json::value value, std::optional<qint32> &integer)
{
    std::optional<std::string_view> text;
    const simdjson::error_code error = readString(value, text);
    integer = text ? contentInteger(*text) : std::nullopt;
    return error;
}

simdjson::error_code readText(json::value value, std::optional<QString> &string,
                              RepeatedStrings *repeated = nullptr)
{
    std::optional<std::string_view> text;
    const simdjson::error_code error = readString(value, text);
    if (!text)
        string.reset();
    else if (repeated)
        string = repeated->get(*text);
    else
        string = QString::fromUtf8(text->data(), qsizetype(text->size()));
    return error;
}

// Fills the element from one object of a content file.
simdjson::error_code readElement(json::object object, ContentElement &e, RepeatedStrings &repeated)
{
    for (auto item : object) {
        json::field field;
        std::string_view key;
        if (simdjson::error_code error = std::move(item).get(field);
            error || (error = field.unescaped_key().get(key)))
            return error;
        simdjson::error_code error;
        if (key == "id")
            error = readInteger(field.value(), e.id);
        else if (key == "level")
            error = readInteger(field.value(), e.level);
        else if (key == "pack_id")
            error = readInteger(field.value(), e.packId);
        else if (key == "category_id")
            error = readInteger(field.value(), e.categoryId);
        else if (key == "text")
            error = readText(field.value(), e.text);
        else if (key == "locale")
            error = readText(field.value(), e.locale, &repeated);
        else if (key == "img")
            error = readText(field.value(), e.img, &repeated);
        else if (key == "name")
            error = readText(field.value(), e.name);
        else
            error = consume(field.value());
        if (error)
            return error;
    }
    return simdjson::SUCCESS;
}

// The display name and content language of a pack from its raw name, e.g. sex_ru.
std::pair<QString, QString> packNameAndLocale(const std::optional<QString> &raw)
{
    if (!raw)
        return {QStringLiteral(""), unknownLocale};
    const qsizetype first = raw->indexOf(u'_');
    if (first < 0)
        return {*raw, unknownLocale};
    // Only the first and the last part count: for a_b_c the key is a and the language c.
    const QString key = raw->left(first);
    const QString locale = raw->mid(raw->lastIndexOf(u'_') + 1);
    const std::optional<QString> name = TranslateHelper::shared().packName(locale, localized(key));
    return {name && !name->isEmpty() ? *name : *raw, locale};
}

// The elements of a content file held in a padded buffer (simdjson reads a few bytes past
// the end).
std::optional<ContentElements> parseElements(simdjson::padded_string_view contents)
{
    // A byte order mark is not JSON, but editors write one; the text after it is the file.
    constexpr std::string_view byteOrderMark("\xEF\xBB\xBF");
    if (std::string_view(contents).substr(0, 3) == byteOrderMark)
        contents = simdjson::padded_string_view(contents.data() + 3, contents.size() - 3,
                                                contents.capacity() - 3);

    // Every value is read to its end (UTF-8, escapes, numbers, literals) before the elements
    // are handed on, so a file that is malformed anywhere gives no rows at all.
    json::parser parser;
    json::document document;
    if (parser.iterate(contents).get(document))
        return std::nullopt;
    // Nothing but white space may follow the top-level value; the parser reads values on
    // demand and would not look past the array by itself.
    std::string_view root;
    if (document.raw_json().get(root))
        return std::nullopt;
    const std::string_view rest = std::string_view(contents).substr(
        std::min(contents.size(), size_t(root.data() - contents.data()) + root.size()));
    if (rest.find_first_not_of(" \t\n\r") != std::string_view::npos)
        return std::nullopt;
    document.rewind();
    json::array array;
    size_t count = 0;
    if (document.get_array().get(array) || array.count_elements().get(count))
        return std::nullopt;
    ContentElements elements;
    elements.reserve(count);
    RepeatedStrings repeated;
    for (auto item : array) {
        json::value value;
        if (item.get(value))
            return std::nullopt;
        ContentElement &e = elements.emplace_back();
        json::json_type type;
        if (value.type().get(type))
            return std::nullopt;
        json::object object;
        simdjson::error_code error;
        if (type != json::json_type::object)
            error = consume(value); // not an object: every field keeps its default
        else if (!(error = value.get_object().get(object)))
            error = readElement(object, e, repeated);
        if (error)
            return std::nullopt;
    }
    return elements;
}

std::optional<QString> runningVersion()
{
    return Environment::current().bundle().shortVersion();
}

std::optional<QString> versionMarkerKey()
{
    const std::optional<QString> version = runningVersion();
    if (!version)
        return std::nullopt;
    return Defaults::currentVersionUpdatedKey(*version);
}

} // namespace

std::optional<qint32> contentInteger(std::string_view text)
{
    size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size())
        return std::nullopt;
    // Accumulated as a magnitude in 64 bits; any run of leading zeros keeps it at 0, and the
    // loop stops as soon as it leaves the 32-bit range, so no length of digits overflows.
    const qint64 limit = negative ? qint64(std::numeric_limits<qint32>::max()) + 1
                                  : qint64(std::numeric_limits<qint32>::max());
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit)
            return std::nullopt;
    }
    return qint32(negative ? -magnitude : magnitude);
}

std::optional<ContentElements> readContentFile(const QString &name)
{
    const QString path = Environment::current().bundle().path(name, QStringLiteral("json"));
    if (path.isEmpty())
        return std::nullopt;
    // The file is read where the page cache holds it rather than copied: the mapping ends on
    // a page boundary, and the zeros after the end of the file are the parser's padding when
    // there are enough of them.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    constexpr qint64 page = 4096;
    const qint64 mapped = (size + page - 1) / page * page;
    if (size > 0 && mapped - size >= qint64(simdjson::SIMDJSON_PADDING)) {
        if (const uchar *bytes = file.map(0, size)) {
            std::optional<ContentElements> elements = parseElements(simdjson::padded_string_view(
                reinterpret_cast<const char *>(bytes), size_t(size), size_t(mapped)));
            file.unmap(const_cast<uchar *>(bytes));
            return elements;
        }
    }
    simdjson::padded_string contents;
    if (simdjson::padded_string::load(QFile::encodeName(path).toStdString()).get(contents))
        return std::nullopt;
    return parseElements(contents);
}

std::optional<ContentElements> parseContentElements(std::string_view contents)
{
    return parseElements(simdjson::padded_string(contents));
}

template <class Pack>
void importPacks(ManagedObjectContext &ctx, const ContentElements &elements,
                 void (Pack::*setId)(qint32))
{
    for (const ContentElement &e : elements) {
        const auto [name, locale] = packNameAndLocale(e.name);
        Pack *pack = Pack::create(ctx);
        (pack->*setId)(e.id.value_or(0));
        pack->setName(name);
        pack->setLocale(locale);
    }
}

template <class Card>
void importCards(ManagedObjectContext &ctx, const ContentElements &elements,
                 void (Card::*setId)(qint32))
{
    for (const ContentElement &e : elements) {
        Card *card = Card::create(ctx);
        (card->*setId)(e.id.value_or(-1));
        card->setLevel(e.level.value_or(-1));
        card->setPack_id(e.packId.value_or(-1));
        card->setCategory_id(e.categoryId.value_or(-1));
        if (e.img)
            card->setImg(*e.img);
        if (e.locale)
            card->setLocale(*e.locale);
        if (e.text)
            card->setText(*e.text);
    }
}

template void importPacks<Pack_text>(ManagedObjectContext &, const ContentElements &,
                                     void (Pack_text::*)(qint32));
template void importPacks<Pack_punish>(ManagedObjectContext &, const ContentElements &,
                                       void (Pack_punish::*)(qint32));
template void importCards<Text>(ManagedObjectContext &, const ContentElements &,
                                void (Text::*)(qint32));
template void importCards<Punish>(ManagedObjectContext &, const ContentElements &,
                                  void (Punish::*)(qint32));

bool CoreDataManager::importContent()
{
    ManagedObjectContext &ctx = mainContext();
    if (const auto elements = readContentFile(QStringLiteral("pack_text")))
        importPacks(ctx, *elements, &Pack_text::setPack_text_id);
    if (const auto elements = readContentFile(QStringLiteral("pack_punish")))
        importPacks(ctx, *elements, &Pack_punish::setPack_punish_id);
    if (const auto elements = readContentFile(QStringLiteral("text")))
        importCards(ctx, *elements, &Text::setText_id);
    if (const auto elements = readContentFile(QStringLiteral("punish_task")))
        importCards(ctx, *elements, &Punish::setPunish_id);
    // The store names the version of what it now holds in the same transaction as the rows,
    // so that it still knows when the settings have lost their version marker, and never
    // names a version whose rows it does not hold.
    ctx.persistentStore().setMetadata(QLatin1String(contentVersionName), runningVersion());
    return saveContext();
}

bool updateContentIfVersionChanged()
{
    CoreDataManager &manager = CoreDataManager::shared();
    manager.mainContext(); // opens the store, which tells whether it was reset
    const std::optional<QString> version = runningVersion();
    const std::optional<QString> key = versionMarkerKey();
    UserDefaults &defaults = Environment::current().userDefaults();

    // A store that lost its content (damaged and moved aside, in memory this run, or a file
    // that was deleted or emptied) is filled again whatever the marker says, and even when
    // the bundle names no version.
    if (!manager.storeWasReset() && !manager.storeWasCreated()) {
        if (!key)
            return false;
        const QVariant marker = defaults.object(*key);
        if (marker.typeId() == QMetaType::Bool && marker.toBool())
            return false;
        // The settings have lost the marker (deleted, cut short, edited), but the store says
        // it holds this version's content: it is kept as it is, ticks and counts included.
        if (manager.contentVersion() == version) {
            qCWarning(lcContent).noquote() << "The settings do not record that this version's content is "
                                    "loaded, but the content store holds it; the store is kept";
            defaults.setBool(*key, true);
            return false;
        }
    }

    // Only the shipped content: the player's own cards and packs (OwnCards.h) are kept.
    for (const char *entity : {"Pack_text", "Pack_punish", "Text", "Punish"})
        manager.deleteAllObjects(QLatin1String(entity));
    if (!manager.importContent())
        return false;
    if (key)
        defaults.setBool(*key, true);
    return true;
}

void markContentVersion()
{
    if (const std::optional<QString> key = versionMarkerKey())
        Environment::current().userDefaults().setBool(*key, true);
}

} // namespace vexlo
