#pragma once

#include "content/CardFile.h"

#include <QList>
#include <QObject>
#include <QString>

#include <vector>

namespace vexlo {

class CardEntity;
class OwnCardEntity;
class Text;
class Punish;

// What the deck asks of the game screen. A card is a shipped one (`Text`, `Punish`) or one
// the player wrote (`OwnText`, `OwnPunish`); the screen shows both alike.
class GameDeckScreen
{
public:
    virtual ~GameDeckScreen() = default;
    virtual void showTextCard(CardEntity *text) = 0;
    virtual void showPunishmentCard(CardEntity *punish) = 0;
    virtual void showError(const QString &message) = 0;
    // Makes the punishment button respond to touches.
    virtual void enablePunishButton() = 0;
};

// The statements and punishments of one game: built from the chosen packs in the current
// content language, dealt least-shown first with a uniform choice among the ties, each
// dealt card counted and saved at once so the rotation carries on from game to game.
// When the player's own pack of a kind is among the chosen ids (`OwnPack`'s ids), the cards
// they wrote join the deck of that kind under the same rule, whatever the language.
class GameDeck : public QObject
{
public:
    explicit GameDeck(GameDeckScreen &screen);
    ~GameDeck();

    // Packs whose choice also brings in the shared pool (pack id -1) of their kind.
    static const QList<qint32> sharedPoolTextPackIds;
    static const QList<qint32> sharedPoolPunishPackIds;
    static const QString errorFetchRequest;
    static const QString errorNoCards;

    QList<qint32> selectedTextPacksId;
    QList<qint32> selectedPunishPacksId;

    std::vector<Text *> actualTexts;
    std::vector<Punish *> actualPunisments;
    // The player's own cards in the deck, dealt after the shipped ones in deck order.
    std::vector<OwnCardEntity *> ownTexts;
    std::vector<OwnCardEntity *> ownPunishments;
    QString currentTextForShare;

    void loadTexts();
    void loadPunishments();
    void nextText();
    void nextPunishment();

    // The show count a card the player writes now starts at: the lowest count of the deck
    // of its kind as a game would build it now (the ticked packs in the current language,
    // with their shared pool, and the player's cards of that kind); 0 for an empty deck. So
    // the new card comes up in the next round without being dealt over and over until it
    // catches up.
    static qint32 startingShowCount(OwnCardKind kind);

private:
    GameDeckScreen &screen;
    // Scratch lists of the least-shown cards, kept to spare an allocation per deal.
    std::vector<CardEntity *> ties;
};

} // namespace vexlo
