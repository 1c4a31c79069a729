#pragma once

#include <QString>

namespace vexlo {

// What both pack entities offer to the screens that list packs.
class PackData
{
public:
    virtual ~PackData() = default;
    virtual bool is_select() const = 0;
    virtual void setIs_select(bool selected) = 0;
    // A null string is an absent name.
    virtual const QString &name() const = 0;
    virtual qint32 packId() const = 0;
};

} // namespace vexlo
