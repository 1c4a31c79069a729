/*
 * Reads and writes the player's card file as JSON. read runs its checks in a fixed order and stops
 * at the first failure: size, UTF-8 after an optional byte order mark, JSON, format name, version,
 * card count, then each card's shape, blankness and fit. A failure gives a result whose problem
 * holds the error and, for a card error, the card's 1-based number. readFile adds regular-file and
 * size checks before handing the bytes to read. write builds the same JSON back, adding ids,
 * creation times, show counts and pack ticks only with keepState, and readKeptState and
 * packSelected read those fields back leniently. writeFile saves through QSaveFile with owner-only
 * permissions, and CardFileProblem turns an error code into a translation key and a localized
 * message.
 */
#include "content/CardFile.h"

#include "languages/TranslateHelper.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <limits>

namespace vexlo {
namespace {

// The contents stay default-constructed, so a refused result never carries cards; card is 0 for
// errors that do not name a card.
CardFileReadResult refused(CardFileError error, QString details, int card = 0)
{
    CardFileReadResult result;
    result.problem = {error, card, std::move(details)};
    return result;
}

// Matches exactly and case-sensitively; any other string, including the empty one toString gives
// for a non-string value, yields nullopt, which read refuses as BadCard.
std::optional<OwnCardKind> kindFromName(const QString &name)
{
    if (name == QLatin1String("statement"))
        return OwnCardKind::Statement;
    if (name == QLatin1String("punishment"))
        return OwnCardKind::Punishment;
    return std::nullopt;
}

// Format characters (category Cf), such as zero-width ones, count as invisible as well as white
// space.
bool isInvisible(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Format;
}

// The extras of the kept file are ours; one of the wrong type is left out, not refused.
void readKeptState(const QJsonObject &object, CardFileCard &card)
{
    // A string that does not parse as an ISO date with milliseconds leaves created unset; a valid
    // one is stored in UTC.
    const QJsonValue created = object.value(QLatin1String("created"));
    if (created.isString()) {
        const QDateTime time = QDateTime::fromString(created.toString(), Qt::ISODateWithMs);
        if (time.isValid())
            card.created = time.toUTC();
    }
    const QJsonValue shown = object.value(QLatin1String("shown"));
    if (shown.isDouble()) {
        // toInteger gives -1 for a fraction or a number outside 64 bits, so 2.5 or 1e30 leave
        // showCount unset; 0 is accepted here, while an id must be at least 1.
        const qint64 count = shown.toInteger(-1);
        if (count >= 0 && count <= std::numeric_limits<qint32>::max())
            card.showCount = qint32(count);
    }
    const QJsonValue id = object.value(QLatin1String("id"));
    if (id.isDouble()) {
        const qint64 value = id.toInteger(-1);
        if (value > 0 && value <= std::numeric_limits<qint32>::max())
            card.id = qint32(value);
    }
}

// A missing or non-object "packs" or kind entry turns into an empty object, so only an actual JSON
// bool at packs.kind.selected gives a value.
std::optional<bool> packSelected(const QJsonObject &root, const char *kind)
{
    const QJsonValue pack =
        root.value(QLatin1String("packs")).toObject().value(QLatin1String(kind));
    const QJsonValue selected = pack.toObject().value(QLatin1String("selected"));
    if (selected.isBool())
        return selected.toBool();
    return std::nullopt;
}

} // namespace

QString CardFileProblem::messageKey() const
{
    // Each error code has its own key; None has none and gives an empty string.
    switch (error) {
    case CardFileError::None:
        return {};
    case CardFileError::Unreadable:
        return QStringLiteral("cardFileUnreadable");
    case CardFileError::TooLarge:
        return QStringLiteral("cardFileTooLarge");
    case CardFileError::NotUtf8:
        return QStringLiteral("cardFileNotUtf8");
    case CardFileError::NotJson:
        return QStringLiteral("cardFileNotJson");
    case CardFileError::NotCardFile:
        return QStringLiteral("cardFileNotCardFile");
    case CardFileError::NewerVersion:
        return QStringLiteral("cardFileNewerVersion");
    case CardFileError::TooManyCards:
        return QStringLiteral("cardFileTooManyCards");
    case CardFileError::NoCards:
        return QStringLiteral("cardFileNoCards");
    case CardFileError::BadCard:
        return QStringLiteral("cardFileBadCard");
    case CardFileError::BlankCard:
        return QStringLiteral("cardFileBlankCard");
    case CardFileError::CardTooLong:
        return QStringLiteral("cardFileCardTooLong");
    case CardFileError::WriteFailed:
        return QStringLiteral("cardFileWriteFailed");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

QString CardFileProblem::message() const
{
    // The card errors fill in the 1-based card number, TooManyCards fills in CardFile::maxCards,
    // and every other error takes no argument.
    switch (error) {
    case CardFileError::None:
        return {};
    case CardFileError::TooManyCards:
        return localizedWithFormat(messageKey(), {QString::number(CardFile::maxCards)});
    case CardFileError::BadCard:
    case CardFileError::BlankCard:
    case CardFileError::CardTooLong:
        return localizedWithFormat(messageKey(), {QString::number(card)});
    default:
        return localized(messageKey());
    }
}

// Example: "\tHi\r\nyou\x01" becomes " Hi\nyou" and then, trimmed, "Hi\nyou"; the control
// character is dropped, the tab becomes a space and \r\n becomes one \n.
QString cleanCardText(const QString &text)
{
    QString cleaned;
    cleaned.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A valid surrogate pair is copied as a unit and the index skips its low half; any
        // surrogate left over is unpaired and dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            cleaned += c;
            cleaned += text.at(++i);
        } else if (c.isSurrogate()) {
            continue;
        } else if (c == u'\r') {
            // A lone \r also becomes \n, and a following \n is swallowed so \r\n does not give two
            // line breaks.
            cleaned += u'\n';
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else if (c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            cleaned += u'\n';
        } else if (c == u'\t') {
            cleaned += u' ';
        } else if (c != QChar::ByteOrderMark && c.category() != QChar::Other_Control) {
            cleaned += c;
        }
    }
    return cleaned.trimmed();
}

// Empty text counts as blank, since all_of holds on an empty range.
bool isBlankCardText(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), isInvisible);
}

