/*
 * Builds and deals the two decks of a game. loadTexts and loadPunishments fetch the shipped cards
 * of the selected packs in the current locale through deckRequest, add the player's own cards when
 * the own pack id is selected, and store both in GameDeck's vectors. nextText and nextPunishment
 * then choose a card with pickLeastShown, pass it to the screen, and raise and save its count
 * through countShown. loadTexts reports failures to the screen and deals the first statement at
 * once; loadPunishments fails silently and only enables the punishment button once its deck has
 * cards. The next calls do nothing until a load has filled their deck.
 */
#include "game/GameDeck.h"

#include "content/CoreDataManager.h"
#include "content/OwnPack.h"
#include "content/OwnPunish.h"
#include "content/OwnText.h"
#include "content/Pack_punish.h"
#include "content/Pack_text.h"
#include "content/Punish.h"
#include "content/Text.h"
#include "core/Environment.h"
#include "settings/Defaults.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace vexlo {
namespace {

// The pack_id carried by the cards of a shared pool; deckRequest asks for it next to any selected
// pack listed in the shared-pool ids.
constexpr qint32 sharedPoolPackId = -1;

// Matches a card whose pack_id equals any selected id, plus the shared pool for each selected id
// in the shared list, and whose locale equals the chosen translation. For example, ids {18, 3}
// with 18 in the shared list give pack_id 18, -1 or 3. Two shared ids add -1 twice, which does not
// change what anyOf matches.
FetchRequest deckRequest(const QString &entityName, const QList<qint32> &packIds,
                         const QList<qint32> &sharedPoolPackIds)
{
    std::vector<Predicate> packs;
    for (qint32 id : packIds) {
        packs.push_back(Predicate::equals(QStringLiteral("pack_id"), id));
        if (sharedPoolPackIds.contains(id))
            packs.push_back(Predicate::equals(QStringLiteral("pack_id"), sharedPoolPackId));
    }
    // The app's chosen translation is lowercased before it is compared with each card's locale.
    const QString locale = Defaults::selectedAppTranslate().toLower();
    return FetchRequest{entityName,
                        Predicate::allOf({Predicate::anyOf(std::move(packs)),
                                          Predicate::equals(QStringLiteral("locale"), locale)}),
                        {}};
}

// The player's cards of one kind; they belong to no language.
std::vector<OwnCardEntity *> ownCards(OwnCardKind kind)
{
    // Own cards are fetched with no predicate, so every card of the kind comes back whatever its
    // language; those marked deleted are dropped below.
    const EntityDescription &entity = kind == OwnCardKind::Statement
                                          ? OwnText::entityDescription()
                                          : OwnPunish::entityDescription();
    FetchResult<OwnCardEntity> result =
        CoreDataManager::shared().mainContext().fetch<OwnCardEntity>({entity.name, {}, {}});
    std::vector<OwnCardEntity *> cards;
    for (OwnCardEntity *card : result.objects)
        if (!card->isDeleted())
            cards.push_back(card);
    return cards;
}

// One of the least-shown cards that `keep` lets through, chosen uniformly; nullptr when
// none is left. One pass over the deck (the shipped cards, then the player's) that collects
// the ties in deck order, so a deal stays cheap on a deck of any size.
template <class Card, class Keep>
CardEntity *pickLeastShown(const std::vector<Card *> &deck, const std::vector<OwnCardEntity *> &own,
                           Keep keep, std::vector<CardEntity *> &ties)
{
    ties.clear();
    // Starting at the largest value lets the first card that passes set the minimum, and a card at
    // the largest count can still be picked.
    qint32 least = std::numeric_limits<qint32>::max();
    const auto consider = [&](CardEntity *card) {
        const qint32 count = card->show_count();
        // A card above the current minimum is skipped before `keep` is called, so the filter runs
        // only on candidates.
        if (count > least || !keep(*card))
            return;
        // A lower count starts the ties again; for counts 2, 1, 1, 3 in deck order the ties end as
        // the two cards at 1.
        if (count < least) {
            least = count;
            ties.clear();
        }
        ties.push_back(card);
    };
    for (Card *card : deck)
        consider(card);
    for (OwnCardEntity *card : own)
        consider(card);
    if (ties.empty())
        return nullptr;
    // The random index is drawn over the number of ties, so every tied card has the same chance.
    return ties[Environment::current().random().uniform(std::uint32_t(ties.size()))];
}

// Counts the deal and saves it at once; the wait for the disk is left to the background, so
// the deal does not hold up the card's entry. A count at the largest value stays there.
void countShown(CardEntity &card)
{
    // Without this check the increment would overflow at the largest qint32.
    if (card.show_count() < std::numeric_limits<qint32>::max())
        card.setShow_count(card.show_count() + 1);
    CoreDataManager::shared().saveContextSyncingLater();
}

} // namespace

