/*
 * Builds the star-rating prompt in code and handles its clicks and keys. The constructor builds
 * and styles the tree, clears the stored last-close date and open count, and logs the reviews
 * event. A star press turns the same widgets into the thanks state by lowering heightConstraint
 * and hiding remind later, which layoutSubviews reads back to pick its layout. Keys reach
 * handleKey both on the prompt itself and through event filters on the six buttons, and handleKey
 * acts only on focusableControls. The show and hide handlers take the focus and then give it back.
 */
#include "prompts/RateAppView.h"

#include "languages/TranslateHelper.h"
#include "prompts/CommonData.h"
#include "screens/Window.h"
#include "services/AnalyticsEvents.h"
#include "services/AnalyticsHelper.h"
#include "settings/Defaults.h"
#include "ui/AccessibleNames.h"
#include "ui/ButtonTitles.h"
#include "ui/DefaultButton.h"
#include "ui/FocusRing.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "views/Button.h"
#include "views/FittingLabel.h"
#include "views/Image.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace vexlo {
namespace {

// Panel sizes in points. The panel is at most 340 wide and keeps 24 from each side of the view, so
// a 375-wide view gets a 327-wide panel and a 320-wide view gets 272.
constexpr double panelSideMargin = 24.0;
constexpr double panelMaximumWidth = 340.0;
constexpr double panelPadding = 24.0;
constexpr double starSpacing = 8.0;
constexpr double starMaximumSize = 44.0;
constexpr double questionTitleTop = 36.0;
constexpr double questionTitleHeight = 66.0;
constexpr double thanksTitleHeight = 40.0;
constexpr double titleToStars = 22.0;
constexpr double actionButtonHeight = 52.0;
constexpr double actionButtonBottom = 30.0;
constexpr double actionButtonSideMargin = 32.0;
const QColor dimmingColor(0, 0, 0, 115);

// Each star gets the same image in every state, so a pressed, selected or disabled star looks just
// like a normal one until the lit image replaces it.
const Button::State allStates[] = {Button::State::Normal, Button::State::Selected,
                                   Button::State::Highlighted, Button::State::Disabled};

void setTitleFont(FittingLabel *label, double size)
{
    label->setFont(namedFont(FontName::bloggerSansBold, size));
}

} // namespace

RateAppView::RateAppView(const QRect &frame, QWidget *parent) : View(parent)
{
    setObjectName(QStringLiteral("rateAppView"));
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(frame);
    loadLayout();
    if (!contentView)
        return;
    // The content view covers the whole prompt, so the dimming spreads over the whole frame given.
    contentView->setGeometry(rect());
    pinToParentEdges(contentView);
    setupView();
    // Showing the prompt clears the stored last-close date and starts the open count again from
    // zero.
    Defaults::setLastCloseRateAppViewDate(std::nullopt);
    Defaults::setCountOpenAppForRateView(0);
    AnalyticsHelper::logEvent(events::reviews);
}

void RateAppView::loadLayout()
{
    contentView = new View(this);
    contentView->setObjectName(QStringLiteral("contentView"));
    // The screen beneath stays visible but out of reach while the question is up.
    contentView->setBackgroundColor(dimmingColor);

    mainView = new View(contentView);
    mainView->setObjectName(QStringLiteral("mainView"));

    titleLabel = new FittingLabel(mainView);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));

    buttonsStackView = new View(mainView);
    buttonsStackView->setObjectName(QStringLiteral("buttonsStackView"));
    const Image unselected = Image::named(QStringLiteral("starUnselect"));
    // Stars are made in tag order, 1 first. starButtons returns them in that child order, which
    // the layout relies on for left to right and the arrow keys rely on for lowest first.
    for (int tag = 1; tag <= starCount; ++tag) {
        auto *star = new Button(buttonsStackView);
        star->setObjectName(QStringLiteral("starButton%1").arg(tag));
        // The tag is the star's value. starButtonPress reads it for the chosen count and to decide
        // which stars to light.
        star->setProperty(tagProperty, tag);
        for (const Button::State state : allStates)
            star->setImage(unselected, state, Button::Rendering::Original);
        star->setContentAlignment(Button::ContentAlignment::Fill, Button::ContentAlignment::Fill);
        // Chosen stars stay bright once the row is switched off.
        star->setAdjustsImageWhenDisabled(false);
        star->setCursor(Qt::PointingHandCursor);
        star->setAccessibleName(accessibleText(AccessibleName::StarRating).arg(tag));
        star->setFocusPolicy(Qt::TabFocus);
        // Key presses on a focused star go to handleKey before the star sees them, and the star's
        // focus-in is recorded as lastFocusedStar.
        star->installEventFilter(this);
        // The lambda carries the star itself, so starButtonPress knows which one was clicked.
        connect(star, &Button::clicked, this, [this, star] { starButtonPress(star); });
    }

    actionButton = new DefaultButton(mainView);
    actionButton->setObjectName(QStringLiteral("actionButton"));
    actionButton->setCursor(Qt::PointingHandCursor);
    actionButton->setFocusPolicy(Qt::TabFocus);
    // Key presses on remind later go through handleKey too. Its focus-in is ignored because it is
    // not a star.
    actionButton->installEventFilter(this);
    connect(actionButton.data(), &Button::clicked, this, &RateAppView::actionButtonPress);

    new FocusRing(this);
}

