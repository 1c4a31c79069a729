#pragma once

#include "views/View.h"

#include <QPointer>

class QLabel;

namespace vexlo {

// The pack preview's last card, which tells how many more cards the pack holds.
// Children: "titleLabel".
class MorePacksCardCollectionViewCell : public View
{
    Q_OBJECT

public:
    explicit MorePacksCardCollectionViewCell(QWidget *parent = nullptr);

    static constexpr const char *reuseIdentifier = "morePacksCardCollectionViewCell";

    QPointer<QLabel> titleLabel;

protected:
    void layoutSubviews() override;
};

} // namespace vexlo