// Example: "  Ab\t C " cleans to "Ab  C", case-folds to "ab  c" and simplifies to "ab c".
QString normalizedCardText(const QString &text)
{
    const QString composed =
        cleanCardText(text).normalized(QString::NormalizationForm_C).toCaseFolded();
    return composed.simplified();
}

QString CardFile::kindName(OwnCardKind kind)
{
    return kind == OwnCardKind::Statement ? QStringLiteral("statement")
                                          : QStringLiteral("punishment");
}

CardFileReadResult CardFile::read(const QByteArray &bytes, const CardFitCheck &fits,
                                  const Limits &limits)
{
    // The size is checked before any decoding, so an oversized input is never parsed.
    if (bytes.size() > limits.maxFileBytes)
        return refused(CardFileError::TooLarge, QStringLiteral("%1 bytes").arg(bytes.size()));

    QByteArray body = bytes;
    // Only a leading UTF-8 byte order mark is removed; the decoder then reports any invalid
    // sequence through hasError.
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (utf8.hasError())
        return refused(CardFileError::NotUtf8, QStringLiteral("invalid UTF-8"));

    QJsonParseError parseError;
    // Decoding first means bad UTF-8 is refused as NotUtf8 rather than reported by the JSON parser
    // as NotJson.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return refused(CardFileError::NotJson, parseError.errorString());
    if (!document.isObject())
        return refused(CardFileError::NotCardFile,
                       QStringLiteral("the top level is not an object"));
    const QJsonObject root = document.object();
    // A missing or non-string "format" never equals the name, so it is refused too.
    if (root.value(QLatin1String("format")) != QLatin1String(formatName))
        return refused(CardFileError::NotCardFile,
                       QStringLiteral("no \"format\": \"vexlo-cards\""));
    const QJsonValue versionValue = root.value(QLatin1String("version"));
    // A non-number gives 0, and so does a fraction through toInteger: 1.5 is refused as
    // NotCardFile, while 2 passes here and is refused as NewerVersion while version is 1.
    const qint64 fileVersion = versionValue.isDouble() ? versionValue.toInteger(0) : 0;
    if (fileVersion < 1)
        return refused(CardFileError::NotCardFile, QStringLiteral("no valid \"version\""));
    if (fileVersion > version)
        return refused(CardFileError::NewerVersion, QStringLiteral("version %1").arg(fileVersion));

    const QJsonValue cardsValue = root.value(QLatin1String("cards"));
    if (!cardsValue.isArray())
        return refused(CardFileError::NotCardFile, QStringLiteral("\"cards\" is not an array"));
    const QJsonArray cards = cardsValue.toArray();
    // The count is checked before any card is examined, so an oversized array costs no per-card
    // work.
    if (cards.size() > limits.maxCards)
        return refused(CardFileError::TooManyCards, QStringLiteral("%1 cards").arg(cards.size()));

    CardFileReadResult result;
    result.contents.cards.reserve(size_t(cards.size()));
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const int number = int(i + 1);
        // A non-object element reads as an empty object, so the lookups below are undefined; the
        // isObject test still refuses it.
        const QJsonObject object = cards.at(i).toObject();
        const QJsonValue kindValue = object.value(QLatin1String("kind"));
        const QJsonValue textValue = object.value(QLatin1String("text"));
        const QJsonValue adultValue = object.value(QLatin1String("adult"));
        const std::optional<OwnCardKind> kind = kindFromName(kindValue.toString());
        // "adult" may be absent, which means false, but any other type is malformed; "text" must
        // be a string.
        if (!cards.at(i).isObject() || !kind || !textValue.isString() ||
            !(adultValue.isBool() || adultValue.isUndefined()))
            return refused(CardFileError::BadCard,
                           QStringLiteral("card %1 is malformed").arg(number), number);
        CardFileCard card;
        card.kind = *kind;
        card.adult = adultValue.toBool(false);
        // The text is cleaned before the blank and length tests, so a text of only tabs and line
        // breaks ends up empty and is refused as blank.
        card.text = cleanCardText(textValue.toString());
        if (isBlankCardText(card.text))
            return refused(CardFileError::BlankCard, QStringLiteral("card %1 is blank").arg(number),
                           number);
        // The length test runs first, so the fit check never measures more than maxTextLength
        // characters; an empty check is skipped.
        if (card.text.size() > maxTextLength || (fits && !fits(card.kind, card.text)))
            return refused(CardFileError::CardTooLong,
                           QStringLiteral("card %1 does not fit").arg(number), number);
        // The kept fields are read only for a card that passed every test, and a wrong-typed one
        // is left unset rather than refused.
        readKeptState(object, card);
        result.contents.cards.push_back(std::move(card));
    }
    result.contents.statementsSelected = packSelected(root, "statement");
    result.contents.punishmentsSelected = packSelected(root, "punishment");
    return result;
}

