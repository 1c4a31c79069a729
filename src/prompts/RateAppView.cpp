#include "RateAppView.h"

#include "AccessibleNames.h"
#include "AnalyticsEvents.h"
#include "AnalyticsHelper.h"
#include "Button.h"
#include "ButtonTitles.h"
#include "CommonData.h"
#include "DefaultButton.h"
#include "Defaults.h"
#include "FittingLabel.h"
#include "Fonts.h"
#include "Image.h"
#include "Palette.h"
#include "TranslateHelper.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace vexlo {
namespace {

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
    setGeometry(frame);
    loadLayout();
    if (!contentView)
        return;
    contentView->setGeometry(rect());
    pinToParentEdges(contentView);
    setupView();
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
    for (int tag = 1; tag <= starCount; ++tag) {
        auto *star = new Button(buttonsStackView);
        star->setObjectName(QStringLiteral("starButton%1").arg(tag));
        star->setProperty(tagProperty, tag);
        for (const Button::State state : allStates)
            star->setImage(unselected, state, Button::Rendering::Original);
        star->setContentAlignment(Button::ContentAlignment::Fill, Button::ContentAlignment::Fill);
        // Chosen stars stay bright once the row is switched off.
        star->setAdjustsImageWhenDisabled(false);
        star->setCursor(Qt::PointingHandCursor);
        star->setAccessibleName(accessibleText(AccessibleName::StarRating).arg(tag));
        connect(star, &Button::clicked, this, [this, star] { starButtonPress(star); });
    }

    actionButton = new DefaultButton(mainView);
    actionButton->setObjectName(QStringLiteral("actionButton"));
    actionButton->setCursor(Qt::PointingHandCursor);
    connect(actionButton.data(), &Button::clicked, this, &RateAppView::actionButtonPress);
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
    titleLabel->setLineSpacing(8);
    titleLabel->setAlignment(Qt::AlignCenter);
    setTitleFont(titleLabel, 21);
    QPalette palette = titleLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    titleLabel->setPalette(palette);
}

void RateAppView::showThanksTitle()
{
    titleLabel->setNumberOfLines(1);
    titleLabel->setAdjustsFontSizeToFitWidth(true);
    titleLabel->setMinimumScaleFactor(0.5);
    titleLabel->setText(localized(QStringLiteral("thanks")));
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
    if (buttonsStackView)
        stars = buttonsStackView->findChildren<Button *>(QString(), Qt::FindDirectChildrenOnly);
    return stars;
}

void RateAppView::actionButtonPress()
{
    AnalyticsHelper::logEvent(events::reviewLater);
    CommonData::shared().isNeedRestartSessionToShowRateView = true;
    if (laterAction)
        laterAction();
}

void RateAppView::starButtonPress(Button *sender)
{
    if (!sender)
        return;
    showThanksTitle();
    selectedStar = sender->property(tagProperty).toInt();
    actionButton->hide();
    heightConstraint = thanksPanelHeight;
    setNeedsLayout();
    AnalyticsHelper::logEvent(events::reviewsDone, {{events::amount, selectedStar}});
    const Image lit = Image::named(QStringLiteral("starSelect"));
    for (Button *star : starButtons()) {
        star->setEnabled(false);
        if (selectedStar >= star->property(tagProperty).toInt() && !lit.isNull())
            for (const Button::State state : allStates)
                star->setImage(lit, state, Button::Rendering::Original);
    }
    if (selectStarAction)
        selectStarAction(selectedStar);
}

void RateAppView::layoutSubviews()
{
    if (!mainView)
        return;
    const double panelWidth = std::min(panelMaximumWidth, width() - 2 * panelSideMargin);
    const double panelHeight = heightConstraint;
    mainView->setGeometry(int(std::lround((width() - panelWidth) / 2)),
                          int(std::lround((height() - panelHeight) / 2)),
                          int(std::lround(panelWidth)), int(std::lround(panelHeight)));

    const double inner = panelWidth - 2 * panelPadding;
    const double star =
        std::min(starMaximumSize, (inner - (starCount - 1) * starSpacing) / starCount);
    const bool thanks = actionButton && actionButton->isHidden();
    double titleTop = questionTitleTop;
    double titleHeight = questionTitleHeight;
    if (thanks) {
        // Title and stars sit together in the middle of the lower panel.
        titleHeight = thanksTitleHeight;
        titleTop = (panelHeight - (titleHeight + titleToStars + star)) / 2;
    }
    titleLabel->setGeometry(int(panelPadding), int(std::lround(titleTop)), int(std::lround(inner)),
                            int(std::lround(titleHeight)));

    const double rowWidth = starCount * star + (starCount - 1) * starSpacing;
    buttonsStackView->setGeometry(int(std::lround((panelWidth - rowWidth) / 2)),
                                  int(std::lround(titleTop + titleHeight + titleToStars)),
                                  int(std::lround(rowWidth)), int(std::lround(star)));
    double x = 0;
    for (Button *button : starButtons()) {
        button->setGeometry(int(std::lround(x)), 0, int(std::lround(star)), int(std::lround(star)));
        x += star + starSpacing;
    }

    const double buttonWidth = panelWidth - 2 * actionButtonSideMargin;
    actionButton->setGeometry(
        int(actionButtonSideMargin),
        int(std::lround(panelHeight - actionButtonBottom - actionButtonHeight)),
        int(std::lround(buttonWidth)), int(actionButtonHeight));
}

void RateAppView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

} // namespace vexlo
