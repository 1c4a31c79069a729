/*
 * Runs the game screen: a navigation bar, two content switches, share and photo buttons and a
 * punishment button, with a card stage covering the whole view on top of them. On its first
 * appearance it loads the statements and punishments. Each showTextCard or showPunishmentCard
 * sends the cards on screen away, takes a card view (the one made ahead when it fits), fills it
 * and animates it to its resting place, and blocks touches until no card is entering. A card's
 * next action, a swipe or an arrow key deals the next statement after nextCardDelay, unless the
 * screen has left the navigation stack. spareCard and spareTilt are shared by prepareNextCard,
 * takeCard and showTextCard, and enteringCards counts the entries still running.
 */
#include "game/GameViewController.h"

#include "content/Punish.h"
#include "content/Text.h"
#include "core/Environment.h"
#include "core/Lifetime.h"
#include "core/NotificationCenter.h"
#include "game/CardStage.h"
#include "game/CardTextView.h"
#include "languages/TranslateHelper.h"
#include "prompts/CommonData.h"
#include "prompts/NotificationViewController.h"
#include "prompts/OtherAppsViewController.h"
#include "prompts/RateAppView.h"
#include "screens/Camera.h"
#include "screens/ImagePickerController.h"
#include "screens/NavigationController.h"
#include "screens/PhotoAlbum.h"
#include "screens/ShareSheetController.h"
#include "screens/Storyboard.h"
#include "screens/Window.h"
#include "services/AnalyticsEvents.h"
#include "services/AnalyticsHelper.h"
#include "settings/Defaults.h"
#include "ui/AccessibleNames.h"
#include "ui/Alert.h"
#include "ui/ButtonTitles.h"
#include "ui/CustomNavigationBar.h"
#include "ui/DefaultButton.h"
#include "ui/DeviceTerms.h"
#include "ui/Palette.h"
#include "ui/ScreenGlobals.h"
#include "ui/StandardShadow.h"
#include "views/Animation.h"
#include "views/Button.h"
#include "views/Image.h"
#include "views/ShadowEffect.h"

#include <QKeyEvent>
#include <QUrl>

#include <algorithm>