CardFileReadResult CardFile::readFile(const QString &path, const CardFitCheck &fits,
                                      const Limits &limits)
{
    // Only a regular file: a pipe or a device could block the game or never end.
    const QFileInfo info(path);
    if (!info.isFile())
        return refused(CardFileError::Unreadable, QStringLiteral("not a regular file"));
    if (info.size() > limits.maxFileBytes)
        return refused(CardFileError::TooLarge, QStringLiteral("%1 bytes").arg(info.size()));
    QFile file(path);
    // Any error while reading is reported as Unreadable rather than passing on partial bytes.
    if (!file.open(QIODevice::ReadOnly))
        return refused(CardFileError::Unreadable, file.errorString());
    // One byte more than allowed tells a file that grew since it was measured.
    const QByteArray bytes = file.read(limits.maxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return refused(CardFileError::Unreadable, file.errorString());
    return read(bytes, fits, limits);
}

QByteArray CardFile::write(const CardFileContents &contents, bool keepState)
{
    QJsonArray cards;
    for (const CardFileCard &card : contents.cards) {
        QJsonObject object{{QStringLiteral("kind"), kindName(card.kind)},
                           {QStringLiteral("text"), card.text},
                           {QStringLiteral("adult"), card.adult}};
        // Unset optionals are omitted, so reading the file back gives unset values again.
        if (keepState) {
            if (card.id)
                object.insert(QStringLiteral("id"), *card.id);
            if (card.created)
                object.insert(QStringLiteral("created"),
                              card.created->toUTC().toString(Qt::ISODateWithMs));
            if (card.showCount)
                object.insert(QStringLiteral("shown"), *card.showCount);
        }
        cards.append(object);
    }
    QJsonObject root{{QStringLiteral("format"), QLatin1String(formatName)},
                     {QStringLiteral("version"), version},
                     {QStringLiteral("cards"), cards}};
    if (keepState) {
        QJsonObject packs;
        if (contents.statementsSelected)
            packs.insert(QStringLiteral("statement"),
                         QJsonObject{{QStringLiteral("selected"), *contents.statementsSelected}});
        if (contents.punishmentsSelected)
            packs.insert(QStringLiteral("punishment"),
                         QJsonObject{{QStringLiteral("selected"), *contents.punishmentsSelected}});
        // With keepState a "packs" object is always written, empty when neither tick is set.
        root.insert(QStringLiteral("packs"), packs);
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

CardFileProblem CardFile::writeFile(const QString &path, const CardFileContents &contents,
                                    bool keepState)
{
    // Serializes the contents and saves them through the byte overload.
    return writeFile(path, write(contents, keepState));
}

CardFileProblem CardFile::writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // The steps short-circuit, so commit runs only after the permissions are set and every byte is
    // written; without a commit the target file is left unchanged.
    const bool ok = file.open(QIODevice::WriteOnly) &&
                    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                    file.write(bytes) == bytes.size() && file.commit();
    if (ok)
        return {};
    // The problem names no card, and details carries Qt's error text for the log.
    return {CardFileError::WriteFailed, 0, file.errorString()};
}

} // namespace vexlo
