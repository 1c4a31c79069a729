/*
 * Builds and runs the screen that explains notifications, and holds the static steps of the
 * permission flow around it. `askNotificationPermissionIfNeeded` either presents this screen
 * through the root's storyboard or asks the system at once. The allow button dismisses the screen,
 * then calls `requestNotificationAuthorization`, whose answer goes to
 * `handleNotificationAuthorizationResult`. That handler registers on a grant, stores a first
 * refusal in two settings, and otherwise opens the system settings. The layout is set up once in
 * `viewDidLoad` and positioned in `viewDidLayoutSubviews`, which stacks the card's parts from the
 * top and then centres the card.
 */
#include "prompts/NotificationViewController.h"

#include "core/Environment.h"
#include "core/Logging.h"
#include "core/UserDefaults.h"
#include "languages/TranslateHelper.h"
#include "screens/Links.h"
#include "screens/NavigationController.h"
#include "screens/NotificationAuthorization.h"
#include "screens/Storyboard.h"
#include "screens/Window.h"
#include "services/RemoteConfigHelper.h"
#include "settings/Defaults.h"
#include "ui/AccessibleNames.h"
#include "ui/ButtonTitles.h"
#include "ui/DeviceTerms.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "views/Button.h"
#include "views/FittingLabel.h"
#include "views/Image.h"
#include "views/ImageView.h"

#include <QKeyEvent>

#include <algorithm>
#include <cmath>

