#pragma once

#include "views/Image.h"
#include "views/View.h"

namespace vexlo {

// The platform's page control: a row of dots, one per page, the current one highlighted.
// Tapping left or right of the current dot moves one page that way and emits
// `valueChanged`, as on the phone. Dots are drawn from pictures when the control has them,
// else as plain round dots in the two tint colours.
class PageControl : public View
{
    Q_OBJECT

public:
    explicit PageControl(QWidget *parent = nullptr);

    int numberOfPages() const { return pages; }
    void setNumberOfPages(int count);
    int currentPage() const { return current; }
    // Clamped to the pages there are.
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hideSingle; }
    void setHidesForSinglePage(bool on);
    void setPageIndicatorTintColor(const QColor &color);
    void setCurrentPageIndicatorTintColor(const QColor &color);
    void setIndicatorImages(const Image &current, const Image &other);
    // Where dot `page` is drawn, in the control's coordinates.
    QRectF indicatorRect(int page) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void valueChanged(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QSizeF dotSize(int page) const;

    int pages = 0;
    int current = 0;
    bool hideSingle = false;
    QColor otherTint{255, 255, 255, 128};
    QColor currentTint{Qt::white};
    Image currentImage;
    Image otherImage;
};

} // namespace vexlo
