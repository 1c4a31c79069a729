#pragma once

#include "content/ManagedObject.h"
#include "content/PackData.h"

namespace vexlo {

// The attributes that statement packs (`Pack_text`) and punishment packs (`Pack_punish`)
// share; they differ only in the name of the id attribute.
class PackEntity : public ManagedObject, public PackData
{
public:
    enum Attribute { PackId, Name, Locale, IsSelect };

    bool is_select() const override { return selected; }
    void setIs_select(bool v) override { setAttribute(selected, v, IsSelect); }
    const QString &name() const override { return nameValue; }
    void setName(const QString &v) { setAttribute(nameValue, v, Name); }
    const QString &locale() const { return localeValue; }
    void setLocale(const QString &v) { setAttribute(localeValue, v, Locale); }
    qint32 packId() const override { return id; }

    QVariant value(int attribute) const override;

    static std::vector<AttributeDescription> attributeDescriptions(const QString &idAttribute);

protected:
    using ManagedObject::ManagedObject;
    void assign(int attribute, const QVariant &value) override;

    qint32 id = 0;

private:
    QString nameValue;
    QString localeValue;
    // A new pack starts chosen, so that a first game can begin straight from the menu.
    bool selected = true;
};

} // namespace vexlo
