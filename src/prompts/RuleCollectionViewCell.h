#pragma once

#include "views/View.h"

#include <QPointer>
#include <QString>

class QLabel;

namespace vexlo {

class ImageView;

// One page of the rules walkthrough: an illustration over a navy text area that runs the
// page's whole width, the page's text centred in it. The text area takes the height the
// walkthrough gives every page (`bottomViewHeight`), so that the illustrations of all
// pages line up. Children: "mainImageView", "bottomView", "titleLabel".
class RuleCollectionViewCell : public View
{
    Q_OBJECT

public:
    explicit RuleCollectionViewCell(QWidget *parent = nullptr);

    static inline const QString reuseIdentifier = QStringLiteral("ruleCollectionViewCell");

    QPointer<ImageView> mainImageView;
    QPointer<View> bottomView;
    QPointer<QLabel> titleLabel;
    // The side margins of the picture and the text.
    double leadingConstraint = regularMargin;
    double trailingConstraint = regularMargin;

    // The text and picture of page `item` (0-based): "rule1" for the first page, and so on
    // up to the fourth; pages beyond it show no picture.
    void configure(const QString &text, int item);

    double bottomViewHeight() const { return textAreaHeight; }
    void setBottomViewHeight(double height);
    // How high the text area must be for the whole text at the cell's current width.
    double requiredBottomViewHeight() const;

    static constexpr double compactMargin = 50;
    static constexpr double regularMargin = 30;
    static constexpr double smallFontSize = 17;
    static constexpr double regularFontSize = 21;
    // Room above and below the text inside the text area.
    static constexpr double textTopPadding = 18;
    static constexpr double textBottomPadding = 14;
    // Room between the picture and the cell's top and the text area.
    static constexpr double imagePadding = 16;

protected:
    void layoutSubviews() override;

private:
    void loadLayout();
    void awakeFromNib();

    double textAreaHeight = 0.0;
};

} // namespace vexlo
