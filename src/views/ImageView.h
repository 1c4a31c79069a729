#pragma once

#include "views/Image.h"
#include "views/View.h"

namespace vexlo {

// Shows one picture: stretched to fill (the default), fitted or filled keeping its aspect
// ratio, or centred at its natural size.
class ImageView : public View
{
    Q_OBJECT

public:
    enum class ContentMode
    {
        ScaleToFill,
        ScaleAspectFit,
        ScaleAspectFill,
        Center
    };

    explicit ImageView(QWidget *parent = nullptr);
    explicit ImageView(const Image &image, QWidget *parent = nullptr);

    const Image &image() const { return picture; }
    void setImage(const Image &image);
    ContentMode contentMode() const { return mode; }
    void setContentMode(ContentMode mode);
    // Where the picture is drawn, in the view's coordinates.
    QRectF imageRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Image picture;
    ContentMode mode = ContentMode::ScaleToFill;
};

} // namespace vexlo
