#pragma once

#include "menu/LayoutConstraint.h"
#include "views/View.h"

#include <QPointer>

class QLabel;

namespace vexlo {

class CardItemProtocol;

// One sample card of the pack preview: the card's picture above its text (at most five
// lines). Children: "imageView" (the picture area; the picture itself is a child tagged
// 101, "cardImageView") and "titleLabel".
class SmallCardCollectionViewCell : public View
{
    Q_OBJECT

public:
    explicit SmallCardCollectionViewCell(QWidget *parent = nullptr);

    static constexpr const char *reuseIdentifier = "smallCardCollectionViewCell";
    static constexpr int pictureTag = 101;
    static constexpr int maximumLines = 5;
    static constexpr double pictureWidthMultiplier = 0.45;

    QPointer<View> imageView;
    QPointer<QLabel> titleLabel;
    // Its multiplier sets the picture's side relative to the card width.
    LayoutConstraint imageViewWidthConstraint{pictureWidthMultiplier, 0.0};

    // Fills the card: its picture (or the placeholder) and its text, "<X>" replaced by one
    // side for the whole card.
    void configureCard(const CardItemProtocol &card, double width);
    // The placeholder picture "emptyCardImage", or no picture area when there is none.
    void showEmptyCardImage(double width);

    // The picture on display, or null.
    QWidget *pictureView() const;
    QString text() const { return fullText; }

protected:
    void layoutSubviews() override;

private:
    void loadLayout();
    // Puts the SVG file in the picture area as a square of side multiplier × width.
    void showSvg(const QString &path, double width);

    QString fullText;
    double pictureSide = 0.0;
};

} // namespace vexlo
