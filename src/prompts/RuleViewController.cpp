/*
 * Runs the how-to-play walkthrough: a white title plate, a paging view with one
 * RuleCollectionViewCell per rule text, and a navy bar below with the page dots and the next
 * button. viewDidLayoutSubviews places everything and ends with alignTextAreas, which gives every
 * page one text area height. Next scrolls one page with animation and blocks the button's touches
 * until the animation ends; on the last page it pushes the full-text rules screen. The current
 * page and dots follow the scroll offset when a swipe or an animation ends. Return, Enter and
 * Right act as next; Escape and Back go back.
 */
#include "prompts/RuleViewController.h"

#include "core/Device.h"
#include "core/Lifetime.h"
#include "languages/TranslateHelper.h"
#include "prompts/RuleCollectionViewCell.h"
#include "prompts/TextRuleViewController.h"
#include "screens/NavigationController.h"
#include "screens/Storyboard.h"
#include "services/AnalyticsEvents.h"
#include "services/AnalyticsHelper.h"
#include "ui/ButtonTitles.h"
#include "ui/CustomNavigationBar.h"
#include "ui/DefaultButton.h"
#include "ui/DefaultPageControl.h"
#include "ui/DeviceTerms.h"
#include "ui/Fonts.h"
#include "ui/KeyboardFocus.h"
#include "ui/Palette.h"
#include "ui/ScreenGlobals.h"
#include "ui/StandardShadow.h"
#include "views/PagingView.h"
#include "views/ShadowEffect.h"

#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace vexlo {
namespace {

constexpr int regularStatusBar = 20;
constexpr int tallStatusBar = 44;
constexpr double titleFontSize = 26;
constexpr int titleSideMargin = 16;
constexpr int pageControlTop = 8;
constexpr int pageControlHeight = 22;
constexpr int nextButtonSideMargin = 50;
constexpr int nextButtonMaximumWidth = 300;
// The text area of a page never takes more than this share of the page from its picture.
constexpr double largestTextShare = 0.6;
// Nor less than this, so that short texts do not leave a small picture floating high.
constexpr double smallestTextShare = 0.3;

} // namespace

RuleViewController::RuleViewController(QWidget *parent) : DefaultViewController(parent)
{
    setObjectName(QStringLiteral("ruleViewController"));
    setFocusPolicy(Qt::StrongFocus);
    // Four texts, ruleText1 to ruleText4. Their count sets the number of dots, and nextButtonPress
    // treats the last one as the end.
    for (int n = 1; n <= 4; ++n)
        ruleTitles.append(localized(QStringLiteral("ruleText%1").arg(n)));
}

// A negative diagonal counts as not compact; 4.7 itself counts as compact.
bool RuleViewController::isCompactScreen()
{
    const double diagonal = Device::current().screenDiagonal();
    return diagonal >= 0.0 && diagonal <= 4.7;
}

void RuleViewController::viewDidLoad()
{
    addBackgroundImage();
    setupTitle();
    setupNextButton();
    setupPageControl();
    setupCollectionView();
    AnalyticsHelper::logEvent(events::openScreen, {{events::screenName, events::screenRule}});
}

void RuleViewController::setupTitle()
{
    backgroundTitleLabel = new View(this);
    backgroundTitleLabel->setObjectName(QStringLiteral("backgroundTitleLabel"));
    backgroundTitleLabel->setBackgroundColor(Qt::white);
    titleLabel = new QLabel(backgroundTitleLabel);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setAlignment(Qt::AlignCenter);
    QPalette palette = titleLabel->palette();
    palette.setColor(QPalette::WindowText, turquoiseColor());
    titleLabel->setPalette(palette);
    titleLabel->setFont(namedFont(FontName::bloggerSansBold, titleFontSize));
    titleLabel->setText(localized(QStringLiteral("howPlay")).toUpper());
}

void RuleViewController::setupNextButton()
{
    bottomView = new View(this);
    bottomView->setObjectName(QStringLiteral("bottomView"));
    bottomView->setBackgroundColor(navyColor());
    nextButton = new DefaultButton(bottomView);
    nextButton->setObjectName(QStringLiteral("nextButton"));
    // The button never takes the focus. Keys reach the screen itself, and keyPressEvent turns them
    // into presses.
    nextButton->setFocusPolicy(Qt::NoFocus);
    setTitleForAllStates(localized(QStringLiteral("onward")).toUpper(), nextButton);
    connect(nextButton, &Button::clicked, this, [this] { nextButtonPress(); });
}