namespace vexlo {
namespace {

// Gap between the card and the screen's sides: 24 pt on regular widths and 16 pt below 340 pt.
constexpr int cardSideMargin = 24;
constexpr int smallScreenCardSideMargin = 16;
constexpr int cardMaximumWidth = 380;
constexpr int cardPadding = 24;
constexpr int smallScreenCardPadding = 18;
// Narrower phones give the texts more of their width, so they keep to their lines.
constexpr int smallScreenWidth = 340;
// Sizes and gaps in points, from the top of the card down to its bottom.
constexpr int bellSize = 76;
constexpr int bellTop = 28;
constexpr int bellToTitle = 16;
constexpr int titleToSubTitle = 12;
constexpr int subTitleToButton = 26;
constexpr int allowButtonHeight = 56;
constexpr int cardBottomPadding = 28;
constexpr int closeButtonSize = 46;
constexpr double closeImageInset = 16;
constexpr int closeButtonRightMargin = 12;
// The close button's top follows the status bar: 44 pt on tall-bar models and 20 pt otherwise,
// plus 4.
constexpr int regularStatusBar = 20;
constexpr int tallStatusBar = 44;

// Every button state, so that images and colours stay the same whether the button is pressed,
// selected or disabled.
const Button::State allStates[] = {Button::State::Normal, Button::State::Selected,
                                   Button::State::Highlighted, Button::State::Disabled};

// Sets the text colour through the label's palette, keeping the rest of the palette it already
// has.
void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

// Settings key that stays false until the first refusal, which sets it to true.
const QString NotificationViewController::keyNotificationPermissionWasRequested =
    QStringLiteral("notificationWasAsked");

NotificationViewController::NotificationViewController(QWidget *parent) : ViewController(parent)
{
    setObjectName(QStringLiteral("notificationViewController"));
    // Takes the keyboard when it has appeared: Return allows, Escape closes, Tab moves
    // between the two buttons.
    setFocusPolicy(Qt::StrongFocus);
}

// The checks run in this order: an existing registration stops everything, then a stored refusal
// stops everything, and only then does the remote switch choose between this screen and the direct
// question.
void NotificationViewController::askNotificationPermissionIfNeeded()
{
    NotificationAuthorization &authorization = NotificationAuthorization::shared();
    if (authorization.isRegisteredForRemoteNotifications())
        return;
    // False once `handleNotificationAuthorizationResult` has stored a first refusal.
    if (!Defaults::permissionsAreAllowed())
        return;
    if (RemoteConfigHelper::shared().isNotificationDialogEnabled()) {
        presentNotificationViewController();
        return;
    }
    // When asked directly, the answer is dropped: no refusal is stored and the settings page is
    // never opened.
    authorization.requestAuthorization([](bool, const QString &) {});
    authorization.registerForRemoteNotifications();
}

void NotificationViewController::presentNotificationViewController()
{
    Window *window = Window::keyWindow();
    if (!window)
        return;
    ViewController *root = window->rootViewController();
    if (!root)
        return;
    // The root's own storyboard is tried first; a navigation root falls back to its first screen's
    // storyboard.
    Storyboard *storyboard = root->storyboard();
    // The navigation stack is made in code around the storyboard's first screen; that
    // screen's storyboard is the one the program was built from.
    if (!storyboard)
        if (auto *navigation = qobject_cast<NavigationController *>(root))
            if (ViewController *first = navigation->rootViewController())
                storyboard = first->storyboard();
    if (!storyboard)
        return;
    // The screen is made from the storyboard entry named "notificationViewController".
    std::unique_ptr<ViewController> screen =
        storyboard->instantiateViewController(viewControllerIdentifier);
    if (!screen)
        return;
    screen->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    screen->setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
    // Ownership passes to the presentation when the pointer is released.
    root->present(screen.release(), true);
}

void NotificationViewController::requestNotificationAuthorization()
{
    NotificationAuthorization &authorization = NotificationAuthorization::shared();
    // Every answer goes through the handler below.
    authorization.requestAuthorization([](bool granted, const QString &error) {
        handleNotificationAuthorizationResult(granted, error);
    });
    authorization.registerForRemoteNotifications();
}

void NotificationViewController::handleNotificationAuthorizationResult(bool granted,
                                                                       const QString &error)
{
    Scheduler &scheduler = Environment::current().scheduler();
    // A non-empty error string counts as a failure, whatever `granted` says.
    const bool failed = !error.isEmpty();
    if (!failed && granted) {
        // Registration is queued on the scheduler rather than run inside the answer's callback.
        scheduler.async(
            [] { NotificationAuthorization::shared().registerForRemoteNotifications(); });
        return;
    }
    UserDefaults &defaults = Environment::current().userDefaults();
    // A first refusal without an error turns permissions off and marks the question as asked, so
    // `askNotificationPermissionIfNeeded` stops from then on. A later refusal, or any error, falls
    // through to the settings page.
    if (!failed && !defaults.boolForKey(keyNotificationPermissionWasRequested)) {
        Defaults::setPermissionsAreAllowed(false);
        defaults.setBool(keyNotificationPermissionWasRequested, true);
        return;
    }
    scheduler.async([] { openAppSettings(); });
}

void NotificationViewController::openAppSettings()
{
    // An address that is not a valid URL opens nothing.
    const QUrl address(Links::settingsAddress);
    if (!address.isValid())
        return;
    Links::shared().openTrusted(address, [](bool opened) {
        qCInfo(lcPrompts).noquote() << QStringLiteral("Settings opened: ") +
                                 (opened ? QStringLiteral("true") : QStringLiteral("false"));
    });
}

void NotificationViewController::closeButtonPress()
{
    dismiss(true);
}

void NotificationViewController::allowButtonPress()
{
    // The system's question is presented over the screen on top, so it is asked once this
    // screen has gone: asked over this screen, it would be taken away with it unanswered.
    dismiss(true, [] { requestNotificationAuthorization(); });
}

void NotificationViewController::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Only Escape, Back, Return and Enter are handled here; any other key goes to the base class.
    if (key != Qt::Key_Escape && key != Qt::Key_Back && key != Qt::Key_Return &&
        key != Qt::Key_Enter) {
        ViewController::keyPressEvent(event);
        return;
    }
    // These keys are accepted even before the screen has appeared, so they do not reach the parent
    // then either.
    event->accept();
    // As the buttons, only once the screen is fully on.
    if (!isAppeared())
        return;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        allowButtonPress();
    else
        closeButtonPress();
}

void NotificationViewController::viewDidLoad()
{
    // The buttons and labels must exist before they are styled, so `loadLayout` comes first.
    forceLightAppearance();
    loadLayout();
    setupCenterView();
    setupCloseButton();
    setupTitle();
    setupSubTitle();
    setupAllowButton();
}

void NotificationViewController::loadLayout()
{
    setBackgroundColor(turquoiseColor());
    // Full-screen picture behind the card, over the turquoise background.
    auto *backdrop = new ImageView(Image::named(QStringLiteral("background_with_icons")), this);
    backdrop->setObjectName(QStringLiteral("backgroundImageView"));
    // The picture lets mouse events through to the widgets beneath it.
    backdrop->setAttribute(Qt::WA_TransparentForMouseEvents);
    pinToParentEdges(backdrop);

    // The white card holds the bell, the texts and the allow button; all their positions are
    // relative to it.
    centerView = new View(this);
    centerView->setObjectName(QStringLiteral("centerView"));
    auto *bell = new ImageView(Image::named(QStringLiteral("notificationBell")), centerView);
    bell->setObjectName(QStringLiteral("bellImageView"));
    bell->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    titleLabel = new FittingLabel(centerView);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    subTitleLabel = new FittingLabel(centerView);
    subTitleLabel->setObjectName(QStringLiteral("subTitleLabel"));
    allowButton = new Button(centerView);
    allowButton->setObjectName(QStringLiteral("allowButton"));
    allowButton->setCursor(Qt::PointingHandCursor);
    // Tab reaches both buttons, but a click does not move the focus away from the screen, so
    // Return and Escape keep working.
    allowButton->setFocusPolicy(Qt::TabFocus);
    connect(allowButton.data(), &Button::clicked, this,
            &NotificationViewController::allowButtonPress);

    // The close button belongs to the screen, not the card, so it stays in the top corner of the
    // screen.
    closeButton = new Button(this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setCursor(Qt::PointingHandCursor);
    closeButton->setFocusPolicy(Qt::TabFocus);
    closeButton->setAccessibleName(accessibleText(AccessibleName::Close));
    const Image cross = Image::named(QStringLiteral("closeIcon"));
    for (const Button::State state : allStates)
        closeButton->setImage(cross, state, Button::Rendering::Original);
    connect(closeButton.data(), &Button::clicked, this,
            &NotificationViewController::closeButtonPress);
}

void NotificationViewController::setupCenterView()
{
    centerView->setBackgroundColor(Qt::white);
    centerView->setCornerRadius(20);
}

void NotificationViewController::setupCloseButton()
{
    // The image fills the whole button, then is pushed by 16 pt from the top and left only, which
    // leaves it in the bottom-right part.
    closeButton->setContentAlignment(Button::ContentAlignment::Fill,
                                     Button::ContentAlignment::Fill);
    // The picture sits in the corner; the rest of the button widens the place to tap.
    closeButton->setImageEdgeInsets(QMarginsF(closeImageInset, closeImageInset, 0, 0));
}

void NotificationViewController::setupTitle()
{
    titleLabel->setFont(namedFont(FontName::museoSans900, 27));
    setTextColor(titleLabel, Qt::black);
    titleLabel->setText(localized(QStringLiteral("notificationsInTime")));
    titleLabel->setNumberOfLines(3);
    titleLabel->setAlignment(Qt::AlignCenter);
}

void NotificationViewController::setupSubTitle()
{
    subTitleLabel->setFont(namedFont(FontName::museoSans900, 15));
    setTextColor(subTitleLabel, Qt::black);
    subTitleLabel->setText(localized(QStringLiteral("contentIsUpdating")));
    subTitleLabel->setNumberOfLines(4);
    subTitleLabel->setAlignment(Qt::AlignCenter);
}

void NotificationViewController::setupAllowButton()
{
    allowButton->setCornerRadius(28);
    allowButton->setBackgroundColor(turquoiseColor());
    setTitleForAllStates(localized(QStringLiteral("permitNotifications")), allowButton);
    allowButton->setTitleFont(namedFont(FontName::museoSans900, 15));
    // A long translation may shrink the title to 30% of its size before it is cut.
    allowButton->setTitleMinimumScaleFactor(0.3);
    for (const Button::State state : allStates)
        allowButton->setTitleColor(Qt::white, state);
}

void NotificationViewController::viewDidLayoutSubviews()
{
    const int statusBar = tallBarModel() ? tallStatusBar : regularStatusBar;
    // Placed 12 pt from the right edge, just below the status bar.
    closeButton->setGeometry(width() - closeButtonRightMargin - closeButtonSize, statusBar + 4,
                             closeButtonSize, closeButtonSize);

    const bool narrow = width() < smallScreenWidth;
    const int sideMargin = narrow ? smallScreenCardSideMargin : cardSideMargin;
    const int padding = narrow ? smallScreenCardPadding : cardPadding;
    // On a 375 pt width the card is min(380, 375 − 48) = 327 pt wide, with 279 pt inside the
    // padding. On a 320 pt width the narrow values give 288 pt and 252 pt.
    const int cardWidth = std::min(cardMaximumWidth, width() - 2 * sideMargin);
    const int inner = cardWidth - 2 * padding;
    // The label heights are measured at the inner width, so the card grows with the length of the
    // translation.
    const int titleHeight = titleLabel->heightForWidth(inner);
    const int subTitleHeight = subTitleLabel->heightForWidth(inner);
    // The bell is only reachable by the name set in `loadLayout`.
    auto *bell = centerView->findChild<ImageView *>(QStringLiteral("bellImageView"));
    int y = bellTop;
    bell->setGeometry((cardWidth - bellSize) / 2, y, bellSize, bellSize);
    y += bellSize + bellToTitle;
    titleLabel->setGeometry(padding, y, inner, titleHeight);
    y += titleHeight + titleToSubTitle;
    subTitleLabel->setGeometry(padding, y, inner, subTitleHeight);
    y += subTitleHeight + subTitleToButton;
    allowButton->setGeometry(padding, y, inner, allowButtonHeight);
    y += allowButtonHeight + cardBottomPadding;
    // The height is 242 pt of fixed parts plus the two text heights.
    const int cardHeight = y;
    // Centred on both axes of the screen.
    centerView->setGeometry((width() - cardWidth) / 2, (height() - cardHeight) / 2, cardWidth,
                            cardHeight);
    // Kept above the card in case they overlap on short screens.
    closeButton->raise();
}

} // namespace vexlo
