/*
 * Presents one kind of the player's own cards as a pack row. The tick and the card count go
 * through a fresh OwnCards object on every call, the name comes from the translation table, and
 * the id is one of OwnPack's two fixed ids, chosen by kind.
 */
#include "menu/OwnPackRow.h"

#include "content/OwnCards.h"
#include "content/OwnPack.h"
#include "languages/TranslateHelper.h"

namespace vexlo {

OwnPackRow::OwnPackRow(OwnCardKind kind) : cardKind(kind) {}

bool OwnPackRow::is_select() const
{
    // Nothing is cached here, so the row always reports the store's state at the moment of the
    // call.
    return OwnCards().isSelected(cardKind);
}

void OwnPackRow::setIs_select(bool selected)
{
    OwnCards().setSelected(cardKind, selected);
}

const QString &OwnPackRow::name() const
{
    // The lookup is kept in the mutable member because the method returns a reference; that
    // reference stays valid until the next call.
    shownName =
        localized(cardKind == OwnCardKind::Statement ? QStringLiteral("ownPackStatements")
                                                     : QStringLiteral("ownPackPunishments"));
    return shownName;
}

qint32 OwnPackRow::packId() const
{
    return cardKind == OwnCardKind::Statement ? OwnPack::statementPackId
                                              : OwnPack::punishmentPackId;
}

int OwnPackRow::cardCount() const
{
    return OwnCards().count(cardKind);
}

} // namespace vexlo
