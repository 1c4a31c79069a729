#include "GameDeck.h"

#include "CoreDataManager.h"
#include "Defaults.h"
#include "Environment.h"
#include "Punish.h"
#include "Text.h"

#include <limits>

namespace vexlo {
namespace {

constexpr qint32 sharedPoolPackId = -1;

FetchRequest deckRequest(const QString &entityName, const QList<qint32> &packIds,
                         const QList<qint32> &sharedPoolPackIds)
{
    std::vector<Predicate> packs;
    for (qint32 id : packIds) {
        packs.push_back(Predicate::equals(QStringLiteral("pack_id"), id));
        if (sharedPoolPackIds.contains(id))
            packs.push_back(Predicate::equals(QStringLiteral("pack_id"), sharedPoolPackId));
    }
    const QString locale = Defaults::selectedAppTranslate().toLower();
    return FetchRequest{entityName,
                        Predicate::allOf({Predicate::anyOf(std::move(packs)),
                                          Predicate::equals(QStringLiteral("locale"), locale)}),
                        {}};
}

// One of the least-shown cards that `keep` lets through, chosen uniformly; nullptr when
// none is left. One pass over the deck that collects the ties in deck order, so a deal
// stays cheap on a deck of any size.
template <class Card, class Keep>
Card *pickLeastShown(const std::vector<Card *> &deck, Keep keep, std::vector<Card *> &ties)
{
    ties.clear();
    qint32 least = std::numeric_limits<qint32>::max();
    for (Card *card : deck) {
        const qint32 count = card->show_count();
        if (count > least || !keep(*card))
            continue;
        if (count < least) {
            least = count;
            ties.clear();
        }
        ties.push_back(card);
    }
    if (ties.empty())
        return nullptr;
    return ties[Environment::current().random().uniform(std::uint32_t(ties.size()))];
}

// Counts the deal and saves it. A count at the largest value stays there.
void countShown(CardEntity &card)
{
    if (card.show_count() < std::numeric_limits<qint32>::max())
        card.setShow_count(card.show_count() + 1);
    CoreDataManager::shared().saveContext();
}

} // namespace

const QList<qint32> GameDeck::sharedPoolTextPackIds{10, 18, 19, 20, 21};
const QList<qint32> GameDeck::sharedPoolPunishPackIds{15, 16, 17, 18, 19};
const QString GameDeck::errorFetchRequest = QStringLiteral("Error Fetch Request");
// The first letter is the Cyrillic capital Es (U+0421).
const QString GameDeck::errorNoCards =
    QStringLiteral("\u0421ould not find the cards with the specified parameters");

GameDeck::GameDeck(GameDeckScreen &screen) : screen(screen) {}

GameDeck::~GameDeck() = default;

void GameDeck::loadTexts()
{
    FetchResult<Text> result = CoreDataManager::shared().mainContext().fetch<Text>(
        deckRequest(QStringLiteral("Text"), selectedTextPacksId, sharedPoolTextPackIds));
    if (!result.ok()) {
        screen.showError(errorFetchRequest);
        return;
    }
    if (result.objects.empty()) {
        screen.showError(errorNoCards);
        return;
    }
    actualTexts = std::move(result.objects);
    nextText();
}

void GameDeck::loadPunishments()
{
    FetchResult<Punish> result = CoreDataManager::shared().mainContext().fetch<Punish>(
        deckRequest(QStringLiteral("Punish"), selectedPunishPacksId, sharedPoolPunishPackIds));
    if (!result.ok() || result.objects.empty())
        return;
    actualPunisments = std::move(result.objects);
    std::weak_ptr<int> alive = lifetime;
    GameDeckScreen *target = &screen;
    Environment::current().scheduler().async([alive, target] {
        if (!alive.expired())
            target->enablePunishButton();
    });
}

void GameDeck::nextText()
{
    if (actualTexts.empty())
        return;
    const bool adult = Defaults::isSexContentEnabled();
    Text *card = pickLeastShown(
        actualTexts, [adult](const Text &t) { return adult || t.level() < 3; }, textTies);
    if (!card)
        return;
    screen.showTextCard(card);
    countShown(*card);
    currentTextForShare = card->text().isNull() ? QStringLiteral("") : card->text();
}

void GameDeck::nextPunishment()
{
    if (actualPunisments.empty())
        return;
    const bool adult = Defaults::isSexContentEnabled();
    Punish *card = pickLeastShown(
        actualPunisments, [adult](const Punish &p) { return adult || p.category_id() != 2; },
        punishTies);
    if (!card)
        return;
    screen.showPunishmentCard(card);
    countShown(*card);
}

} // namespace vexlo
