/*
 * Tests the how-to-play walkthrough and the full-rules screen that follows it. openRules sets the
 * device model, registers both controllers with the storyboard, pushes the walkthrough over a
 * plain menu inside a window and settles. tapAt, drag and send deliver mouse events as a finger
 * would, and the tests build wheel and key events themselves. The tests cover the four illustrated
 * pages and the open-screen event, Next turning one page while ignoring taps during the scroll,
 * swipe and flick thresholds, keeping the page at zero width and across a resize, and sizes per
 * device. They also cover text fitting in five languages, the full text's format and privacy link,
 * Back returning to the menu, and key handling, including held and repeated keys.
 */
#include "ScreenTest.h"
#include "core/Device.h"
#include "languages/TranslateHelper.h"
#include "prompts/RuleCollectionViewCell.h"
#include "prompts/RuleViewController.h"
#include "prompts/TextRuleViewController.h"
#include "screens/NavigationController.h"
#include "screens/Storyboard.h"
#include "screens/Window.h"
#include "services/AnalyticsEvents.h"
#include "services/ServicesClient.h"
#include "settings/Defaults.h"
#include "ui/CustomNavigationBar.h"
#include "ui/DefaultButton.h"
#include "ui/DefaultPageControl.h"
#include "ui/ScreenGlobals.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/PagingView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QWheelEvent>

#include <cctype>
#include <cmath>
#include <string>

namespace vexlo::testing {
namespace {

// The languages the fitting test goes through, with one walkthrough opened for each.
const char *const languageCodes[] = {"EN", "RU", "DE", "IT", "ES"};

class RuleScreensTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The translations are copied into the bundle before the first language loads; if the copy
        // fails, the test stops.
        ASSERT_TRUE(copyTree(QStringLiteral(VEXLO_SOURCE_RESOURCES "/translations"), bundleDir()));
        useGamePictures();
        useLanguage(QStringLiteral("EN"));
    }

    static void useLanguage(const QString &code)
    {
        // The stored choice has to be set before loadTranslations reads it.
        Defaults::setSelectedAppTranslate(code);
        TranslateHelper::shared().loadTranslations();
    }

    // The walkthrough pushed over a stand-in menu, in a window of the model's screen.
    RuleViewController *openRules(const QString &model = QStringLiteral("iPhone 11"))
    {
        // The model is set before any screen is built, because sizes follow it (see
        // RuleScreenSizes).
        Device::current().setModel(model);
        // Registering both identifiers lets either controller be built from the storyboard by
        // identifier.
        mainStoryboard().registerViewController<RuleViewController>(RuleViewController::viewControllerIdentifier);
        mainStoryboard().registerViewController<TextRuleViewController>(TextRuleViewController::viewControllerIdentifier);
        menu = new ViewController;
        menu->setObjectName(QStringLiteral("menu"));
        navigation = new NavigationController(menu);
        window = showInWindow(navigation);
        // release() takes the controller out of the storyboard's unique_ptr before it is pushed.
        auto *rules = qobject_cast<RuleViewController *>(
            mainStoryboard()
                .instantiateViewController(RuleViewController::viewControllerIdentifier)
                .release());
        navigation->pushViewController(rules, true);
        // The push is animated, so settle lets it finish with the walkthrough on top and laid out.
        settle();
        return rules;
    }

