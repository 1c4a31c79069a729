#pragma once

#include "views/View.h"

#include <QPointer>

#include <functional>

class QLabel;

namespace vexlo {

class AppLanguage;
class ImageView;

// One tile of the language screen: a language's round flag above its own name. A tap (or
// Return or Space while it has the keyboard focus) calls `action` with the tile's tag.
// Children: "contentView", "flagImageView", "titleLabel".
class CountryFlagView : public View
{
    Q_OBJECT

public:
    explicit CountryFlagView(QWidget *parent = nullptr);

    QPointer<View> contentView;
    QPointer<ImageView> flagImageView;
    QPointer<QLabel> titleLabel;
    std::function<void(int tag)> action;

    int tag() const { return property("tag").toInt(); }
    void setTag(int value) { setProperty("tag", value); }

    // Shows the language's flag and its name in itself.
    void configureFlag(AppLanguage language);
    // The tile's tap: `action` with the tile's own tag, when there is one.
    void tapOnView();

    static constexpr int flagSize = 50;

protected:
    void layoutSubviews() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void loadLayout();
    void setupView();

    bool pressed = false;
};

} // namespace vexlo