const QList<qint32> GameDeck::sharedPoolTextPackIds{10, 18, 19, 20, 21};
const QList<qint32> GameDeck::sharedPoolPunishPackIds{15, 16, 17, 18, 19};
// Shown when the statement fetch fails; errorNoCards is shown when the fetch succeeds but neither
// deck part has a card.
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
    std::vector<OwnCardEntity *> own;
    if (selectedTextPacksId.contains(OwnPack::statementPackId))
        own = ownCards(OwnCardKind::Statement);
    if (result.objects.empty() && own.empty()) {
        screen.showError(errorNoCards);
        return;
    }
    // The decks are replaced only after both checks pass, so a failed load leaves the earlier
    // decks as they were.
    actualTexts = std::move(result.objects);
    ownTexts = std::move(own);
    nextText();
}

void GameDeck::loadPunishments()
{
    FetchResult<Punish> result = CoreDataManager::shared().mainContext().fetch<Punish>(
        deckRequest(QStringLiteral("Punish"), selectedPunishPacksId, sharedPoolPunishPackIds));
    // A failed fetch or an empty deck returns silently and leaves the punishment button inert.
    if (!result.ok())
        return;
    std::vector<OwnCardEntity *> own;
    if (selectedPunishPacksId.contains(OwnPack::punishmentPackId))
        own = ownCards(OwnCardKind::Punishment);
    if (result.objects.empty() && own.empty())
        return;
    actualPunisments = std::move(result.objects);
    ownPunishments = std::move(own);
    GameDeckScreen *target = &screen;
    // The button is enabled later through the scheduler, with only the screen pointer captured.
    Environment::current().scheduler().async(this, [target] { target->enablePunishButton(); });
}

void GameDeck::nextText()
{
    if (actualTexts.empty() && ownTexts.empty())
        return;
    // With adult content off, only cards whose level is below 3 pass; the setting is read afresh
    // at each deal.
    const bool adult = Defaults::isSexContentEnabled();
    CardEntity *card = pickLeastShown(
        actualTexts, ownTexts, [adult](const CardEntity &t) { return adult || t.level() < 3; },
        ties);
    // When the filter lets no card through, nothing is shown and the share text keeps its last
    // value.
    if (!card)
        return;
    screen.showTextCard(card);
    countShown(*card);
    // A null text is stored as an empty string.
    currentTextForShare = card->text().isNull() ? QStringLiteral("") : card->text();
}

void GameDeck::nextPunishment()
{
    if (actualPunisments.empty() && ownPunishments.empty())
        return;
    // With adult content off, cards of category 2 are left out; a punishment does not change the
    // share text.
    const bool adult = Defaults::isSexContentEnabled();
    CardEntity *card = pickLeastShown(
        actualPunisments, ownPunishments,
        [adult](const CardEntity &p) { return adult || p.category_id() != 2; }, ties);
    if (!card)
        return;
    screen.showPunishmentCard(card);
    countShown(*card);
}

// Static, so it rebuilds the selection from each stored pack's is_select flag in the current
// locale rather than from a deck's selected lists.
qint32 GameDeck::startingShowCount(OwnCardKind kind)
{
    const bool statements = kind == OwnCardKind::Statement;
    const QString locale = Defaults::selectedAppTranslate().toLower();
    ManagedObjectContext &context = CoreDataManager::shared().mainContext();
    QList<qint32> packIds;
    if (statements) {
        for (const Pack_text *pack :
             context
                 .fetch<Pack_text>({Pack_text::entityDescription().name,
                                    Predicate::equals(QStringLiteral("locale"), locale),
                                    {}})
                 .objects)
            if (pack->is_select())
                packIds.push_back(pack->pack_text_id());
    } else {
        for (const Pack_punish *pack :
             context
                 .fetch<Pack_punish>({Pack_punish::entityDescription().name,
                                      Predicate::equals(QStringLiteral("locale"), locale),
                                      {}})
                 .objects)
            if (pack->is_select())
                packIds.push_back(pack->pack_punish_id());
    }
    // An optional rather than the largest qint32, so an empty deck gives 0.
    std::optional<qint32> least;
    const auto consider = [&least](const CardEntity *card) {
        // Deleted cards are skipped in both the shipped and own lists.
        if (!card->isDeleted() && (!least || card->show_count() < *least))
            least = card->show_count();
    };
    // With no pack ticked, the shipped fetch is skipped and only the player's own cards count.
    if (!packIds.isEmpty()) {
        FetchResult<CardEntity> shipped = context.fetch<CardEntity>(
            statements ? deckRequest(QStringLiteral("Text"), packIds, sharedPoolTextPackIds)
                       : deckRequest(QStringLiteral("Punish"), packIds, sharedPoolPunishPackIds));
        for (const CardEntity *card : shipped.objects)
            consider(card);
    }
    for (const OwnCardEntity *card : ownCards(kind))
        consider(card);
    // Negative counts are clamped; for counts 4, 2, 7 it returns 2, for -3 it returns 0.
    return std::max<qint32>(0, least.value_or(0));
}

} // namespace vexlo
