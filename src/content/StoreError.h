#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace vexlo {

// A failure of the content store, with the entries that describe it.
struct StoreError
{
    QString domain;
    int code = 0;
    QString description;
    QList<QPair<QString, QString>> userInfo;

    // "<description>, {Key = value; ...}", the form the store logs after "Unresolved error ".
    QString toString() const;
    // The entries alone: "{domain = ...; code = ...; Key = value; ...}".
    QString entriesString() const;
};

} // namespace vexlo