void RuleViewController::setupPageControl()
{
    pageControl = new DefaultPageControl(bottomView);
    pageControl->setObjectName(QStringLiteral("pageControl"));
    pageControl->setNumberOfPages(int(ruleTitles.size()));
    pageControl->setCurrentPage(0);
    pageControl->setCurrentPageIndicatorTintColor(Qt::white);
    pageControl->setPageIndicatorTintColor(QColor(255, 255, 255, 128));
    // The dots only show the page: a tap on them would move the dots without the pages.
    pageControl->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RuleViewController::setupCollectionView()
{
    collectionView = new PagingView(this);
    collectionView->setObjectName(QStringLiteral("collectionView"));
    collectionView->registerCell(RuleCollectionViewCell::reuseIdentifier,
                                 [](QWidget *parent) { return new RuleCollectionViewCell(parent); });
    collectionView->setPagingEnabled(true);
    collectionView->setShowsHorizontalScrollIndicator(false);
    collectionView->setShowsVerticalScrollIndicator(false);
    collectionView->setScrollEnabled(true);
    // The paging view asks back through these for the count, the cells and their sizes, and
    // reports when swipes and animations end.
    collectionView->numberOfItems = tiedTo(this, [this] { return numberOfItemsInSection(); });
    collectionView->cellForItem = tiedTo(this, [this](int item) { return cellForItemAt(item); });
    collectionView->sizeForItem = tiedTo(this, [this](int item) { return sizeForItemAt(item); });
    collectionView->didEndDecelerating = tiedTo(this, [this] { scrollViewDidEndDecelerating(); });
    collectionView->didEndScrollingAnimation =
        tiedTo(this, [this] { scrollViewDidEndScrollingAnimation(); });
    collectionView->reloadData();
}

QWidget *RuleViewController::cellForItemAt(int item)
{
    auto *cell = qobject_cast<RuleCollectionViewCell *>(
        collectionView->dequeueReusableCell(RuleCollectionViewCell::reuseIdentifier, item));
    // Only pages with a text are configured; any other page is returned as dequeued.
    if (cell && item >= 0 && item < ruleTitles.size())
        cell->configure(ruleTitles.at(item), item);
    return cell;
}

QSizeF RuleViewController::sizeForItemAt(int) const
{
    // Each page fills the paging view; before the paging view exists, the size is empty.
    return collectionView ? QSizeF(collectionView->size()) : QSizeF();
}

void RuleViewController::viewDidAppear(bool animated)
{
    DefaultViewController::viewDidAppear(animated);
    focusScreen(this);
    if (!isFirstViewDidApear)
        isFirstViewDidApear = true;
}

void RuleViewController::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool next = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Right;
    const bool back = key == Qt::Key_Escape || key == Qt::Key_Back;
    if (!next && !back) {
        DefaultViewController::keyPressEvent(event);
        return;
    }
    // Both keys are accepted before the front-screen check, so while another screen is in front
    // they do nothing and go no further.
    event->accept();
    if (!isFrontScreen(this))
        return;
    if (back) {
        if (NavigationController *navigation = navigationController())
            navigation->popViewController(true);
        return;
    }
    // A key is a tap on the next button: nothing while the button takes no touches (the
    // pages are scrolling to the next one), and a key held down is one tap.
    if (!keyRepeat.isRepeat(event) && nextButtonTakesTouches())
        nextButtonPress();
}

void RuleViewController::keyReleaseEvent(QKeyEvent *event)
{
    // Every release is passed to keyRepeat, which the press handler asks about repeats.
    keyRepeat.released(event);
    DefaultViewController::keyReleaseEvent(event);
}

void RuleViewController::viewDidLayoutSubviews()
{
    addTitleShadow();
    // The heights are chosen before the bottom bar is placed from them.
    updateHeightConstraints();

    // Tall bar models get the taller plate and a 44-point status bar instead of 20. The title
    // fills the plate below the status bar.
    const int plateHeight = tallBarModel() ? CustomNavigationBar::tallBarHeight : CustomNavigationBar::regularBarHeight;
    const int statusBar = tallBarModel() ? tallStatusBar : regularStatusBar;
    backgroundTitleLabel->setGeometry(0, 0, width(), plateHeight);
    titleLabel->setGeometry(titleSideMargin, statusBar, std::max(0, width() - 2 * titleSideMargin),
                            plateHeight - statusBar);
    const int bottomHeight = int(std::lround(bottomViewHeightConstraint));
    bottomView->setGeometry(0, height() - bottomHeight, width(), bottomHeight);
    layoutBottomView();
    // The pages fill the space between the plate and the bottom bar.
    collectionView->setGeometry(0, plateHeight, width(), std::max(0, height() - plateHeight - bottomHeight));
    // The layout is redone before alignTextAreas measures the texts, since their needed heights
    // depend on the pages' width.
    collectionView->invalidateLayout();
    alignTextAreas();
    // The plate's shadow falls over the pages.
    backgroundTitleLabel->raise();

    // The shadow is added once; later layouts find it and leave it.
    if (!qobject_cast<ShadowEffect *>(nextButton->graphicsEffect()))
        addStandardShadow(nextButton, turquoiseColor());
}

void RuleViewController::addTitleShadow()
{
    if (qobject_cast<ShadowEffect *>(backgroundTitleLabel->graphicsEffect()))
        return;
    auto *effect = new ShadowEffect(backgroundTitleLabel);
    effect->setColor(Qt::black);
    effect->setShadowOpacity(0.5);
    effect->setOffset({0.0, 5.0});
    effect->setBlurRadius(15.0);
    effect->setShadowPathInset(7.5);
    backgroundTitleLabel->setGraphicsEffect(effect);
}

