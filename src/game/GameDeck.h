#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace vexlo {

class Text;
class Punish;

// What the deck asks of the game screen.
class GameDeckScreen
{
public:
    virtual ~GameDeckScreen() = default;
    virtual void showTextCard(Text *text) = 0;
    virtual void showPunishmentCard(Punish *punish) = 0;
    virtual void showError(const QString &message) = 0;
    // Makes the punishment button respond to touches.
    virtual void enablePunishButton() = 0;
};

// The statements and punishments of one game: built from the chosen packs in the current
// content language, dealt least-shown first with a uniform choice among the ties, each
// dealt card counted and saved at once so the rotation carries on from game to game.
class GameDeck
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
    QString currentTextForShare;

    void loadTexts();
    void loadPunishments();
    void nextText();
    void nextPunishment();

private:
    GameDeckScreen &screen;
    // Scratch lists of the least-shown cards, kept to spare an allocation per deal.
    std::vector<Text *> textTies;
    std::vector<Punish *> punishTies;
    // Deferred work checks this to do nothing once the deck is gone.
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
};

} // namespace vexlo
