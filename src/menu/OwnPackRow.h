#pragma once

#include "content/CardFile.h"
#include "content/PackData.h"

namespace vexlo {

// The player's own pack of one kind as a row of the menu's list: its name in the interface
// language, and its tick kept by the own-card store (which saves it at once, beside the
// cards).
class OwnPackRow final : public PackData
{
public:
    explicit OwnPackRow(OwnCardKind kind);

    OwnCardKind kind() const { return cardKind; }
    bool is_select() const override;
    void setIs_select(bool selected) override;
    // Looked up afresh each time, so the row follows a language change.
    const QString &name() const override;
    qint32 packId() const override;
    // How many cards the player has written in it.
    int cardCount() const;

private:
    OwnCardKind cardKind;
    mutable QString shownName;
};

} // namespace vexlo
