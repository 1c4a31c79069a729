/*
 * Builds and styles the top bar of the screens. The constructor must create the children in
 * loadLayout before setupBar styles them, since setupBar dereferences every button and the title.
 * Button clicks go through leftButtonPress and rightButtonPress to the optional leftAction and
 * rightAction callbacks. The set... methods restyle the buttons and title in place.
 * updateBarHeight picks the height from the device model, and layoutSubviews centres the buttons
 * and title in the part of the bar below the status bar.
 */
#include "ui/CustomNavigationBar.h"

#include "languages/TranslateHelper.h"
#include "ui/DeviceTerms.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "views/Button.h"
#include "views/Image.h"
#include "views/ShadowEffect.h"

#include <QLabel>

namespace vexlo {
namespace {

constexpr int sideMargin = 12;
constexpr double pictureInset = 12.0;
// Status-bar heights skipped before centring; the tall one is used only when the bar has the tall
// height.
constexpr int regularStatusBar = 20;
constexpr int tallStatusBar = 44;

// The states each button picture is set for, so the picture stays the same when the button is
// pressed, selected or disabled.
const Button::State allStates[] = {Button::State::Normal, Button::State::Selected,
                                   Button::State::Highlighted, Button::State::Disabled};

} // namespace

CustomNavigationBar::CustomNavigationBar(QWidget *parent) : View(parent)
{
    setObjectName(QStringLiteral("customNavigationBar"));
    loadLayout();
    setupBar();
}

void CustomNavigationBar::loadLayout()
{
    content = new View(this);
    content->setObjectName(QStringLiteral("contentView"));
    // The content view fills the bar; the buttons and title are its children and are placed by
    // layoutSubviews, not by constraints.
    pinToParentEdges(content);
    left = new Button(content);
    left->setObjectName(QStringLiteral("leftButton"));
    right = new Button(content);
    right->setObjectName(QStringLiteral("rightButton"));
    title = new QLabel(content);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setAlignment(Qt::AlignCenter);
    // Plain text, so a title that contains markup is shown as written.
    title->setTextFormat(Qt::PlainText);
    // Clicks go through member slots rather than the callbacks themselves, so leftAction and
    // rightAction can be set or replaced at any time after construction.
    connect(left, &Button::clicked, this, &CustomNavigationBar::leftButtonPress);
    connect(right, &Button::clicked, this, &CustomNavigationBar::rightButtonPress);
}

void CustomNavigationBar::setupBar()
{
    setBackgroundColor(turquoiseColor());
    for (Button *button : {left.data(), right.data()}) {
        button->setTintColor(Qt::white);
        button->setAdjustsImageWhenHighlighted(false);
        button->setAdjustsImageWhenDisabled(false);
    }
    title->setFont(namedFont(FontName::bloggerSansBold, 18));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(palette);
}

void CustomNavigationBar::leftButtonPress()
{
    // An unset action makes the press a no-op.
    if (leftAction)
        leftAction();
}

void CustomNavigationBar::rightButtonPress()
{
    if (rightAction)
        rightAction();
}

void CustomNavigationBar::addShadow()
{
    // An existing shadow effect is reused, so repeated calls do not stack effects. Any other
    // effect type is replaced, and Qt deletes the replaced effect.
    auto *effect = qobject_cast<ShadowEffect *>(graphicsEffect());
    if (!effect) {
        effect = new ShadowEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setColor(Qt::black);
    effect->setShadowOpacity(0.5);
    effect->setOffset({0.0, 5.0});
    effect->setBlurRadius(15.0);
    effect->setShadowPathInset(7.5);
}

void CustomNavigationBar::setLeftButtonBordered(bool on)
{
    // A radius of 25 is half of buttonSize 50, so the ring is a circle.
    left->setCornerRadius(on ? 25.0 : 0.0);
    left->setBorderWidth(on ? 3.0 : 0.0);
    left->setBorderColor(on ? QColor(Qt::white) : QColor(Qt::transparent));
}

void CustomNavigationBar::setBackArrow()
{
    const Image arrow = Image::named(QStringLiteral("backArrow"));
    for (const Button::State state : allStates)
        left->setImage(arrow, state, Button::Rendering::Original);
    left->setImageEdgeInsets({pictureInset, pictureInset, pictureInset, pictureInset});
    left->setAccessibleName(localized(QStringLiteral("back")));
    // Nothing in this class shows the right button again.
    right->hide();
}

void CustomNavigationBar::setBlackBackArrow()
{
    left->setTintColor(Qt::black);
    right->setTintColor(Qt::black);
    const Image arrow = Image::named(QStringLiteral("backArrowBlack"));
    for (const Button::State state : allStates)
        left->setImage(arrow, state, Button::Rendering::Original);
    left->setImageEdgeInsets({pictureInset, pictureInset, pictureInset, pictureInset});
    left->setAccessibleName(localized(QStringLiteral("back")));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    title->setPalette(palette);
}

void CustomNavigationBar::setOtherAppsButton()
{
    left->setTintColor(Qt::black);
    right->setTintColor(Qt::black);
    const Image icon = Image::named(QStringLiteral("ourAppsIcon"));
    for (const Button::State state : allStates)
        right->setImage(icon, state, Button::Rendering::Original);
    right->setAccessibleName(localized(QStringLiteral("ourApps")));
}

void CustomNavigationBar::updateBarHeight()
{
    // This must run before the geometry update so that sizeHint reports the new height.
    heightConstant = tallBarModel() ? tallBarHeight : regularBarHeight;
    updateGeometry();
    // A resize to the same size sends no resize event, so the layout pass is called directly
    // instead.
    if (height() != heightConstant)
        resize(width(), heightConstant);
    else
        layoutSubviews();
}

QSize CustomNavigationBar::sizeHint() const
{
    // Falls back to 390 wide while the bar has no width yet.
    return {width() > 0 ? width() : 390, heightConstant};
}

void CustomNavigationBar::layoutSubviews()
{
    // The buttons and title sit in the part of the bar below the status bar.
    const int statusBar =
        std::min(height(), heightConstant == tallBarHeight ? tallStatusBar : regularStatusBar);
    // On a tall bar 116 high, statusBar is 44, middle is 44 + 72 / 2 = 80 and top is 55. On a
    // regular bar 72 high, statusBar is 20, middle is 46 and top is 21.
    const int middle = statusBar + (height() - statusBar) / 2;
    const int top = middle - buttonSize / 2;
    left->setGeometry(sideMargin, top, buttonSize, buttonSize);
    right->setGeometry(width() - sideMargin - buttonSize, top, buttonSize, buttonSize);
    // titleLeft is 12 + 50 + 8 = 70. The title keeps that margin on both sides, so it stays
    // centred even with the right button hidden: on a bar 390 wide it is 250 wide.
    const int titleLeft = sideMargin + buttonSize + 8;
    title->setGeometry(titleLeft, top, std::max(0, width() - 2 * titleLeft), buttonSize);
}

} // namespace vexlo