void RuleViewController::updateHeightConstraints()
{
    const bool compact = isCompactScreen();
    // Compact screens (4.7 inches or less) take the compact bar and button heights.
    bottomViewHeightConstraint = compact ? compactBottomViewHeight : regularBottomViewHeight;
    nextButtonHeightConstraint = compact ? compactNextButtonHeight : regularNextButtonHeight;
}

void RuleViewController::layoutBottomView()
{
    const int areaWidth = bottomView->width();
    pageControl->setGeometry(0, pageControlTop, areaWidth, pageControlHeight);
    const int buttonHeight = int(std::lround(nextButtonHeightConstraint));
    // A 375-wide bar gives a button min(300, 375 − 100) = 275 wide at x 50. In a 130-high bar, a
    // 50-high button sits at 30 + (130 − 30 − 50) / 2 = 55, and it never rises above the dots when
    // the bar is too low.
    const int buttonWidth = std::min(nextButtonMaximumWidth, std::max(0, areaWidth - 2 * nextButtonSideMargin));
    const int below = pageControlTop + pageControlHeight;
    const int buttonTop = below + std::max(0, (bottomView->height() - below - buttonHeight) / 2);
    nextButton->setGeometry((areaWidth - buttonWidth) / 2, buttonTop, buttonWidth, buttonHeight);
}

void RuleViewController::alignTextAreas()
{
    const double pageHeight = collectionView->height();
    // The height starts from 30% of the page, so short texts still take a fair share.
    double required = smallestTextShare * pageHeight;
    for (int item = 0; item < collectionView->itemCount(); ++item)
        if (auto *cell = qobject_cast<RuleCollectionViewCell *>(collectionView->cellForItemAt(item)))
            required = std::max(required, cell->requiredBottomViewHeight());
    // With 400-high pages the floor is 120 and the cap is 240. Texts needing 90, 150, 260 and 100
    // give 260, which is capped to 240, so every page gets 240 and the longest text does not fit
    // whole.
    const double height = std::ceil(std::min(required, largestTextShare * pageHeight));
    for (int item = 0; item < collectionView->itemCount(); ++item)
        if (auto *cell = qobject_cast<RuleCollectionViewCell *>(collectionView->cellForItemAt(item)))
            cell->setBottomViewHeight(height);
}

void RuleViewController::nextButtonPress()
{
    // A swipe still gliding lands on its page first, so that next moves on from a whole
    // page rather than from somewhere between two.
    collectionView->finishDeceleration();
    // Every page but the last scrolls on; the last opens the full text.
    if (currentPage < ruleTitles.size() - 1) {
        const QPointF offset = collectionView->contentOffset();
        // This is the next page's left edge: from page 1 at offset 0 in a 375-wide view, x is 375.
        const double x = std::floor(offset.x() + collectionView->width());
        // The scroll happens only while content lies beyond that edge; otherwise nothing scrolls
        // and the touches stay on.
        if (collectionView->contentSize().width() > x) {
            // Touches stay off until scrollViewDidEndScrollingAnimation turns them on again, so
            // quick taps cannot skip pages.
            setNextButtonTouchHandling(false);
            collectionView->scrollRectToVisible(QRectF(QPointF(x, offset.y()), QSizeF(collectionView->size())), true);
        }
        return;
    }
    std::unique_ptr<ViewController> fullText = mainStoryboard().instantiateViewController(
        TextRuleViewController::viewControllerIdentifier);
    // If the screen cannot be made, next does nothing.
    if (!fullText)
        return;
    // The navigation controller takes ownership. Without one, fullText deletes the new screen on
    // return.
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(fullText.release(), true);
}

void RuleViewController::scrollViewDidEndDecelerating()
{
    // A swipe ends here; touches were never turned off for it.
    updateCurrentPage();
}

void RuleViewController::scrollViewDidEndScrollingAnimation()
{
    updateCurrentPage();
    // The animation started by next ends here, so the button takes touches again.
    setNextButtonTouchHandling(true);
}

void RuleViewController::updateCurrentPage()
{
    // Offset 750 in a 375-wide view is page 2, and 740 rounds to 2 as well. A zero width gives no
    // finite page and changes nothing.
    const double page = collectionView->contentOffset().x() / collectionView->width();
    if (!std::isfinite(page))
        return;
    currentPage = int(std::lround(page));
    pageControl->setCurrentPage(currentPage);
}

void RuleViewController::setNextButtonTouchHandling(bool on)
{
    // Touches are blocked through the mouse-transparent attribute. keyPressEvent checks the same
    // attribute through nextButtonTakesTouches, so keys wait too.
    nextButton->setAttribute(Qt::WA_TransparentForMouseEvents, !on);
}

bool RuleViewController::nextButtonTakesTouches() const
{
    return !nextButton->testAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace vexlo
