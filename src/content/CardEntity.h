#pragma once

#include "content/ManagedObject.h"

#include <QString>

namespace vexlo {

// The attributes that statements (`Text`) and punishments (`Punish`) share; they differ
// only in the name of the id attribute.
class CardEntity : public ManagedObject
{
public:
    enum Attribute { CardId, PackId, Level, CategoryId, Img, Locale, TextValue, ShowCount };

    qint32 pack_id() const { return packId; }
    void setPack_id(qint32 v) { setAttribute(packId, v, PackId); }
    qint32 level() const { return levelValue; }
    void setLevel(qint32 v) { setAttribute(levelValue, v, Level); }
    qint32 category_id() const { return categoryId; }
    void setCategory_id(qint32 v) { setAttribute(categoryId, v, CategoryId); }
    // A null string is an absent value.
    const QString &img() const { return imgValue; }
    void setImg(const QString &v) { setAttribute(imgValue, v, Img); }
    const QString &locale() const { return localeValue; }
    void setLocale(const QString &v) { setAttribute(localeValue, v, Locale); }
    const QString &text() const { return textValue; }
    void setText(const QString &v) { setAttribute(textValue, v, TextValue); }
    qint32 show_count() const { return showCount; }
    void setShow_count(qint32 v) { setAttribute(showCount, v, ShowCount); }

    QVariant value(int attribute) const override;

    // The attribute list of a card entity whose id attribute has the given name.
    static std::vector<AttributeDescription> attributeDescriptions(const QString &idAttribute);

protected:
    using ManagedObject::ManagedObject;
    void assign(int attribute, const QVariant &value) override;

    qint32 cardId = 0;

private:
    // The fields a deal reads on every card of the deck sit together, in one cache line.
    qint32 showCount = 0;
    qint32 levelValue = 0;
    qint32 categoryId = 0;
    qint32 packId = 0;
    QString imgValue;
    QString localeValue;
    QString textValue;
};

} // namespace vexlo