void RateAppView::setupView()
{
    showQuestionTitle();
    setTitleForAllStates(localized(QStringLiteral("remindLater")).toUpper(), actionButton);
    actionButton->setTitleMinimumScaleFactor(0.5);
    mainView->setBackgroundColor(Qt::white);
    mainView->setCornerRadius(30);
    mainView->setBorderWidth(4);
    mainView->setBorderColor(turquoiseColor());
}

void RateAppView::showQuestionTitle()
{
    titleLabel->setNumberOfLines(2);
    titleLabel->setAdjustsFontSizeToFitWidth(true);
    titleLabel->setMinimumScaleFactor(0.5);
    titleLabel->setText(localized(QStringLiteral("newRateAppTitle")));
    // The prompt takes the keyboard focus, and a screen reader announces it by its question.
    setAccessibleName(titleLabel->text());
    titleLabel->setLineSpacing(8);
    titleLabel->setAlignment(Qt::AlignCenter);
    setTitleFont(titleLabel, 21);
    QPalette palette = titleLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    titleLabel->setPalette(palette);
}

void RateAppView::showThanksTitle()
{
    // Every property is set again because the same label still carries the question's two lines,
    // line spacing 8 and size 21.
    titleLabel->setNumberOfLines(1);
    titleLabel->setAdjustsFontSizeToFitWidth(true);
    titleLabel->setMinimumScaleFactor(0.5);
    titleLabel->setText(localized(QStringLiteral("thanks")));
    setAccessibleName(titleLabel->text());
    titleLabel->setLineSpacing(0);
    titleLabel->setAlignment(Qt::AlignCenter);
    setTitleFont(titleLabel, 25);
    QPalette palette = titleLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    titleLabel->setPalette(palette);
}

QList<Button *> RateAppView::starButtons() const
{
    QList<Button *> stars;
    // Only direct children are taken, in child order. With no row, the list is empty.
    if (buttonsStackView)
        stars = buttonsStackView->findChildren<Button *>(QString(), Qt::FindDirectChildrenOnly);
    return stars;
}

void RateAppView::actionButtonPress()
{
    // Logs the choice and sets the shared flag. The prompt does not hide itself; laterAction, when
    // set, decides what follows.
    AnalyticsHelper::logEvent(events::reviewLater);
    CommonData::shared().isNeedRestartSessionToShowRateView = true;
    if (laterAction)
        laterAction();
}

void RateAppView::starButtonPress(Button *sender)
{
    if (!sender)
        return;
    // The stars are about to go off and remind later away: the focus waits on the prompt
    // itself, so that the keys stay here until it has gone.
    if (QWidget *focus = window()->focusWidget(); focus && isAncestorOf(focus))
        setFocus(Qt::OtherFocusReason);
    showThanksTitle();
    // The tag of the pressed star, 1 to 5, becomes the answer.
    selectedStar = sender->property(tagProperty).toInt();
    // Hiding remind later is what layoutSubviews and focusableControls read as the thanks state.
    actionButton->hide();
    // The panel shrinks from 280 to 220 points at the next layout.
    heightConstraint = thanksPanelHeight;
    setNeedsLayout();
    AnalyticsHelper::logEvent(events::reviewsDone, {{events::amount, selectedStar}});
    const Image lit = Image::named(QStringLiteral("starSelect"));
    for (Button *star : starButtons()) {
        // Disabled stars leave focusableControls, so once a star is picked no control takes the
        // keys or Tab any more.
        star->setEnabled(false);
        // Stars up to the chosen tag light up: picking 3 lights 1, 2 and 3 and leaves 4 and 5
        // unlit. If the lit image cannot be loaded, all stay unlit but are still switched off.
        if (selectedStar >= star->property(tagProperty).toInt() && !lit.isNull())
            for (const Button::State state : allStates)
                star->setImage(lit, state, Button::Rendering::Original);
    }
    // The owner gets the value last, after the panel has already changed.
    if (selectStarAction)
        selectStarAction(selectedStar);
}

