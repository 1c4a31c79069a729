#pragma once

#include "Button.h"
#include "DefaultButton.h"
#include "FittingLabel.h"
#include "View.h"

#include <QList>
#include <QPointer>

#include <functional>

class QMouseEvent;

namespace vexlo {

// The overlay that asks the user to rate the game with stars: a dimmed screen with a white
// panel holding the title, a row of five star buttons (tags 1 to 5, lowest first) and the
// remind-later button. Picking a star turns it into the thanks state (title "thanks",
// stars lit up to the choice and disabled, remind-later hidden, a lower panel). Creating it
// logs "Reviews" and resets the two stored rate-prompt values. Children: "contentView",
// "mainView", "titleLabel", "buttonsStackView" with "starButton1" to "starButton5", and
// "actionButton".
class RateAppView : public View
{
    Q_OBJECT

public:
    // `frame` in the parent's coordinates; the owner puts it in a parent.
    explicit RateAppView(const QRect &frame, QWidget *parent = nullptr);

    QPointer<View> contentView;
    QPointer<View> mainView;
    QPointer<View> buttonsStackView;
    QPointer<DefaultButton> actionButton;
    QPointer<FittingLabel> titleLabel;
    // The panel's height in points.
    double heightConstraint = questionPanelHeight;
    std::function<void()> laterAction;
    std::function<void(int star)> selectStarAction;
    // The chosen star; 0 while none is chosen.
    int selectedStar = 0;

    // The remind-later button.
    void actionButtonPress();
    // Every star button; its "tag" property is the star value.
    void starButtonPress(Button *sender);

    // The star buttons of the row, lowest first.
    QList<Button *> starButtons() const;

    static constexpr int starCount = 5;
    static constexpr double questionPanelHeight = 280;
    static constexpr double thanksPanelHeight = 220;
    static constexpr const char *tagProperty = "tag";

protected:
    void layoutSubviews() override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void loadLayout();
    void setupView();
    void showQuestionTitle();
    void showThanksTitle();
};

} // namespace vexlo
