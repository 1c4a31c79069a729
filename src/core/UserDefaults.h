#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>

namespace vexlo {

class BackgroundFileWriter;

// The per-application key/value store. Values keep their type: a string, a boolean, a
// signed 64-bit integer, a double or a date. Every change is written to the file at once,
// atomically, one key per line, so a damaged file still gives back every line it can.
//
// The file is written by a BackgroundFileWriter: a change is in memory when the setter
// returns and on its way to the file, which never holds a mix of two versions. Destroying
// the store waits for its last write.
class UserDefaults
{
public:
    explicit UserDefaults(const QString &filePath);
    ~UserDefaults();
    UserDefaults(const UserDefaults &) = delete;
    UserDefaults &operator=(const UserDefaults &) = delete;

    const QString &filePath() const { return path; }

    // The stored value (QString, bool, qint64, double or QDateTime), or an invalid
    // QVariant when the key is absent.
    QVariant object(const QString &key) const;
    // Stores the value; an invalid QVariant removes the key. Other types are refused.
    void setObject(const QString &key, const QVariant &value);
    void removeObject(const QString &key);

    // The platform's boolean read: a boolean as stored, a number as "not zero", the
    // strings "true"/"yes"/"1" as true; false for everything else and for an absent key.
    bool boolForKey(const QString &key) const;

    void setBool(const QString &key, bool value) { setObject(key, value); }
    void setInteger(const QString &key, qint64 value) { setObject(key, value); }
    void setString(const QString &key, const QString &value) { setObject(key, value); }
    void setDate(const QString &key, const QDateTime &value) { setObject(key, value); }

    // The values of a settings file's bytes, one JSON object per line; a line that cannot be
    // understood is left out and counted in `skipped`.
    static QHash<QString, QVariant> parse(const QByteArray &contents, int *skipped = nullptr);
    // The bytes of a settings file holding the values: one line per key, in key order.
    static QByteArray serialize(const QHash<QString, QVariant> &values);

    // Waits until every change made so far is in the file, or its write has failed.
    void synchronize() const;
    // False when the last write failed (the values stay in memory and go out with the
    // next successful write). Waits for the changes made so far first.
    bool lastWriteSucceeded() const;

private:
    void load();
    void write();

    QString path;
    QHash<QString, QVariant> values;
    std::unique_ptr<BackgroundFileWriter> writer;
};

} // namespace vexlo