void RateAppView::layoutSubviews()
{
    if (!mainView)
        return;
    // With a 375-wide view: the panel is 327 wide and the inner width is 279. Each star is min(44,
    // (279 − 32) / 5 = 49.4) = 44, so the row is 252 wide and sits at x 38 inside the panel.
    const double panelWidth = std::min(panelMaximumWidth, width() - 2 * panelSideMargin);
    const double panelHeight = heightConstraint;
    mainView->setGeometry(int(std::lround((width() - panelWidth) / 2)),
                          int(std::lround((height() - panelHeight) / 2)),
                          int(std::lround(panelWidth)), int(std::lround(panelHeight)));

    const double inner = panelWidth - 2 * panelPadding;
    const double star =
        std::min(starMaximumSize, (inner - (starCount - 1) * starSpacing) / starCount);
    // The state comes from the hidden button rather than from selectedStar, so the layout follows
    // whatever starButtonPress has hidden.
    const bool thanks = actionButton && actionButton->isHidden();
    double titleTop = questionTitleTop;
    double titleHeight = questionTitleHeight;
    if (thanks) {
        // Title and stars sit together in the middle of the lower panel.
        titleHeight = thanksTitleHeight;
        // In the 220-high thanks panel with 44-point stars, the title sits at (220 − (40 + 22 +
        // 44)) / 2 = 57 and the stars at 57 + 40 + 22 = 119. In the question panel the stars sit
        // at 36 + 66 + 22 = 124.
        titleTop = (panelHeight - (titleHeight + titleToStars + star)) / 2;
    }
    titleLabel->setGeometry(int(panelPadding), int(std::lround(titleTop)), int(std::lround(inner)),
                            int(std::lround(titleHeight)));

    const double rowWidth = starCount * star + (starCount - 1) * starSpacing;
    buttonsStackView->setGeometry(int(std::lround((panelWidth - rowWidth) / 2)),
                                  int(std::lround(titleTop + titleHeight + titleToStars)),
                                  int(std::lround(rowWidth)), int(std::lround(star)));
    double x = 0;
    // Stars go left to right in starButtons order, so star 1 is leftmost.
    for (Button *button : starButtons()) {
        button->setGeometry(int(std::lround(x)), 0, int(std::lround(star)), int(std::lround(star)));
        x += star + starSpacing;
    }

    const double buttonWidth = panelWidth - 2 * actionButtonSideMargin;
    // Remind later is placed in both states. In the 280-high panel it starts at 280 − 30 − 52 =
    // 198 and is the panel width less 64.
    actionButton->setGeometry(
        int(actionButtonSideMargin),
        int(std::lround(panelHeight - actionButtonBottom - actionButtonHeight)),
        int(std::lround(buttonWidth)), int(actionButtonHeight));
}

void RateAppView::mousePressEvent(QMouseEvent *event)
{
    // Every press is accepted, so a click on the dimmed area does nothing and goes no further to
    // the widgets beneath.
    event->accept();
}

QList<Button *> RateAppView::focusableControls() const
{
    // Stars come first, then remind later. In the thanks state every one drops out and the list is
    // empty.
    QList<Button *> controls = starButtons();
    controls.append(actionButton.data());
    controls.removeIf([](const Button *control) {
        return !control || control->isHidden() || !control->isEnabled();
    });
    return controls;
}

void RateAppView::moveFocusTo(Button *control)
{
    // As Tab would, so that the ring shows.
    if (control)
        control->setFocus(Qt::TabFocusReason);
}

