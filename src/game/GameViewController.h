#pragma once

#include "game/GameDeck.h"
#include "ui/DefaultViewController.h"
#include "ui/KeyRepeat.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

namespace vexlo {

class Button;
class CardStage;
class CardTextView;
class CustomNavigationBar;
class DefaultButton;

// The screen the game is played on: one card at a time below a white bar, the punishment
// button and four round buttons (the 18+ and alcohol switches, share, camera). The card's
// own next button or a swipe deals the next statement; statements slide in from the right
// with a small random tilt, punishments rise from below, and the card on screen leaves by
// the left edge. While a card enters the screen ignores touches.
//
// The menu creates it from the storyboard ("gameViewController"), sets the chosen pack ids
// and pushes it. Children: "navigationBar", "punishButton", "sexTextsButton",
// "alcoholTextsButton", "shareButton", "photoButton" and the card layer "cardStage".
class GameViewController : public DefaultViewController, public GameDeckScreen
{
    Q_OBJECT

public:
    explicit GameViewController(QWidget *parent = nullptr);
    ~GameViewController() override;

    static const QString screenIdentifier;
    // Posted when an advertising banner shows at the bottom; nothing in the game posts it.
    static const QString adsBannerDidShowNotification;
    static const QString cardShadowHex;
    static const QString sexOnHex;
    static const QString alcoholOnHex;
    static const QString switchOffHex;
    static constexpr double cardAnimationDuration = 0.35;
    static constexpr double nextCardDelay = 0.35;
    static constexpr double raisedBottomConstant = 64.0;

    // Outlets.
    QPointer<CustomNavigationBar> navigationBar;
    QPointer<DefaultButton> punishButton;
    QPointer<Button> sexTextsButton;
    QPointer<Button> alcoholTextsButton;
    QPointer<Button> shareButton;
    QPointer<Button> photoButton;
    // Distances of the alcohol switch and the share button from the bottom edge, in points.
    double alcoholBottomConstraint = 0.0;
    double shareBottomConstraint = 0.0;

    // The deck, and its fields under the names the menu and the screen use.
    GameDeck deck{*this};
    QList<qint32> &selectedTextPacksId = deck.selectedTextPacksId;
    QList<qint32> &selectedPunishPacksId = deck.selectedPunishPacksId;
    std::vector<Text *> &actualTexts = deck.actualTexts;
    std::vector<Punish *> &actualPunisments = deck.actualPunisments;
    QString &currentTextForShare = deck.currentTextForShare;
    bool isFirstViewDidApear = false;

    // Actions.
    void sexTextsButtonPress();
    void alcoholTextsButtonPress();
    void shareButtonPress();
    void photoButtonPress();
    void punishButtonPress();
    void swipeAction();
    void bannerDidShow();
    void backButtonPress();

    // Operations.
    void setupView();
    void updateSexButton(bool on);
    void updateAlcoholButton(bool on);
    void showTextCard(CardEntity *text) override;
    void showPunishmentCard(CardEntity *punish) override;
    void showError(const QString &message) override;
    void enablePunishButton() override;
    void swipeToNextText();
    void shareCurrentText();
    void openCamera();
    // Saves the picture into the photo album on the background queue; touches no screen.
    static void savePhoto(const QImage &image);
    void openOtherApps();
    void raiseBottomButtons();

    void loadTexts() { deck.loadTexts(); }
    void loadPunishments() { deck.loadPunishments(); }
    void nextText() { deck.nextText(); }
    void nextPunishment() { deck.nextPunishment(); }

    // The cards on screen, bottom to top (a leaving card until it is removed).
    QList<CardTextView *> cardViews() const;
    CardStage *cardStage() const;
    // False while a card enters: the screen then ignores every touch.
    bool isUserInteractionEnabled() const;

    // Card size and place for the current device (points).
    static double barHeight();
    static double cardGap();
    static QSizeF cardSize();

    // The card's place at rest with room for its tilt and shadow, while the game has the
    // screen to itself: what a room reads on a TV, shown alone and enlarged.
    std::optional<QRectF> closeUpArea() const override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void setupNavigationBar();
    void setupPunishButton();
    void setupRoundButtons();
    void setupCardStage();
    void layoutControls();
    void dismissCardsOnScreen(bool *found = nullptr);
    void presentCard(CardTextView *card, const QPointF &restingCenter, bool statement);
    // A card with that frame and tilt for the next deal, painted but for its picture and
    // text: the one made ahead when it fits, else a new one.
    CardTextView *takeCard(const QRect &frame, double tilt);
    // A statement's tilt: a whole number of degrees from -6 to 6, never 0.
    static double drawTilt();
    // Makes the next deal's card, empty, and lets the stage paint it while nothing moves.
    void prepareNextCard();
    void statementNextAction();
    void punishmentNextAction();
    bool acceptsKeys() const;
    // Popped from its navigation stack: the screen is on its way out, and a pick that falls
    // due now would count a statement nobody sees.
    bool hasLeftStack() const;

    QPointer<CardStage> stage;
    // Cards still sliding in; the screen takes touches again when none is left.
    int enteringCards = 0;
    // The card made ahead of the next deal; it has no parent until it is dealt.
    QPointer<CardTextView> spareCard;
    // The tilt the card made ahead was turned by.
    std::optional<double> spareTilt;
    KeyRepeat keyRepeat;
};

} // namespace vexlo