    // A tap where the user would put a finger: whatever is under that point of the window
    // gets it, so a control that does not take touches lets it through.
    void tapAt(QWidget *widget, QPointF local = {-1, -1})
    {
        // A negative x means no point was given, and the widget's centre is used.
        if (local.x() < 0)
            local = QRectF(widget->rect()).center();
        const QPoint at = widget->mapTo(window, local.toPoint());
        // childAt returns the deepest widget at that window point; the assert fails if the point
        // is outside every child.
        QWidget *target = window->childAt(at);
        ASSERT_NE(target, nullptr);
        const QPointF inTarget = target->mapFrom(window, at);
        // The global position comes from the window, so it matches the point as seen from the
        // window.
        QMouseEvent press(QEvent::MouseButtonPress, inTarget, window->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, inTarget, window->mapToGlobal(QPointF(at)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }

    // A finger pressed on the pages, moved by `dx` in `steps` moves `stepTime` apart, let go.
    void drag(PagingView *pages, double dx, int steps = 10, double stepTime = 0.05)
    {
        // The drag starts at the centre of the pages and each move adds dx / steps: with dx = -0.6
        // width and 10 steps, each move is 6% of the width, 0.05 s apart.
        const QPointF start(pages->width() / 2.0, pages->height() / 2.0);
        send(pages, QEvent::MouseButtonPress, start, Qt::LeftButton);
        for (int i = 1; i <= steps; ++i) {
            // The clock moves before each move, so the time between moves is what the pages see as
            // the finger's speed.
            clock().advance(stepTime);
            send(pages, QEvent::MouseMove, start + QPointF(dx * i / steps, 0), Qt::LeftButton);
        }
        // The finger lets go at the full offset, with no button held.
        send(pages, QEvent::MouseButtonRelease, start + QPointF(dx, 0), Qt::NoButton);
    }

    static void send(QWidget *target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        // The button that changes is always the left one; `buttons` gives the buttons held,
        // Qt::NoButton for a release.
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    static RuleCollectionViewCell *page(RuleViewController *rules, int item)
    {
        // Null when the item has no cell.
        return qobject_cast<RuleCollectionViewCell *>(rules->collectionView->cellForItemAt(item));
    }

    // The events handed to the analytics client so far.
    ViewController *menu = nullptr;
    NavigationController *navigation = nullptr;
    Window *window = nullptr;
};

TEST_F(RuleScreensTest, TheWalkthroughShowsFourIllustratedPagesAndReportsItsOpening)
{
    ServicesClient::shared().configure();
    RuleViewController *rules = openRules();
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(navigation->topViewController(), rules);

    EXPECT_EQ(rules->titleLabel->text(), QStringLiteral("HOW TO PLAY"));
    EXPECT_EQ(rules->nextButton->currentTitle(), QStringLiteral("NEXT"));
    EXPECT_EQ(rules->pageControl->numberOfPages(), 4);
    EXPECT_EQ(rules->pageControl->currentPage(), 0);
    ASSERT_EQ(rules->collectionView->itemCount(), 4);
    for (int item = 0; item < 4; ++item) {
        SCOPED_TRACE(item);
        RuleCollectionViewCell *cell = page(rules, item);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->objectName(), QStringLiteral("ruleCollectionViewCell%1").arg(item));
        EXPECT_EQ(cell->titleLabel->text(), localized(QStringLiteral("ruleText%1").arg(item + 1)));
        EXPECT_EQ(cell->mainImageView->image().name(), QStringLiteral("rule%1").arg(item + 1));
        EXPECT_FALSE(cell->mainImageView->image().isNull());
        // Every page is exactly the size of the pages' frame, side by side.
        EXPECT_EQ(cell->size(), rules->collectionView->size());
        // Page n starts n widths in: with a 375-wide frame, page 2 starts at x 750.
        EXPECT_EQ(rules->collectionView->frameForItem(item).x(), item * rules->collectionView->width());
    }
    EXPECT_EQ(rules->collectionView->contentSize().width(), 4 * rules->collectionView->width());

    // The log is read only after the clock moves on a second; the open-screen event must be the
    // only entry.
    clock().advance(1.0);
    const QList<QJsonObject> events = loggedEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].value(QStringLiteral("name")).toString(), events::openScreen);
    EXPECT_EQ(events[0].value(QStringLiteral("parameters")).toObject(),
              (QJsonObject{{QStringLiteral("screen_name"), QStringLiteral("Rule")}}));
}

