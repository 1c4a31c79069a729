#pragma once

#include "views/View.h"

#include <QLabel>
#include <QPointer>

#include <functional>

namespace vexlo {

class Button;

// The turquoise top bar of the screens: a left (back) button, a title and a right button.
// Screens place it at the top, call `updateBarHeight` from their layout pass and take its
// height from `barHeight`. Children: "contentView", "leftButton", "titleLabel",
// "rightButton".
class CustomNavigationBar : public View
{
    Q_OBJECT

public:
    explicit CustomNavigationBar(QWidget *parent = nullptr);

    View *contentView() const { return content; }
    Button *leftButton() const { return left; }
    Button *rightButton() const { return right; }
    QLabel *titleLabel() const { return title; }
    std::function<void()> leftAction;
    std::function<void()> rightAction;

    // Turquoise background, white untinted-when-pressed buttons, white
    // "BloggerSans-Bold" 18 title.
    void setupBar();
    void leftButtonPress();
    void rightButtonPress();
    // Black shadow at opacity 0.5, 5 points down, blur radius 15, cast by the bounds inset
    // by 7.5 on every side.
    void addShadow();
    // A white ring round the left button (radius 25, width 3), or none.
    void setLeftButtonBordered(bool on);
    // The picture "backArrow" on the left button, picture insets 12; the right button hidden.
    void setBackArrow();
    // The picture "backArrowBlack" on the left button, insets 12; black tint and title.
    void setBlackBackArrow();
    // The picture "ourAppsIcon" on the right button; black tint.
    void setOtherAppsButton();
    // 116 points on a model with the tall status bar, 72 elsewhere; lays the bar out again.
    void updateBarHeight();
    int barHeight() const { return heightConstant; }

    static constexpr int tallBarHeight = 116;
    static constexpr int regularBarHeight = 72;
    static constexpr int buttonSize = 50;

    QSize sizeHint() const override;

protected:
    void layoutSubviews() override;

private:
    void loadLayout();

    View *content = nullptr;
    QPointer<Button> left;
    QPointer<Button> right;
    QPointer<QLabel> title;
    int heightConstant = regularBarHeight;
};

} // namespace vexlo
