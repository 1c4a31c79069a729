/*
 * Keeps typed settings in a hash that is loaded once from a file of JSON lines, and rewrites the
 * whole file through a BackgroundFileWriter after each real change. setObject widens small
 * integers and floats, refuses other types and skips the write when nothing changed. encode and
 * decode turn one value into a line naming its key, type and value, and back again. parse and
 * serialize are static and hold no state, so the file format can be checked without a store.
 */
#include "core/UserDefaults.h"

#include "core/BackgroundFileWriter.h"
#include "core/Logging.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace vexlo {
namespace {

const QLatin1String kKey("key");
const QLatin1String kType("type");
const QLatin1String kValue("value");

// Only these five types reach the hash or the file. setObject calls this after normalized, so an
// unsigned 64-bit integer, which normalized leaves as it is, is refused.
bool isStorable(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QDateTime:
        return true;
    default:
        return false;
    }
}

// Integers other than qint64 are stored as qint64 so that reads see one integer type.
QVariant normalized(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return QVariant::fromValue<qint64>(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        // Goes through toUInt so that a large unsigned value stays positive: 4294967295u becomes
        // the qint64 4294967295, not -1.
        return QVariant::fromValue<qint64>(qint64(v.toUInt()));
    case QMetaType::Float:
        return QVariant::fromValue<double>(v.toDouble());
    default:
        return v;
    }
}

// A type outside the five gets only its key, and decode later rejects that line for having no
// type. A date is written in UTC, so its original zone is not kept.
QJsonObject encode(const QString &key, const QVariant &v)
{
    QJsonObject o;
    o.insert(kKey, key);
    switch (v.typeId()) {
    case QMetaType::QString:
        o.insert(kType, QLatin1String("string"));
        o.insert(kValue, v.toString());
        break;
    case QMetaType::Bool:
        o.insert(kType, QLatin1String("bool"));
        o.insert(kValue, v.toBool());
        break;
    case QMetaType::LongLong:
        // A JSON number is a double; the decimal string keeps all 64 bits.
        o.insert(kType, QLatin1String("int"));
        o.insert(kValue, QString::number(v.toLongLong()));
        break;
    case QMetaType::Double:
        o.insert(kType, QLatin1String("double"));
        o.insert(kValue, v.toDouble());
        break;
    case QMetaType::QDateTime:
        o.insert(kType, QLatin1String("date"));
        o.insert(kValue, v.toDateTime().toUTC().toString(Qt::ISODateWithMs));
        break;
    default:
        break;
    }
    return o;
}

// The value of one line, or an invalid QVariant when the line cannot be understood.
QVariant decode(const QJsonObject &o)
{
    // The type and the JSON shape must agree. {"type":"int","value":5} is refused because an int
    // must be a string, and "12.5" given as an int fails toLongLong.
    const QString type = o.value(kType).toString();
    const QJsonValue value = o.value(kValue);
    if (type == QLatin1String("string") && value.isString())
        return value.toString();
    if (type == QLatin1String("bool") && value.isBool())
        return value.toBool();
    if (type == QLatin1String("int") && value.isString()) {
        bool ok = false;
        const qint64 n = value.toString().toLongLong(&ok);
        return ok ? QVariant::fromValue<qint64>(n) : QVariant();
    }
    if (type == QLatin1String("double") && value.isDouble())
        return value.toDouble();
    if (type == QLatin1String("date") && value.isString()) {
        const QDateTime d = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    return {};
}

} // namespace

// Loads at once, so values can be read right after construction.
UserDefaults::UserDefaults(const QString &filePath)
    : path(filePath),
      writer(std::make_unique<BackgroundFileWriter>(filePath, QStringLiteral("Settings file")))
{
    load();
}

// Defined here, where BackgroundFileWriter is complete, because the unique_ptr has to destroy it.
UserDefaults::~UserDefaults() = default;

void UserDefaults::synchronize() const
{
    writer->wait();
}

bool UserDefaults::lastWriteSucceeded() const
{
    // Returns the outcome of the same wait that synchronize discards.
    return writer->wait();
}

void UserDefaults::load()
{
    QFile file(path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcCore).noquote() << "Settings file" << path << "cannot be read:" << file.errorString()
                             << "- starting from the defaults";
        return;
    }
    int skipped = 0;
    values = parse(file.readAll(), &skipped);
    if (skipped > 0)
        qCWarning(lcCore).noquote() << "Settings file" << path << "had" << skipped
                             << "unreadable line(s); they were left out, the other values kept";
}

QHash<QString, QVariant> UserDefaults::parse(const QByteArray &contents, int *skipped)
{
    QHash<QString, QVariant> values;
    int unreadable = 0;
    // Trimming drops the \r of CRLF line ends, and blank lines are skipped without being counted.
    // Invalid JSON gives an empty object with no key, so that line is counted as unreadable. When
    // a key appears on several lines, the last one wins.
    for (const QByteArray &raw : contents.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        const QJsonValue key = o.value(kKey);
        const QVariant value = decode(o);
        if (!key.isString() || !value.isValid()) {
            ++unreadable;
            continue;
        }
        values.insert(key.toString(), value);
    }
    if (skipped)
        *skipped = unreadable;
    return values;
}

QByteArray UserDefaults::serialize(const QHash<QString, QVariant> &values)
{
    // Sorted so that the same values always give the same bytes, whatever order the hash holds
    // them in.
    QStringList keys = values.keys();
    std::sort(keys.begin(), keys.end());
    QByteArray out;
    for (const QString &key : std::as_const(keys))
        out += QJsonDocument(encode(key, values.value(key))).toJson(QJsonDocument::Compact) + '\n';
    return out;
}

QVariant UserDefaults::object(const QString &key) const
{
    return values.value(key);
}

void UserDefaults::setObject(const QString &key, const QVariant &value)
{
    if (!value.isValid()) {
        removeObject(key);
        return;
    }
    const QVariant v = normalized(value);
    if (!isStorable(v)) {
        qCWarning(lcCore).noquote() << "Settings: a value of type" << value.typeName()
                             << "cannot be stored under" << key;
        return;
    }
    // The type check makes a value of a new type get written even where QVariant equality would
    // call it equal to the stored one.
    const auto it = values.constFind(key);
    if (it != values.cend() && it->typeId() == v.typeId() && *it == v)
        return;
    values.insert(key, v);
    write();
}

void UserDefaults::removeObject(const QString &key)
{
    // remove returns how many entries went, so removing an absent key writes nothing.
    if (values.remove(key) > 0)
        write();
}

bool UserDefaults::boolForKey(const QString &key) const
{
    // An absent key gives an invalid QVariant, which falls to the default case. For example, 0.5
    // is true, the string " Yes " is true after trimming and lowering, and the string "2" and any
    // date are false.
    const QVariant v = values.value(key);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::LongLong:
        return v.toLongLong() != 0;
    case QMetaType::Double:
        return v.toDouble() != 0.0;
    case QMetaType::QString: {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("true") || s == QLatin1String("yes") || s == QLatin1String("1");
    }
    default:
        return false;
    }
}

void UserDefaults::write()
{
    // The whole map is serialized each time, not just the changed key.
    writer->write(serialize(values));
}

} // namespace vexlo