TEST_F(RuleScreensTest, NextScrollsOnePageIgnoringTapsUntilItArrivesAndOpensTheFullTextFromTheLast)
{
    RuleViewController *rules = openRules();
    PagingView *pages = rules->collectionView;
    const double width = pages->width();
    for (int from = 0; from < 3; ++from) {
        SCOPED_TRACE(from);
        tapAt(rules->nextButton);
        // Halfway through the animation, the offset lies strictly between the two pages.
        clock().advance(PagingView::scrollAnimationDuration / 2);
        EXPECT_GT(pages->contentOffset().x(), from * width);
        EXPECT_LT(pages->contentOffset().x(), (from + 1) * width);
        // A second tap while the pages move does not reach the button.
        tapAt(rules->nextButton);
        settle();
        // Had the second tap counted, the offset would be two pages on instead of one.
        EXPECT_EQ(pages->contentOffset().x(), (from + 1) * width);
        EXPECT_EQ(rules->currentPage, from + 1);
        EXPECT_EQ(rules->pageControl->currentPage(), from + 1);
    }
    EXPECT_EQ(navigation->topViewController(), rules);

    // Next on the last page pushes the full text, so the stack holds three controllers: menu,
    // walkthrough and full text.
    tapAt(rules->nextButton);
    settle();
    auto *fullText = qobject_cast<TextRuleViewController *>(navigation->topViewController());
    ASSERT_NE(fullText, nullptr);
    EXPECT_EQ(fullText->storyboardIdentifier(), TextRuleViewController::viewControllerIdentifier);
    EXPECT_EQ(navigation->viewControllers().size(), 3);
}

