#pragma once

#include "ui/DefaultButton.h"
#include "views/Button.h"
#include "views/FittingLabel.h"
#include "views/View.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QKeyEvent;
class QMouseEvent;

namespace vexlo {

// The overlay that asks the user to rate the game with stars: a dimmed screen with a white
// panel holding the title, a row of five star buttons (tags 1 to 5, lowest first) and the
// remind-later button. Picking a star turns it into the thanks state (title "thanks",
// stars lit up to the choice and disabled, remind-later hidden, a lower panel). Creating it
// logs "Reviews" and resets the two stored rate-prompt values. Children: "contentView",
// "mainView", "titleLabel", "buttonsStackView" with "starButton1" to "starButton5", and
// "actionButton".
//
// From the keyboard: the prompt takes the keys from the screen beneath while it is up and
// gives them back when it goes. Tab and Shift+Tab cycle through the stars and the
// remind-later button, Left and Right move along the stars, Down goes to remind later and Up
// back to the stars; a ring shows where the focus is. Return, Enter and Space press the
// control the focus is on (nothing while none is), Escape is remind later.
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
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void loadLayout();
    void setupView();
    void showQuestionTitle();
    void showThanksTitle();
    // The keys of the prompt, whichever of its controls has the focus; true when used.
    bool handleKey(QKeyEvent *event);
    // The stars and remind later, in Tab order, as far as they take the focus now.
    QList<Button *> focusableControls() const;
    void moveFocusTo(Button *control);

    QPointer<QWidget> focusBeforePrompt;
    // The star the focus was last on, where Up from remind later goes back to.
    QPointer<Button> lastFocusedStar;
};

} // namespace vexlo