namespace vexlo {
namespace {

// Bar heights and card gaps that barHeight and cardGap choose between according to the device
// model.
constexpr double tallBar = 116.0;
constexpr double regularBar = 72.0;
constexpr double extraGap = 30.0;
constexpr double regularGap = 10.0;

// The screen's own layout: the four round buttons stand in two columns at the sides, the
// switches on the left and sharing on the right, with the punishment button between them.
struct ControlMetrics
{
    // Both the width and the height of each round button.
    double roundSize;
    double sideMargin;
    double rowGap;
    double punishHeight;
    // The distance from the view's bottom edge to the lower row's bottom edge; both bottom
    // constraints start at it.
    double firstBottom;
};

// Small screens get the compact set of metrics; the other screens differ only in firstBottom.
ControlMetrics controlMetrics()
{
    if (smallScreen())
        return {44.0, 16.0, 10.0, 40.0, 16.0};
    // The tall-bar models have the home indicator along the bottom edge.
    return {56.0, 24.0, 16.0, 50.0, tallBarModel() ? 40.0 : 24.0};
}

// Every state receives the same icon, so the round buttons look the same when pressed, selected or
// disabled.
const Button::State allStates[] = {Button::State::Normal, Button::State::Selected, Button::State::Highlighted,
                                   Button::State::Disabled};

// The standard shadow in that colour, kept when the widget already has it (a new effect
// would throw away its cached blur).
void ensureStandardShadow(QWidget *widget, const QColor &color)
{
    // Adds a new shadow only when the current effect differs in colour or blur radius.
    if (!widget)
        return;
    auto *effect = qobject_cast<ShadowEffect *>(widget->graphicsEffect());
    if (effect && effect->color() == color && effect->blurRadius() == StandardShadow::blurRadius)
        return;
    addStandardShadow(widget, color);
}

} // namespace

const QString GameViewController::screenIdentifier = QStringLiteral("gameViewController");
// Name of the notification observed in viewDidLoad; when it is posted, the bottom buttons move up.
const QString GameViewController::adsBannerDidShowNotification = QStringLiteral("VexloAdsBannerDidShowNotif");
const QString GameViewController::cardShadowHex = QStringLiteral("979797");
// Background colours of the switches: one for each content switch when it is on, and a shared one
// for off.
const QString GameViewController::sexOnHex = QStringLiteral("FA3956");
const QString GameViewController::alcoholOnHex = QStringLiteral("FAD151");
const QString GameViewController::switchOffHex = QStringLiteral("DFDFDF");

GameViewController::GameViewController(QWidget *parent) : DefaultViewController(parent)
{
    setObjectName(screenIdentifier);
    // Lets the screen take keyboard focus, which keyPressEvent needs.
    setFocusPolicy(Qt::StrongFocus);
}

GameViewController::~GameViewController()
{
    // Observer blocks that capture this must not run once the screen is gone.
    NotificationCenter::defaultCenter().removeObserver(this);
    // The card made ahead is made without a parent in prepareNextCard, so it is freed here.
    delete spareCard.data();
}

double GameViewController::barHeight()
{
    return tallBarModel() ? tallBar : regularBar;
}

double GameViewController::cardGap()
{
    return extraGapModel() ? extraGap : regularGap;
}

QSizeF GameViewController::cardSize()
{
    // Card width is 60 % of the screen width on small screens and 71 % elsewhere, and its height
    // is 1.45 times its width; a 375-wide screen gives 266.25 by about 386.1.
    const double cw = (smallScreen() ? 0.6 : 0.71) * screenWidth();
    return {cw, 1.45 * cw};
}

// ---- life cycle

void GameViewController::viewDidLoad()
{
    DefaultViewController::viewDidLoad();
    setupView();
    const auto swipe = tiedTo(this, [this] { swipeAction(); });
    // Both directions share one action, so the direction of a swipe makes no difference.
    stage->addGestureRecognizer(SwipeGestureRecognizer(SwipeGestureRecognizer::Direction::Right, swipe));
    stage->addGestureRecognizer(SwipeGestureRecognizer(SwipeGestureRecognizer::Direction::Left, swipe));
    NotificationCenter::defaultCenter().addObserver(this, adsBannerDidShowNotification,
                                                    [this] { bannerDidShow(); });
    AnalyticsHelper::logEvent(events::openScreen, {{events::screenName, events::screenGame}});
    CommonData::shared().startPlaySession();
}

void GameViewController::viewDidAppear(bool animated)
{
    DefaultViewController::viewDidAppear(animated);
    // The arrow keys and Escape reach the screen on top.
    setFocus(Qt::OtherFocusReason);
    // Decks load only on the first appearance; later appearances only take focus.
    if (isFirstViewDidApear)
        return;
    isFirstViewDidApear = true;
    loadTexts();
    loadPunishments();
    NotificationViewController::askNotificationPermissionIfNeeded();
}

void GameViewController::viewDidLayoutSubviews()
{
    DefaultViewController::viewDidLayoutSubviews();
    navigationBar->updateBarHeight();
    // Shadows are checked after the geometry is set. The switches' shadows follow their current
    // background colour, and ensureStandardShadow keeps an effect that already matches, so a
    // layout pass does not rebuild the blur.
    layoutControls();
    ensureStandardShadow(punishButton, turquoiseColor());
    for (Button *button : {sexTextsButton.data(), alcoholTextsButton.data(), shareButton.data(), photoButton.data()})
        ensureStandardShadow(button, button->backgroundColor());
}

// ---- set-up

void GameViewController::setupView()
{
    setBackgroundColor(Qt::white);
    setupNavigationBar();
    setupPunishButton();
    setupRoundButtons();
    setupCardStage();
    // Must run after setupRoundButtons, because the switches it colours are made there.
    updateSexButton(Defaults::isSexContentEnabled());
    updateAlcoholButton(Defaults::isAlcoholContentEnabled());
}

void GameViewController::setupNavigationBar()
{
    navigationBar = new CustomNavigationBar(this);
    navigationBar->setObjectName(QStringLiteral("navigationBar"));
    navigationBar->titleLabel()->setText(QString());
    navigationBar->setBackgroundColor(Qt::white);
    navigationBar->setBlackBackArrow();
    navigationBar->setOtherAppsButton();
    navigationBar->leftAction = tiedTo(this, [this] { backButtonPress(); });
    navigationBar->rightAction = tiedTo(this, [this] { openOtherApps(); });
}

void GameViewController::setupPunishButton()
{
    punishButton = new DefaultButton(this);
    punishButton->setObjectName(QStringLiteral("punishButton"));
    setTitleForAllStates(localized(QStringLiteral("punish")).toUpper(), punishButton);
    // The title may shrink down to 60 % of its font before it is cut off.
    punishButton->setTitleMinimumScaleFactor(0.6);
    // Inert until the punishment deck is built.
    punishButton->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // A click does nothing until enablePunishButton clears the attribute set above.
    connect(punishButton, &Button::clicked, this, &GameViewController::punishButtonPress);
}

void GameViewController::setupRoundButtons()
{
    const ControlMetrics metrics = controlMetrics();
    // Each entry gives the outlet to fill, the object name, the icon name, the spoken name and the
    // slot; the loop builds all four buttons the same way.
    struct Round
    {
        QPointer<Button> *outlet;
        const char *name;
        const char *picture;
        AccessibleName spoken;
        void (GameViewController::*action)();
    };
    const Round rounds[] = {
        {&sexTextsButton, "sexTextsButton", "sexButtonIcon", AccessibleName::AdultCards,
         &GameViewController::sexTextsButtonPress},
        {&alcoholTextsButton, "alcoholTextsButton", "alcoholButtonIcon", AccessibleName::DrinkCards,
         &GameViewController::alcoholTextsButtonPress},
        {&shareButton, "shareButton", "shareButtonIcon", AccessibleName::ShareCard,
         &GameViewController::shareButtonPress},
        {&photoButton, "photoButton", "photoButtonIcon", AccessibleName::TakePhoto,
         &GameViewController::photoButtonPress},
    };
    for (const Round &round : rounds) {
        auto *button = new Button(this);
        button->setObjectName(QString::fromLatin1(round.name));
        const Image icon = Image::named(QString::fromLatin1(round.picture));
        for (const Button::State state : allStates)
            button->setImage(icon, state, Button::Rendering::Original);
        button->setAdjustsImageWhenHighlighted(false);
        button->setAccessibleName(accessibleText(round.spoken));
        button->resize(int(metrics.roundSize), int(metrics.roundSize));
        connect(button, &Button::clicked, this, round.action);
        *round.outlet = button;
    }
    // Only share and photo get a fixed colour here; the switches get theirs from updateSexButton
    // and updateAlcoholButton.
    shareButton->setBackgroundColor(navyColor());
    photoButton->setBackgroundColor(navyColor());
    // One radius for all four, from the 18+ switch's height.
    const double radius = sexTextsButton->height() / 2.0;
    for (Button *button : {sexTextsButton.data(), alcoholTextsButton.data(), shareButton.data(), photoButton.data()})
        button->setCornerRadius(radius);
    // raiseBottomButtons later replaces both values and lays the controls out again.
    alcoholBottomConstraint = metrics.firstBottom;
    shareBottomConstraint = metrics.firstBottom;
}

void GameViewController::setupCardStage()
{
    stage = new CardStage(this);
    // The stage covers the whole view and is raised above the controls; layoutControls repeats
    // both steps.
    stage->setGeometry(rect());
    stage->raise();
}

// Places the buttons from the bottom constraints. For a 375 by 812 view with the regular metrics
// and a bottom of 24, the alcohol button's top is 732 and the 18+ switch's is 660. The columns
// take 96 on each side, so the punishment button is min(260, 183) = 183 wide at x 96, and its top
// is (660 + 788) / 2 - 25 = 699.
void GameViewController::layoutControls()
{
    const ControlMetrics m = controlMetrics();
    const double w = width();
    const double h = height();
    navigationBar->setGeometry(0, 0, int(w), navigationBar->barHeight());

    const double size = m.roundSize;
    const double alcoholTop = h - alcoholBottomConstraint - size;
    const double shareTop = h - shareBottomConstraint - size;
    alcoholTextsButton->setGeometry(QRectF(m.sideMargin, alcoholTop, size, size).toRect());
    sexTextsButton->setGeometry(QRectF(m.sideMargin, alcoholTop - m.rowGap - size, size, size).toRect());
    shareButton->setGeometry(QRectF(w - m.sideMargin - size, shareTop, size, size).toRect());
    photoButton->setGeometry(QRectF(w - m.sideMargin - size, shareTop - m.rowGap - size, size, size).toRect());
    // The radius is worked out again from the height after toRect rounding, so the buttons stay
    // circles.
    const double radius = sexTextsButton->height() / 2.0;
    for (Button *button : {sexTextsButton.data(), alcoholTextsButton.data(), shareButton.data(), photoButton.data()})
        button->setCornerRadius(radius);

    // The punishment button sits between the columns, level with the middle of the rows.
    const double columns = m.sideMargin + size + 16.0;
    const double punishWidth = std::min(260.0, std::max(0.0, w - 2.0 * columns));
    const double rowsTop = sexTextsButton->y();
    const double rowsBottom = alcoholTop + size;
    const double punishTop = (rowsTop + rowsBottom) / 2.0 - m.punishHeight / 2.0;
    punishButton->setGeometry(QRectF((w - punishWidth) / 2.0, punishTop, punishWidth, m.punishHeight).toRect());

    stage->setGeometry(rect());
    stage->raise();
}

// ---- the switches

void GameViewController::updateSexButton(bool on)
{
    // The shadow is replaced directly, not through ensureStandardShadow, because the colour has
    // just changed.
    const QColor color = colorFromHex(on ? sexOnHex : switchOffHex);
    sexTextsButton->setBackgroundColor(color);
    // A screen reader announces the switch with its state.
    sexTextsButton->setCheckable(true);
    sexTextsButton->setChecked(on);
    addStandardShadow(sexTextsButton, color);
    sexTextsButton->update();
}

void GameViewController::updateAlcoholButton(bool on)
{
    const QColor color = colorFromHex(on ? alcoholOnHex : switchOffHex);
    alcoholTextsButton->setBackgroundColor(color);
    alcoholTextsButton->setCheckable(true);
    alcoholTextsButton->setChecked(on);
    addStandardShadow(alcoholTextsButton, color);
    alcoholTextsButton->update();
}

void GameViewController::sexTextsButtonPress()
{
    // Flips the stored setting; GameDeck reads it on each nextText, so the change applies from the
    // next deal.
    const bool on = !Defaults::isSexContentEnabled();
    Defaults::setIsSexContentEnabled(on);
    updateSexButton(on);
    AnalyticsHelper::logEvent(events::adult);
    AnalyticsHelper::logEvent(events::adultClicked);
}

void GameViewController::alcoholTextsButtonPress()
{
    const bool on = !Defaults::isAlcoholContentEnabled();
    Defaults::setIsAlcoholContentEnabled(on);
    updateAlcoholButton(on);
    AnalyticsHelper::logEvent(events::drunk);
    AnalyticsHelper::logEvent(events::alkoClicked);
}

// ---- the other buttons and the bar

void GameViewController::shareButtonPress()
{
    shareCurrentText();
    AnalyticsHelper::logEvent(events::share);
    AnalyticsHelper::logEvent(events::shareClicked);
}

void GameViewController::photoButtonPress()
{
    openCamera();
    AnalyticsHelper::logEvent(events::photo);
    AnalyticsHelper::logEvent(events::cameraClicked);
}

void GameViewController::punishButtonPress()
{
    // Reached only once the punishment deck has enabled the button, or through the P key's own
    // check.
    nextPunishment();
    AnalyticsHelper::logEvent(events::punishment);
    AnalyticsHelper::logEvent(events::punishmentClicked);
}

void GameViewController::swipeAction()
{
    swipeToNextText();
}

void GameViewController::bannerDidShow()
{
    raiseBottomButtons();
}

void GameViewController::backButtonPress()
{
    AnalyticsHelper::logEvent(events::backFromGame);
    AnalyticsHelper::logEvent(events::backClicked);
    // Without a navigation controller the events are logged and nothing else happens.
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

void GameViewController::enablePunishButton()
{
    // Undoes the transparency set in setupPunishButton, so clicks and the P key reach the button.
    punishButton->setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void GameViewController::showError(const QString &message)
{
    // The alert is shown later through the scheduler, not inside the deck call that reported the
    // error; the message is captured by value.
    Environment::current().scheduler().async(this, [this, message] { showAlert(message, this); });
}

void GameViewController::shareCurrentText()
{
    const QString address = Environment::current().deployment().string(QStringLiteral("appStorePageLink"));
    const QUrl link(address, QUrl::StrictMode);
    // Sharing does nothing unless the configured link parses strictly as a non-empty absolute URL
    // with a host.
    if (address.isEmpty() || !link.isValid() || link.isRelative() || link.host().isEmpty())
        return;
    present(new ShareSheetController(currentTextForShare, link), true);
}

void GameViewController::openCamera()
{
    // Without a camera the press only logs its events.
    if (!Camera::shared().isAvailable())
        return;
    auto *picker = new ImagePickerController();
    // Cancelling and finishing both dismiss the picker; finishing also saves the picture.
    const auto dismiss = tiedTo(picker, [picker] { picker->dismiss(true); });
    picker->didCancel = dismiss;
    picker->didFinishPicking = [dismiss](const QImage &image) {
        dismiss();
        savePhoto(image);
    };
    present(picker, true);
}

void GameViewController::savePhoto(const QImage &image)
{
    // The album writes the picture as a JPEG at full quality; a picture that cannot be
    // encoded leaves nothing behind.
    if (image.isNull())
        return;
    PhotoAlbum::shared().saveInBackground(image);
}

void GameViewController::openOtherApps()
{
    // The event is logged even when there is no navigation controller to push onto.
    AnalyticsHelper::logEvent(events::otherGames);
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    // Pushes only when the storyboard returns a controller; release passes ownership to the
    // navigation controller.
    if (std::unique_ptr<ViewController> other = mainStoryboard().instantiateViewController(
            OtherAppsViewController::viewControllerIdentifier))
        navigation->pushViewController(other.release(), true);
}

void GameViewController::raiseBottomButtons()
{
    // A second notification finds both constraints raised and skips the layout.
    if (shareBottomConstraint == raisedBottomConstant && alcoholBottomConstraint == raisedBottomConstant)
        return;
    shareBottomConstraint = raisedBottomConstant;
    alcoholBottomConstraint = raisedBottomConstant;
    layoutControls();
}

// ---- cards

QList<CardTextView *> GameViewController::cardViews() const
{
    // Empty until setupCardStage has made the stage.
    return stage ? stage->cards() : QList<CardTextView *>();
}

CardStage *GameViewController::cardStage() const
{
    return stage;
}

bool GameViewController::isUserInteractionEnabled() const
{
    return stage && stage->isUserInteractionEnabled();
}

void GameViewController::dismissCardsOnScreen(bool *found)
{
    const QList<CardTextView *> cards = cardViews();
    // Reports whether any card was on screen, for swipeToNextText to choose between dealing at
    // once and waiting.
    if (found)
        *found = !cards.isEmpty();
    // Each card's dismissal is scheduled, so the cards leave after this call returns.
    for (CardTextView *card : cards)
        Environment::current().scheduler().async(card, [card] { card->dismissCard(); });
}

void GameViewController::showTextCard(CardEntity *text)
{
    dismissCardsOnScreen();
    const double w = screenWidth();
    const QSizeF size = cardSize();
    const double top = barHeight() + cardGap();
    // The tilt of the card made ahead was drawn when it was made.
    const double tilt = spareCard && spareTilt ? *spareTilt : drawTilt();
    // A statement starts 30 px past the right edge at its resting top and slides in to the centre.
    CardTextView *card = takeCard(QRectF(w + 30.0, top, size.width(), size.height()).toRect(), tilt);
    card->configureText(text, card->width());
    presentCard(card, QPointF(w / 2.0, top + card->height() / 2.0), true);
}

void GameViewController::showPunishmentCard(CardEntity *punish)
{
    dismissCardsOnScreen();
    const double w = screenWidth();
    const QSizeF size = cardSize();
    const double top = barHeight() + cardGap();
    // A punishment starts 10 px below the screen, untilted, and rises to the same resting centre.
    // drawTilt never gives 0, so the card made ahead never fits a punishment and is replaced.
    CardTextView *card = takeCard(
        QRectF((w - size.width()) / 2.0, screenHeight() + 10.0, size.width(), size.height())
            .toRect(),
        0.0);
    card->configurePunishment(punish, card->width());
    presentCard(card, QPointF(w / 2.0, top + card->height() / 2.0), false);
}

double GameViewController::drawTilt()
{
    // A whole number of degrees from -6 to 6, never 0.
    std::uint32_t r = 0;
    // Redraws while the draw is 6, the only value mapping to 0; a draw of 2 gives -4 and 12 gives
    // 6.
    do
        r = Environment::current().random().uniform(13);
    while (r == 6);
    return double(int(r) - 6);
}

CardTextView *GameViewController::takeCard(const QRect &frame, double tilt)
{
    // The spare card and its tilt are cleared before the check, so neither is used for two deals.
    CardTextView *card = spareCard;
    spareCard = nullptr;
    const std::optional<double> madeAt = spareTilt;
    spareTilt.reset();
    // Reused only when its size and tilt match exactly; its position is reset to the frame.
    if (card && card->size() == frame.size() && madeAt == tilt) {
        card->setGeometry(frame);
        return card;
    }
    // A spare that does not fit is freed; deleting null does nothing.
    delete card;
    // Made and painted now, as the one made ahead would have been: the deal then paints
    // only its picture and text, the same way every time.
    card = new CardTextView(frame);
    card->setLayerShadow(colorFromHex(cardShadowHex));
    card->setRotation(tilt);
    if (stage)
        stage->prepareCard(card);
    return card;
}

void GameViewController::prepareNextCard()
{
    // Nothing is made while a spare waits, before the stage exists, or after the screen has left
    // the navigation stack.
    if (spareCard || !stage || hasLeftStack())
        return;
    // Where a statement enters from, so that its size comes out the same to the pixel.
    const QSizeF size = cardSize();
    spareCard = new CardTextView(
        QRectF(screenWidth() + 30.0, barHeight() + cardGap(), size.width(), size.height())
            .toRect());
    spareCard->setLayerShadow(colorFromHex(cardShadowHex));
    // The next statement's tilt is drawn now, so that the card is turned while nothing moves.
    spareTilt = drawTilt();
    spareCard->setRotation(*spareTilt);
    stage->prepareCard(spareCard);
}

void GameViewController::presentCard(CardTextView *card, const QPointF &restingCenter, bool statement)
{
    // However quickly picks follow one another, the stage holds the new card and at most one
    // other, the last one sent away; older cards still on their way out go at once (in
    // normal play there is none).
    const QList<CardTextView *> older = cardViews();
    // Every card but the last one listed is stopped and removed; with three cards on stage, the
    // first two go and the third keeps leaving.
    for (qsizetype i = 0; i + 1 < older.size(); ++i) {
        Animation::stop(older[i], "center"); // an entry cut short ends like any other
        older[i]->removeFromSuperview();
    }
    stage->addCard(card);
    if (statement)
        card->nextAction = tiedTo(this, [this] { statementNextAction(); });
    else
        card->nextAction = tiedTo(this, [this] { punishmentNextAction(); });
    // Counts this entry and blocks touches until every entering card has arrived.
    ++enteringCards;
    stage->setUserInteractionEnabled(false);
    AnimationOptions options;
    options.duration = cardAnimationDuration;
    const auto entered = [this, statement](bool finished) {
        // A card sent away while still entering ends its entry too; touches come back once
        // no card is entering.
        enteringCards = std::max(0, enteringCards - 1);
        if (enteringCards == 0) {
            stage->setUserInteractionEnabled(true);
            // Nothing moves until the next deal: its card is made now, so that the deal only
            // picks, counts and fills it.
            Environment::current().scheduler().async(this, [this] { prepareNextCard(); });
        }
        // The rate prompt can appear only after a statement's entry has finished.
        if (statement && finished)
            CommonData::shared().showRateViewIfNeeded();
    };
    Animation::animateProperty(card, "center", restingCenter, options, tiedTo(this, entered));
}

bool GameViewController::hasLeftStack() const
{
    // Without a navigation controller the screen counts as still on the stack.
    const NavigationController *navigation = navigationController();
    if (!navigation)
        return false;
    const QList<ViewController *> screens = navigation->viewControllers();
    // True once this controller is no longer among the stack's controllers, so scheduled deals
    // stop.
    return std::find(screens.begin(), screens.end(), this) == screens.end();
}

void GameViewController::statementNextAction()
{
    AnalyticsHelper::logEvent(events::nextTask);
    // Only a statement counts as a played task; a punishment's next action deals a statement
    // without counting one.
    CommonData::shared().countTaskPlayed();
    Environment::current().scheduler().after(nextCardDelay, this, [this] {
        if (!hasLeftStack())
            nextText();
    });
}

void GameViewController::punishmentNextAction()
{
    Environment::current().scheduler().after(nextCardDelay, this, [this] {
        if (!hasLeftStack())
            nextText();
    });
}

void GameViewController::swipeToNextText()
{
    // Swipes are ignored while a card is entering, because touches are off then.
    if (!isUserInteractionEnabled())
        return;
    bool found = false;
    dismissCardsOnScreen(&found);
    // With no card on screen the statement is dealt at once; otherwise after the delay, so the
    // dismissed card can leave first.
    if (!found) {
        nextText();
        return;
    }
    Environment::current().scheduler().after(nextCardDelay, this, [this] {
        if (!hasLeftStack())
            nextText();
    });
}

// ---- keyboard

bool GameViewController::acceptsKeys() const
{
    // Keys act only on the visible top screen of a navigation stack that is not moving.
    if (!isAppeared())
        return false;
    if (const NavigationController *navigation = navigationController())
        if (navigation->topViewController() != this || navigation->isTransitioning())
            return false;
    // Nothing presented over the game (an alert, the share sheet, the camera), and no rate
    // prompt laid over it.
    if (const auto *host = qobject_cast<const Window *>(window()))
        if (host->topmostViewController() != host->rootViewController())
            return false;
    // A rate prompt held in the shared data also blocks keys.
    return CommonData::shared().rateView.isNull();
}

std::optional<QRectF> GameViewController::closeUpArea() const
{
    // No area while keys are not accepted.
    if (!acceptsKeys())
        return std::nullopt;
    const QSizeF size = cardSize();
    const QRectF card(QPointF((screenWidth() - size.width()) / 2.0, barHeight() + cardGap()), size);
    // A card tilted by six degrees reaches about seven hundredths of its width further out,
    // and its shadow a little more.
    const double margin = 0.09 * size.width();
    // For a card 266 wide the margin is about 24 on every side.
    const QRectF area = card.adjusted(-margin, -margin, margin, margin);
    const QWidget *top = window();
    // Mapped into the top-level window's coordinates.
    return QRectF(mapTo(top, area.topLeft()), area.size());
}

void GameViewController::keyPressEvent(QKeyEvent *event)
{
    if (!acceptsKeys()) {
        DefaultViewController::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The same as a swipe: nothing while a card enters. A key held down is one swipe; its
        // repeats would deal card after card that nobody reads.
        if (!keyRepeat.isRepeat(event))
            swipeAction();
        // Arrow keys are accepted even when they repeat or are ignored, so they never reach the
        // base class.
        event->accept();
        return;
    case Qt::Key_P:
        // The punishment button, which the close-up of a TV leaves out of sight.
        if (!keyRepeat.isRepeat(event) && punishButton && punishButton->isVisible() &&
            !punishButton->testAttribute(Qt::WA_TransparentForMouseEvents))
            punishButtonPress();
        event->accept();
        return;
    case Qt::Key_Escape:
    case Qt::Key_Back:
        // The bar's back button, which does not react while a card enters either.
        if (isUserInteractionEnabled())
            backButtonPress();
        event->accept();
        return;
    default:
        // Other keys go to the base class.
        DefaultViewController::keyPressEvent(event);
    }
}

void GameViewController::keyReleaseEvent(QKeyEvent *event)
{
    // Tells the repeat tracker that the key is up, so its next press counts as new.
    keyRepeat.released(event);
    DefaultViewController::keyReleaseEvent(event);
}

} // namespace vexlo
