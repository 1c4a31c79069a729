/*
 * Builds the full-rules screen: a rounded navy panel holding a read-only, centred text and a
 * privacy policy button, under a custom navigation bar with a back arrow. viewDidLoad makes the
 * children once, and viewDidLayoutSubviews places them again on every pass from the bar's current
 * height, pinning the button to the panel's bottom and giving the text the space above it. The
 * text view never takes the focus, so the screen itself takes the keys, scrolls the text through
 * its scroll bar and routes Escape and Back to the bar's back button, which pops to the navigation
 * root.
 */
#include "prompts/TextRuleViewController.h"

#include "core/Environment.h"
#include "core/Lifetime.h"
#include "languages/TranslateHelper.h"
#include "screens/Links.h"
#include "screens/NavigationController.h"
#include "ui/ButtonTitles.h"
#include "ui/CustomNavigationBar.h"
#include "ui/DeviceTerms.h"
#include "ui/Fonts.h"
#include "ui/KeyboardFocus.h"
#include "ui/Palette.h"
#include "views/Button.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QScroller>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>

namespace vexlo {
namespace {

constexpr int panelSideMargin = 16;
constexpr int panelGap = 20;
// Room kept clear of the home indicator on models with the tall status bar.
constexpr int homeIndicatorGap = 24;
constexpr int panelPadding = 16;
constexpr int policyButtonHeight = 40;
constexpr int policyButtonMaximumWidth = 280;
constexpr double policyCornerRadius = 20;
constexpr double policyFontSize = 18;
constexpr double textFontSize = 14;

} // namespace

TextRuleViewController::TextRuleViewController(QWidget *parent)
    : DefaultViewController(parent), ruleText(localized(QStringLiteral("fullRuleText")))
{
    // The screen takes the keyboard focus itself, since the text view refuses it; without this,
    // keyPressEvent would get no scrolling keys.
    setObjectName(QStringLiteral("textRuleViewController"));
    setFocusPolicy(Qt::StrongFocus);
}

void TextRuleViewController::viewDidLoad()
{
    // The order matters: mainView must exist before the button and the text view are parented to
    // it, and viewDidLayoutSubviews dereferences all four children, so it relies on this having
    // run.
    addBackgroundImage();
    setupMainView();
    setupPolicyButton();
    setupTextView();
    setupNavigationBar();
}

void TextRuleViewController::setupMainView()
{
    mainView = new View(this);
    mainView->setObjectName(QStringLiteral("mainView"));
    mainView->setBackgroundColor(navyColor());
    mainView->setCornerRadius(policyCornerRadius);
}

void TextRuleViewController::setupPolicyButton()
{
    policyButton = new Button(mainView);
    policyButton->setObjectName(QStringLiteral("policyButton"));
    policyButton->setFocusPolicy(Qt::NoFocus);
    policyButton->setBackgroundColor(colorFromHex(QStringLiteral("303B78")));
    const QColor titleColor = colorFromHex(QStringLiteral("D8D8D8"));
    // The same title colour in all four states keeps the title from changing colour when pressed,
    // selected or disabled.
    for (const Button::State state : {Button::State::Normal, Button::State::Selected, Button::State::Highlighted,
                                      Button::State::Disabled})
        policyButton->setTitleColor(titleColor, state);
    setTitleForAllStates(policyButtonTitle, policyButton);
    policyButton->setCornerRadius(policyCornerRadius);
    policyButton->setTitleFont(namedFont(FontName::museoSans900, policyFontSize));
    connect(policyButton, &Button::clicked, this, [this] { policyButtonPress(); });
}

void TextRuleViewController::setupTextView()
{
    textView = new QTextEdit(mainView);
    textView->setObjectName(QStringLiteral("textView"));
    textView->setReadOnly(true);
    textView->setFrameShape(QFrame::NoFrame);
    textView->setFocusPolicy(Qt::NoFocus);
    // With no focus and no text interaction, the text can't be selected or edited; it moves only
    // by dragging, the wheel or the keys handled below.
    textView->setTextInteractionFlags(Qt::NoTextInteraction);
    textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    textView->viewport()->setAutoFillBackground(false);
    textView->setStyleSheet(QStringLiteral(
        "QTextEdit { background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 4px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 90); border-radius: 2px; min-height: 30px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    // The text scrolls under a dragging finger, as on the phone.
    QScroller::grabGesture(textView->viewport(), QScroller::LeftMouseButtonGesture);

    // The whole document is selected and formatted after the text is set, so every paragraph gets
    // the centring, the extra line height (lineSpacing, 3 px added between lines) and the white
    // font.
    textView->setPlainText(ruleText);
    QTextCursor cursor(textView->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat block;
    block.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    block.setAlignment(Qt::AlignHCenter);
    cursor.mergeBlockFormat(block);
    QTextCharFormat characters;
    characters.setForeground(Qt::white);
    characters.setFont(namedFont(FontName::museoSans900, textFontSize), QTextCharFormat::FontPropertiesAll);
    cursor.mergeCharFormat(characters);
}

void TextRuleViewController::setupNavigationBar()
{
    navigationBar = new CustomNavigationBar(this);
    navigationBar->setObjectName(QStringLiteral("navigationBar"));
    navigationBar->titleLabel()->setText(localized(QStringLiteral("rule")).toUpper());
    navigationBar->setBackArrow();
    navigationBar->leftAction = tiedTo(this, [this] {
        // A missing navigation controller makes the back arrow do nothing; popping to the root
        // skips the walkthrough that pushed this screen.
        if (NavigationController *navigation = navigationController())
            navigation->popToRootViewController(true);
    });
}

void TextRuleViewController::viewDidAppear(bool animated)
{
    DefaultViewController::viewDidAppear(animated);
    // The focus is taken on every appearance, but the text is put back at the top only on the
    // first, so returning to this screen keeps the reading place.
    focusScreen(this);
    if (isFirstViewDidApear)
        return;
    isFirstViewDidApear = true;
    textView->verticalScrollBar()->setValue(0);
}

void TextRuleViewController::keyPressEvent(QKeyEvent *event)
{
    // The text scrolls with the usual keys; it never takes the focus itself.
    const std::pair<int, QAbstractSlider::SliderAction> scrolling[] = {
        {Qt::Key_Down, QAbstractSlider::SliderSingleStepAdd},
        {Qt::Key_Up, QAbstractSlider::SliderSingleStepSub},
        {Qt::Key_PageDown, QAbstractSlider::SliderPageStepAdd},
        {Qt::Key_Space, QAbstractSlider::SliderPageStepAdd},
        {Qt::Key_PageUp, QAbstractSlider::SliderPageStepSub},
        {Qt::Key_Home, QAbstractSlider::SliderToMinimum},
        {Qt::Key_End, QAbstractSlider::SliderToMaximum}};
    // A scrolling key counts only with no modifiers: Shift+Down, for example, falls through to the
    // base class. Space pages down like PageDown.
    for (const auto &[key, action] : scrolling)
        if (event->key() == key && textView && event->modifiers() == Qt::NoModifier) {
            textView->verticalScrollBar()->triggerAction(action);
            event->accept();
            return;
        }
    if (event->key() != Qt::Key_Escape && event->key() != Qt::Key_Back) {
        DefaultViewController::keyPressEvent(event);
        return;
    }
    // Escape and Back are always accepted, so they never reach a parent, but the back button is
    // pressed only while this is the front screen and the bar exists.
    event->accept();
    if (isFrontScreen(this) && navigationBar)
        navigationBar->leftButton()->click();
}

void TextRuleViewController::viewDidLayoutSubviews()
{
    navigationBar->updateBarHeight();
    navigationBar->addShadow();
    const int barHeight = navigationBar->barHeight();
    navigationBar->setGeometry(0, 0, width(), barHeight);
    navigationBar->raise();

    // Example: a 375 × 667 window with a 64 px bar and no tall status bar gives top 84 and
    // bottomGap 20, so the panel is 343 × 563 at (16, 84).
    const int bottomGap = panelGap + (tallBarModel() ? homeIndicatorGap : 0);
    const int top = barHeight + panelGap;
    mainView->setGeometry(panelSideMargin, top, std::max(0, width() - 2 * panelSideMargin),
                          std::max(0, height() - top - bottomGap));
    // In that example the button is min(280, 343 − 32) = 280 wide at x 31 and its top is 563 − 16
    // − 40 = 507; the text is 327 × 475 at (8, 16), inset by only half the padding at the sides.
    // The max(0, …) clamps keep widths and heights from going negative in a tiny window.
    const int buttonWidth = std::min(policyButtonMaximumWidth, std::max(0, mainView->width() - 2 * panelPadding));
    const int buttonTop = mainView->height() - panelPadding - policyButtonHeight;
    policyButton->setGeometry((mainView->width() - buttonWidth) / 2, buttonTop, buttonWidth, policyButtonHeight);
    textView->setGeometry(panelPadding / 2, panelPadding, std::max(0, mainView->width() - panelPadding),
                          std::max(0, buttonTop - 2 * panelPadding));
}

void TextRuleViewController::policyButtonPress()
{
    // Links opens only well-formed web addresses and silently drops anything else.
    Links::shared().open(Environment::current().deployment().string(QLatin1String(privacyPolicyLinkKey)));
}

} // namespace vexlo