bool RateAppView::handleKey(QKeyEvent *event)
{
    auto *focus = qobject_cast<Button *>(window()->focusWidget());
    const QList<Button *> controls = focusableControls();
    // The focus counts only when it is on one of the current controls. The prompt itself, or
    // anything else, counts as nothing focused.
    if (!controls.contains(focus))
        focus = nullptr;
    const QList<Button *> stars = starButtons();
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Back:
        // Only while the question is up; the thanks go by themselves.
        if (actionButton && controls.contains(actionButton.data()))
            actionButton->click();
        // Escape is used up even in the thanks state, so it never reaches the screen beneath.
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Select:
        // A key held down answers once; with nothing focused, a stray key answers nothing.
        if (focus && !event->isAutoRepeat())
            focus->click();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Left and Right only move along the stars and do not wrap: Right on star 5 and Left on
        // star 1 stay put. From remind later they do nothing. With nothing focused they go to the
        // first control.
        const int index = int(stars.indexOf(focus));
        if (index < 0) {
            if (!focus && !controls.isEmpty())
                moveFocusTo(controls.first());
            return true;
        }
        const int target = index + (event->key() == Qt::Key_Right ? 1 : -1);
        if (target >= 0 && target < stars.size() && controls.contains(stars.at(target)))
            moveFocusTo(stars.at(target));
        return true;
    }
    case Qt::Key_Down:
        // Down from a star goes to remind later. From remind later, Down stays put.
        if (!focus && !controls.isEmpty())
            moveFocusTo(controls.first());
        else if (stars.contains(focus) && controls.contains(actionButton.data()))
            moveFocusTo(actionButton);
        return true;
    case Qt::Key_Up:
        if (!focus && !controls.isEmpty())
            moveFocusTo(controls.first());
        else if (focus && focus == actionButton)
            moveFocusTo(lastFocusedStar && controls.contains(lastFocusedStar.data())
                            ? lastFocusedStar.data()
                            : controls.first());
        return true;
    default:
        return false;
    }
}

void RateAppView::keyPressEvent(QKeyEvent *event)
{
    // This runs when the prompt itself has the focus, as after showEvent or a star press. The
    // result does not matter, since every key is accepted.
    handleKey(event);
    // Nothing goes through to the screen beneath while the prompt is up.
    event->accept();
}

bool RateAppView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent *>(event));
    if (event->type() == QEvent::FocusIn)
        if (auto *star = qobject_cast<Button *>(watched); star && starButtons().contains(star))
            lastFocusedStar = star;
    return View::eventFilter(watched, event);
}

bool RateAppView::focusNextPrevChild(bool next)
{
    // A hidden prompt leaves Tab to the ordinary focus chain.
    if (!isVisible())
        return View::focusNextPrevChild(next);
    // Tab cycles through the prompt's own controls: the screen beneath is out of reach.
    const QList<Button *> controls = focusableControls();
    if (controls.isEmpty())
        return true;
    const int count = int(controls.size());
    const int current = int(controls.indexOf(qobject_cast<Button *>(window()->focusWidget())));
    // Tab wraps both ways: with six controls, Tab from index 5 gives (5 + 1 + 6) % 6 = 0 and
    // Shift+Tab from 0 gives 5. From outside the list, Tab starts at the first control and
    // Shift+Tab at the last. With none (thanks), the focus stays and returning true keeps it from
    // moving on.
    const int target =
        current < 0 ? (next ? 0 : count - 1) : (current + (next ? 1 : -1) + count) % count;
    controls.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void RateAppView::showEvent(QShowEvent *event)
{
    View::showEvent(event);
    // Spontaneous shows, such as the window coming back, leave the focus alone; only the prompt's
    // own showing takes it.
    if (event->spontaneous())
        return;
    QWidget *focus = window()->focusWidget();
    // The earlier focus is remembered only when it is outside the prompt, so a second show does
    // not record one of the prompt's own buttons.
    if (focus && focus != this && !isAncestorOf(focus))
        focusBeforePrompt = focus;
    // Under a screen presented over the window (an alert, the share sheet), that screen
    // keeps the keys.
    if (const auto *host = qobject_cast<const Window *>(window()))
        if (host->topmostViewController() != host->rootViewController())
            return;
    setFocus(Qt::OtherFocusReason);
}

void RateAppView::hideEvent(QHideEvent *event)
{
    View::hideEvent(event);
    if (event->spontaneous())
        return;
    // The keys go back to where they were before the prompt came up.
    QWidget *focus = window()->focusWidget();
    // The focus is given back only while it is still inside the prompt and the earlier widget is
    // still visible. Otherwise it stays where it went.
    if (focus && (focus == this || isAncestorOf(focus)) && focusBeforePrompt &&
        focusBeforePrompt->isVisible())
        focusBeforePrompt->setFocus(Qt::OtherFocusReason);
}

} // namespace vexlo
