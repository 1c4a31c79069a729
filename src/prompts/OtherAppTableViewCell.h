#pragma once

#include "views/ImageView.h"
#include "views/View.h"

#include <QLabel>
#include <QPointer>

namespace vexlo {

// A row of the other-apps list: the icon on the left, the name and, under it, the
// description. Children: "iconImageView", "titleLabel", "subTitleLabel".
class OtherAppTableViewCell : public View
{
    Q_OBJECT

public:
    explicit OtherAppTableViewCell(QWidget *parent = nullptr);

    static inline const QString reuseIdentifier = QStringLiteral("otherAppTableViewCell");

    QPointer<QLabel> titleLabel;
    QPointer<QLabel> subTitleLabel;
    QPointer<ImageView> iconImageView;

protected:
    void layoutSubviews() override;

private:
    void loadLayout();
    void awakeFromNib();
};

} // namespace vexlo