TEST_F(RuleScreensTest, SwipesTurnPagesAndNextMovesOnFromTheSwipedToPage)
{
    RuleViewController *rules = openRules();
    PagingView *pages = rules->collectionView;
    const double width = pages->width();

    // Slow and short: the page springs back.
    drag(pages, -width * 0.3, 10, 0.2);
    // That drag covered 30% of the width over 2 s (ten moves 0.2 s apart), too short and too slow,
    // so the pages go back to page 0.
    settle();
    EXPECT_EQ(rules->currentPage, 0);
    EXPECT_EQ(pages->contentOffset().x(), 0.0);

    // Past the middle: the next page.
    drag(pages, -width * 0.6);
    // 60% of the width over 0.5 s passes the middle.
    settle();
    EXPECT_EQ(rules->currentPage, 1);
    EXPECT_EQ(pages->contentOffset().x(), width);

    // Short but quick: a flick turns the page too.
    drag(pages, -width * 0.2, 4, 0.01);
    // 20% of the width in 0.04 s is fast enough to count as a flick.
    settle();
    EXPECT_EQ(rules->currentPage, 2);
    EXPECT_EQ(rules->pageControl->currentPage(), 2);

    // Nothing lies beyond the last page, nor before the first.
    drag(pages, width * 0.2, 4, 0.01);
    // A flick the other way goes back from page 2 to page 1; after that, two long drags to the
    // right cannot go past page 0.
    settle();
    EXPECT_EQ(rules->currentPage, 1);
    drag(pages, width * 0.9);
    settle();
    drag(pages, width * 0.9);
    settle();
    EXPECT_EQ(rules->currentPage, 0);
    EXPECT_EQ(pages->contentOffset().x(), 0.0);

    drag(pages, -width * 0.6);
    settle();
    drag(pages, -width * 0.6);
    settle();
    // Two long drags to the left take the pages from 0 to 2.
    ASSERT_EQ(rules->currentPage, 2);
    tapAt(rules->nextButton);
    settle();
    EXPECT_EQ(rules->currentPage, 3);
    EXPECT_EQ(pages->contentOffset().x(), 3 * width);
    EXPECT_EQ(navigation->topViewController(), rules);

    // Next while a swipe still glides lands the swipe first, then moves on from there.
    drag(pages, width * 0.6);
    // A rightward drag from page 3, past the middle, leaves the pages still gliding toward page 2
    // when Next is tapped.
    ASSERT_TRUE(pages->isDecelerating());
    tapAt(rules->nextButton);
    settle();
    // Ending on page 3, and not on the full text, shows that Next counted from page 2, where the
    // glide landed.
    EXPECT_EQ(rules->currentPage, 3);
    EXPECT_EQ(pages->contentOffset().x(), 3 * width);

    // On a desktop, a notch of the wheel turns one page.
    const QPointF centre(width / 2, pages->height() / 2.0);
    // A vertical angle delta of +120 is one wheel notch, and this direction turns back one page,
    // from 3 to 2.
    QWheelEvent back(centre, pages->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(pages, &back);
    settle();
    EXPECT_EQ(rules->currentPage, 2);
    EXPECT_EQ(rules->pageControl->currentPage(), 2);
}

TEST_F(RuleScreensTest, PageTrackingKeepsItsPageWithoutAWidthAndAcrossAResize)
{
    RuleViewController *rules = openRules();
    tapAt(rules->nextButton);
    settle();
    ASSERT_EQ(rules->currentPage, 1);

    const QRect frame = rules->collectionView->geometry();
    // At zero width no page can be worked out from the offset; the end-of-scroll callbacks, called
    // by hand, must leave page 1 as it was.
    rules->collectionView->resize(0, frame.height());
    rules->scrollViewDidEndDecelerating();
    rules->scrollViewDidEndScrollingAnimation();
    EXPECT_EQ(rules->currentPage, 1);
    EXPECT_EQ(rules->pageControl->currentPage(), 1);

    // A screen of another width lays the pages out again on the same page.
    rules->resize(rules->width() + 60, rules->height());
    settle();
    EXPECT_EQ(rules->collectionView->contentOffset().x(), rules->collectionView->width());
    EXPECT_EQ(page(rules, 1)->size(), rules->collectionView->size());
    tapAt(rules->nextButton);
    settle();
    EXPECT_EQ(rules->currentPage, 2);
}

// Expected sizes for one model: the bottom area and Next button heights, the page title's side
// margins and its font size.
struct SizeCase
{
    const char *model;
    double bottomArea;
    double nextButton;
    double margin;
    int fontSize;
};

class RuleScreenSizes : public RuleScreensTest, public ::testing::WithParamInterface<SizeCase>
{
};

TEST_P(RuleScreenSizes, FollowTheScreenDiagonal)
{
    const SizeCase c = GetParam();
    RuleViewController *rules = openRules(QString::fromUtf8(c.model));
    // The constraints are doubles and the frames are ints, so both are checked.
    EXPECT_EQ(rules->bottomViewHeightConstraint, c.bottomArea);
    EXPECT_EQ(rules->nextButtonHeightConstraint, c.nextButton);
    EXPECT_EQ(rules->bottomView->height(), int(c.bottomArea));
    EXPECT_EQ(rules->nextButton->height(), int(c.nextButton));
    RuleCollectionViewCell *cell = page(rules, 0);
    EXPECT_EQ(cell->leadingConstraint, c.margin);
    EXPECT_EQ(cell->trailingConstraint, c.margin);
    EXPECT_EQ(cell->titleLabel->x(), int(c.margin));
    EXPECT_EQ(cell->titleLabel->font().pixelSize(), c.fontSize);
}

// The first three models get the shorter bottom area, the shorter button and the wider margin; the
// second and third also drop the font to 17.
INSTANTIATE_TEST_SUITE_P(Devices, RuleScreenSizes,
                         ::testing::Values(SizeCase{"iPhone 8", 100, 40, 50, 21},
                                           SizeCase{"iPhone SE (1st generation)", 100, 40, 50, 17},
                                           SizeCase{"iPhone 4s", 100, 40, 50, 17},
                                           SizeCase{"iPhone 12 mini", 132, 50, 30, 21},
                                           SizeCase{"iPhone 15 Pro Max", 132, 50, 30, 21},
                                           // The query does not know it (-1): neither small nor compact.
                                           SizeCase{"Phone of the future", 132, 50, 30, 21}),
                         [](const ::testing::TestParamInfo<SizeCase> &info) {
                             // Only letters and digits are kept from the model for the test name,
                             // so a model with spaces and brackets becomes one run-together word.
                             std::string name;
                             for (const char *c = info.param.model; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

TEST_F(RuleScreensTest, EveryTextFitsItsPlaceInEveryLanguageOnSmallAndTallPhones)
{
    for (const char *model : {"iPhone SE (1st generation)", "iPhone 8", "iPhone 15 Pro Max"}) {
        for (const char *code : languageCodes) {
            SCOPED_TRACE(std::string(model) + " " + code);
            useLanguage(QString::fromLatin1(code));
            // Each model and language gets a new walkthrough pushed on the same navigation stack.
            RuleViewController *rules = openRules(QString::fromUtf8(model));
            const QLabel *title = rules->titleLabel;
            // Text equal to HOWPLAY, ruleTextN, fullRuleText or RULE would count as not
            // translated.
            EXPECT_NE(title->text(), QStringLiteral("HOWPLAY"));
            EXPECT_LE(QFontMetrics(title->font()).horizontalAdvance(title->text()), title->width());
            // The title in the fitted font must fit within the button's width less 12 on each
            // side.
            EXPECT_LE(QFontMetrics(rules->nextButton->fittedTitleFont()).horizontalAdvance(rules->nextButton->currentTitle()),
                      rules->nextButton->width() - 2 * 12);
            for (int item = 0; item < 4; ++item) {
                SCOPED_TRACE(item);
                RuleCollectionViewCell *cell = page(rules, item);
                const QString key = QStringLiteral("ruleText%1").arg(item + 1);
                EXPECT_NE(cell->titleLabel->text(), key);
                // heightForWidth gives the height the wrapped text needs at the label's width, and
                // that must not be more than the label's height.
                EXPECT_LE(cell->titleLabel->heightForWidth(cell->titleLabel->width()), cell->titleLabel->height());
                // The picture keeps a good part of the page.
                EXPECT_GE(cell->mainImageView->height(), cell->height() / 3);
            }
            // Four Next taps: three page turns, then the push of the full text.
            tapAt(rules->nextButton);
            settle();
            tapAt(rules->nextButton);
            settle();
            tapAt(rules->nextButton);
            settle();
            tapAt(rules->nextButton);
            settle();
            auto *fullText = qobject_cast<TextRuleViewController *>(navigation->topViewController());
            ASSERT_NE(fullText, nullptr);
            EXPECT_NE(fullText->ruleText, QStringLiteral("fullRuleText"));
            const QLabel *bar = fullText->navigationBar->titleLabel();
            EXPECT_NE(bar->text(), QStringLiteral("RULE"));
            // The bar title must fit its label in the label's own font.
            EXPECT_LE(QFontMetrics(bar->font()).horizontalAdvance(bar->text()), bar->width());
            const Button *policy = fullText->policyButton;
            EXPECT_LE(QFontMetrics(policy->fittedTitleFont()).horizontalAdvance(policy->currentTitle()), policy->width());
        }
    }
}

TEST_F(RuleScreensTest, TheFullTextShowsTheRulesCentredAndOpensThePrivacyPolicy)
{
    // The privacy link is written to the bundle's deployment file before the screen reads it.
    putBundleFile(QStringLiteral("deployment.json"),
                  QJsonDocument(QJsonObject{{QStringLiteral("privacyPolicyLink"),
                                             QStringLiteral("https://example.org/privacy?lang=en")}})
                      .toJson());
    // German, so the bar title must read REGELN.
    useLanguage(QStringLiteral("DE"));
    RuleViewController *rules = openRules();
    // The full text is built from the storyboard and pushed straight away, with no Next taps.
    auto *fullText = qobject_cast<TextRuleViewController *>(
        mainStoryboard()
            .instantiateViewController(TextRuleViewController::viewControllerIdentifier)
            .release());
    ASSERT_NE(fullText, nullptr);
    navigation->pushViewController(fullText, true);
    settle();
    ASSERT_NE(rules, nullptr);

    EXPECT_EQ(fullText->navigationBar->titleLabel()->text(), QStringLiteral("REGELN"));
    EXPECT_TRUE(fullText->navigationBar->rightButton()->isHidden());
    QTextEdit *text = fullText->textView;
    EXPECT_EQ(text->toPlainText(), localized(QStringLiteral("fullRuleText")));
    EXPECT_TRUE(text->isReadOnly());
    // Every paragraph must be centred, use the shared line height and have white text in every
    // fragment.
    for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
        EXPECT_EQ(block.blockFormat().alignment(), Qt::AlignHCenter);
        EXPECT_EQ(block.blockFormat().lineHeight(), TextRuleViewController::lineSpacing);
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            EXPECT_EQ(fragment.fragment().charFormat().foreground().color(), QColor(Qt::white));
    }
    // The rules are longer than the panel: they start at the top and scroll.
    EXPECT_EQ(text->verticalScrollBar()->value(), 0);
    EXPECT_GT(text->verticalScrollBar()->maximum(), 0);

    EXPECT_EQ(fullText->policyButton->currentTitle(), QStringLiteral("PRIVACY POLICY"));
    tapAt(fullText->policyButton);
    // One tap opens exactly one link, the configured address unchanged.
    ASSERT_EQ(links().opened.size(), 1u);
    EXPECT_EQ(links().opened[0], QUrl(QStringLiteral("https://example.org/privacy?lang=en")));
}

TEST_F(RuleScreensTest, APrivacyPolicyAddressThatIsNoWebAddressOpensNothing)
{
    // An empty string, a string with no scheme, a script scheme, a file scheme, and https with no
    // host: none of them may open a link.
    for (const char *address : {"", "not an address", "javascript:alert(1)", "file:///etc/passwd", "https://"}) {
        SCOPED_TRACE(address);
        putBundleFile(QStringLiteral("deployment.json"),
                      QJsonDocument(QJsonObject{{QStringLiteral("privacyPolicyLink"), QString::fromUtf8(address)}})
                          .toJson());
        // A controller on the stack loads its view and runs the button handler directly, without
        // any window.
        TextRuleViewController fullText;
        fullText.loadViewIfNeeded();
        fullText.policyButtonPress();
        settle();
        // The list is not cleared inside the loop, so it stays empty only if no address opened
        // anything.
        EXPECT_TRUE(links().opened.empty());
    }
}

TEST_F(RuleScreensTest, BackFromTheFullTextReturnsToTheMenuAndNotToTheWalkthrough)
{
    RuleViewController *rules = openRules();
    for (int tap = 0; tap < 4; ++tap) {
        tapAt(rules->nextButton);
        settle();
    }
    auto *fullText = qobject_cast<TextRuleViewController *>(navigation->topViewController());
    ASSERT_NE(fullText, nullptr);
    // The left bar button skips past the walkthrough and goes straight back to the menu.
    tapAt(fullText->navigationBar->leftButton());
    settle();
    EXPECT_EQ(navigation->viewControllers(), QList<ViewController *>{menu});
    EXPECT_EQ(navigation->topViewController(), menu);
    // The menu must be counted as appeared again once it is back on top.
    EXPECT_TRUE(menu->isAppeared());
}

TEST_F(RuleScreensTest, KeysStepThroughTheRulesAndEscapeLeavesThem)
{
    RuleViewController *rules = openRules();
    QApplication::setActiveWindow(window);
    // Each key goes to the focused widget, or else the window, and then settles so a scroll
    // finishes before the next key.
    auto press = [this](Qt::Key key) {
        QWidget *target = window->focusWidget() ? window->focusWidget() : window;
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        settle();
    };
    EXPECT_EQ(window->focusWidget(), rules) << "the pushed screen takes the keys";
    press(Qt::Key_Right);
    EXPECT_EQ(rules->currentPage, 1);
    // Return acts like the Next button.
    press(Qt::Key_Return);
    EXPECT_EQ(rules->currentPage, 2);
    // Escape leaves the walkthrough and goes back to the menu.
    press(Qt::Key_Escape);
    EXPECT_EQ(navigation->topViewController(), menu);

    rules = openRules();
    QApplication::setActiveWindow(window);
    // The first three Rights turn pages and the fourth pushes the full text, which takes the
    // focus.
    for (int page = 0; page < 4; ++page)
        press(Qt::Key_Right);
    auto *fullText = qobject_cast<TextRuleViewController *>(navigation->topViewController());
    ASSERT_NE(fullText, nullptr);
    EXPECT_EQ(window->focusWidget(), fullText);
    QScrollBar *scroll = fullText->textView->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0) << "the text is longer than the screen";
    // End jumps to the bottom of the text, and PageUp then scrolls back up a little.
    press(Qt::Key_End);
    EXPECT_EQ(scroll->value(), scroll->maximum());
    press(Qt::Key_PageUp);
    EXPECT_LT(scroll->value(), scroll->maximum());
    press(Qt::Key_Escape); // the back button: to the menu, not to the walkthrough
    EXPECT_EQ(navigation->viewControllers(), QList<ViewController *>{menu});
}

TEST_F(RuleScreensTest, KeysPressedDuringTheScrollOrHeldDownTurnOnePage)
{
    // Plain presses, presses flagged as autorepeat, and repeats sent as an unflagged release
    // followed by a press.
    enum Kind { Plain, Repeat, UnflaggedRepeat };
    struct Press
    {
        Qt::Key key;
        double after; // seconds after the first press
        Kind kind;
    };
    const double scroll = PagingView::scrollAnimationDuration;
    // Every case must end on page 1: after the first key or tap, every later press comes during
    // the scroll or is a repeat of a held key.
    const struct
    {
        const char *name;
        QList<Press> presses;
    } cases[] = {
        {"right twice", {{Qt::Key_Right, 0, Plain}, {Qt::Key_Right, scroll / 2, Plain}}},
        {"return then enter", {{Qt::Key_Return, 0, Plain}, {Qt::Key_Enter, scroll * 0.9, Plain}}},
        {"next button then right", {{Qt::Key_unknown, 0, Plain}, {Qt::Key_Right, scroll / 3, Plain}}},
        // The system repeats a held key every 33 ms after a first wait, on past the scroll.
        {"right held down",
         {{Qt::Key_Right, 0, Plain}, {Qt::Key_Right, 0.25, Repeat}, {Qt::Key_Right, 0.283, Repeat},
          {Qt::Key_Right, 0.316, Repeat}, {Qt::Key_Right, 0.5, Repeat}, {Qt::Key_Right, 0.8, Repeat}}},
        // On X11 a repeat can come as a release and a new press at one instant, unflagged.
        {"right held down, repeats unflagged",
         {{Qt::Key_Right, 0, Plain}, {Qt::Key_Right, 0.5, UnflaggedRepeat}, {Qt::Key_Right, 0.54, UnflaggedRepeat},
          {Qt::Key_Right, 0.8, UnflaggedRepeat}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RuleViewController *rules = openRules();
        QApplication::setActiveWindow(window);
        PagingView *pages = rules->collectionView;
        double now = 0;
        for (const Press &p : c.presses) {
            // The clock moves by the gap since the previous press, so `after` counts from the
            // first press.
            clock().advance(p.after - now);
            now = p.after;
            // Key_unknown marks a tap on the Next button in place of a key.
            if (p.key == Qt::Key_unknown) {
                tapAt(rules->nextButton);
                continue;
            }
            QWidget *target = window->focusWidget() ? window->focusWidget() : window;
            // Timestamps are in milliseconds from 1000: a press at 0.283 s carries 1283, and the
            // release and press of an unflagged repeat share the same value.
            const auto timestamp = quint64(1000 + std::lround(p.after * 1000));
            if (p.kind == UnflaggedRepeat) {
                QKeyEvent release(QEvent::KeyRelease, p.key, Qt::NoModifier);
                release.setTimestamp(timestamp);
                QApplication::sendEvent(target, &release);
            }
            // The last argument flags autorepeat, and only the Repeat kind sets it.
            QKeyEvent event(QEvent::KeyPress, p.key, Qt::NoModifier, QString(), p.kind == Repeat);
            event.setTimestamp(timestamp);
            QApplication::sendEvent(target, &event);
        }
        settle();
        EXPECT_EQ(navigation->topViewController(), rules);
        EXPECT_EQ(pages->contentOffset().x(), pages->width());
        EXPECT_EQ(rules->currentPage, 1);
        EXPECT_EQ(rules->pageControl->currentPage(), 1);
        // Next works again once the pages are still.
        QKeyEvent again(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        // Sent straight to the walkthrough, whatever has focus.
        QApplication::sendEvent(rules, &again);
        settle();
        EXPECT_EQ(pages->contentOffset().x(), 2 * pages->width());
        EXPECT_EQ(rules->currentPage, 2);
        // Popping without animation clears the stack before the next case calls openRules.
        navigation->popViewController(false);
        settle();
    }
}

} // namespace
} // namespace vexlo::testing
