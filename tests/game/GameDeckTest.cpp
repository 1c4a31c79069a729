/*
 * Exercises GameDeck, which loads the statements and punishments of the chosen packs in the app's
 * language, deals one of the least-shown cards through the test's scripted random source, and
 * saves show counts as it deals. A RecordingScreen stands in for the game screen and captures
 * every card shown, every error and every enabling of the punish button. Fixture helpers write
 * Text and Punish rows and read counts back after a relaunch. The later tests mix the player's own
 * cards, added through OwnCards, into the same decks through the own pack ids.
 */
#include "VexloTest.h"
#include "content/CoreDataManager.h"
#include "content/OwnCardEntity.h"
#include "content/OwnCards.h"
#include "content/OwnPack.h"
#include "content/Pack_punish.h"
#include "content/Pack_text.h"
#include "content/Punish.h"
#include "content/Text.h"
#include "game/GameDeck.h"
#include "settings/Defaults.h"

#include <QSet>

#include <map>
#include <set>

namespace vexlo::testing {
namespace {

// Records what the deck shows, as the game screen would.
struct RecordingScreen : GameDeckScreen
{
    // punishButtonEnabled counts calls, so a second enabling would show as 2.
    std::vector<QString> errors;
    int punishButtonEnabled = 0;

    // Shipped cards, as their own type; the player's cards apart.
    std::vector<Text *> texts;
    std::vector<Punish *> punishments;
    std::vector<CardEntity *> shown;
    std::vector<CardEntity *> shownPunishments;

    void showTextCard(CardEntity *card) override
    {
        shown.push_back(card);
        if (auto *text = dynamic_cast<Text *>(card))
            texts.push_back(text);
    }
    void showPunishmentCard(CardEntity *card) override
    {
        shownPunishments.push_back(card);
        if (auto *punish = dynamic_cast<Punish *>(card))
            punishments.push_back(punish);
    }
    void showError(const QString &message) override { errors.push_back(message); }
    void enablePunishButton() override { ++punishButtonEnabled; }
};

// levelOrCategory becomes a Text's level or a Punish's category. The defaults are English, level
// or category 1, and count 0.
struct Card
{
    qint32 id;
    qint32 pack;
    QString locale = QStringLiteral("en");
    qint32 levelOrCategory = 1;
    qint32 showCount = 0;
};

class GameDeckTest : public VexloTest
{
protected:
    void SetUp() override
    {
        VexloTest::SetUp();
        Defaults::setSelectedAppTranslate(QStringLiteral("EN"));
    }

    void addTexts(std::initializer_list<Card> cards)
    {
        for (const Card &c : cards) {
            Text *t = Text::create();
            t->setText_id(c.id);
            t->setPack_id(c.pack);
            t->setLocale(c.locale);
            t->setLevel(c.levelOrCategory);
            // The text "statement N" lets later checks identify a card by its text as well as by
            // its id.
            t->setText(QStringLiteral("statement %1").arg(c.id));
            t->setShow_count(c.showCount);
        }
        // One save covers the whole batch; the ASSERT only returns from this helper, not from the
        // test.
        ASSERT_TRUE(CoreDataManager::shared().saveContext());
    }

    void addPunishments(std::initializer_list<Card> cards)
    {
        for (const Card &c : cards) {
            Punish *p = Punish::create();
            p->setPunish_id(c.id);
            p->setPack_id(c.pack);
            p->setLocale(c.locale);
            p->setCategory_id(c.levelOrCategory);
            p->setShow_count(c.showCount);
        }
        ASSERT_TRUE(CoreDataManager::shared().saveContext());
    }

    // Ids of the statements shown so far.
    std::vector<qint32> shownTextIds() const
    {
        std::vector<qint32> ids;
        for (Text *t : screen.texts)
            ids.push_back(t->text_id());
        return ids;
    }

    // Show counts as stored in the file, read after a fresh launch.
    std::map<qint32, qint32> storedTextCounts()
    {
        // Relaunches first, so the counts come from a fresh load of the store rather than from
        // objects the deck changed in memory.
        relaunch();
        std::map<qint32, qint32> counts;
        for (Text *t : CoreDataManager::shared().mainContext().fetch<Text>({QStringLiteral("Text"), {}, {}}).objects)
            counts[t->text_id()] = t->show_count();
        return counts;
    }

    RecordingScreen screen;
};

TEST_F(GameDeckTest, KPicksOfAKCardDeckShowEveryCardOnce)
{
    // Five cards over two packs. loadTexts deals one and the four nextText calls deal the rest, so
    // every card reaches count 1 before any repeats.
    addTexts({{1, 10}, {2, 10}, {3, 10}, {4, 11}, {5, 11}});
    GameDeck deck(screen);
    deck.selectedTextPacksId = {10, 11};
    deck.loadTexts(); // deals the first card at once
    for (int i = 0; i < 4; ++i)
        deck.nextText();
    const std::vector<qint32> shown = shownTextIds();
    EXPECT_EQ(std::set<qint32>(shown.begin(), shown.end()), (std::set<qint32>{1, 2, 3, 4, 5}));
    // The sixth pick starts a second round.
    deck.nextText();
    // A sixth deal starts a second round without adding rows: the store still holds five texts.
    EXPECT_EQ(storedTextCounts().size(), 5u);
    EXPECT_TRUE(screen.errors.empty());
}

TEST_F(GameDeckTest, OnlyTheLeastShownAreEligibleAndTheChoiceIsUniformAmongThem)
{
    // Card 1 starts at 2 and cards 2 and 3 at 0. The first draw has bound 2 and value 1, picking
    // card 3; the second has bound 1, leaving only card 2.
    addTexts({{1, 10, QStringLiteral("en"), 1, 2}, {2, 10}, {3, 10}});
    random().script({1, 0});
    GameDeck deck(screen);
    deck.selectedTextPacksId = {10};
    deck.loadTexts();
    deck.nextText();
    // Two ties at count 0: the random source was asked for [0, 2), then for [0, 1).
    EXPECT_EQ(shownTextIds(), (std::vector<qint32>{3, 2}));
    EXPECT_EQ(random().bounds(), (std::vector<std::uint32_t>{2, 1}));
    // Counts are now 2, 1, 1: cards 2 and 3 come round again before card 1.
    deck.nextText();
    deck.nextText();
    const std::vector<qint32> shown = shownTextIds();
    EXPECT_EQ(std::set<qint32>(shown.begin() + 2, shown.end()), (std::set<qint32>{2, 3}));
    // After two more deals every card sits at 2.
    EXPECT_EQ(storedTextCounts(), (std::map<qint32, qint32>{{1, 2}, {2, 2}, {3, 2}}));
}

TEST_F(GameDeckTest, AllCardsAtTheSameCountAreEligibleAgain)
{
    // All three cards tie at count 2, so the first deal asks for a bound of 3.
    addTexts({{1, 10, QStringLiteral("en"), 1, 2}, {2, 10, QStringLiteral("en"), 1, 2}, {3, 10, QStringLiteral("en"), 1, 2}});
    GameDeck deck(screen);
    deck.selectedTextPacksId = {10};
    deck.loadTexts();
    EXPECT_EQ(random().bounds(), (std::vector<std::uint32_t>{3}));
}

TEST_F(GameDeckTest, CountsAreSavedAtOnceAndCarryOverToTheNextGame)
{
    addTexts({{1, 10}, {2, 10}, {3, 10}});
    {
        GameDeck first(screen);
        first.selectedTextPacksId = {10};
        // The first game deals two cards, one in loadTexts and one in nextText, so the counts sum
        // to 2 and one card stays at 0.
        first.loadTexts();
        first.nextText();
    }
    const auto afterFirstGame = storedTextCounts();
    int shownOnce = 0;
    for (const auto &[id, count] : afterFirstGame)
        shownOnce += count;
    EXPECT_EQ(shownOnce, 2);

    // The next game shows the card the first game left out.
    qint32 waiting = 0;
    for (const auto &[id, count] : afterFirstGame)
        if (count == 0)
            waiting = id;
    RecordingScreen next;
    // A new deck reads the saved counts, so its first deal is the one card still at 0.
    GameDeck second(next);
    second.selectedTextPacksId = {10};
    second.loadTexts();
    ASSERT_EQ(next.texts.size(), 1u);
    EXPECT_EQ(next.texts[0]->text_id(), waiting);
}

TEST_F(GameDeckTest, AdultStatementsAndPunishmentsStayOutUntilSwitchedOn)
{
    // Statement levels 3 and up and punishment category 2 count as 18+ in this test; with the
    // switch off only levels 1–2 and categories 1 and 3 are dealt.
    addTexts({{1, 10, QStringLiteral("en"), 1}, {2, 10, QStringLiteral("en"), 2},
              {3, 10, QStringLiteral("en"), 3}, {4, 10, QStringLiteral("en"), 4}});
    addPunishments({{1, 15, QStringLiteral("en"), 1}, {2, 15, QStringLiteral("en"), 2},
                    {3, 15, QStringLiteral("en"), 3}});
    GameDeck deck(screen);
    deck.selectedTextPacksId = {10};
    deck.selectedPunishPacksId = {15};
    deck.loadTexts();
    deck.loadPunishments();
    for (int i = 0; i < 7; ++i) {
        deck.nextText();
        deck.nextPunishment();
    }
    for (Text *t : screen.texts)
        EXPECT_LT(t->level(), 3);
    for (Punish *p : screen.punishments)
        EXPECT_NE(p->category_id(), 2);
    std::set<qint32> categories;
    for (Punish *p : screen.punishments)
        categories.insert(p->category_id());
    EXPECT_EQ(categories, (std::set<qint32>{1, 3}));

    // Switched on, the 18+ cards were never counted, so they come first.
    Defaults::setIsSexContentEnabled(true);
    deck.nextText();
    deck.nextText();
    deck.nextPunishment();
    EXPECT_GE(screen.texts[8]->level(), 3);
    EXPECT_GE(screen.texts[9]->level(), 3);
    EXPECT_EQ(screen.punishments.back()->category_id(), 2);
}

TEST_F(GameDeckTest, NothingHappensWhenEveryCardIsFilteredOut)
{
    // Every card here is 18+. Nothing is dealt, no error is shown, and the counts stay at 0.
    addTexts({{1, 10, QStringLiteral("en"), 3}, {2, 10, QStringLiteral("en"), 5}});
    addPunishments({{1, 15, QStringLiteral("en"), 2}});
    GameDeck deck(screen);
    deck.selectedTextPacksId = {10};
    deck.selectedPunishPacksId = {15};
    deck.loadTexts();
    deck.loadPunishments();
    deck.nextPunishment();
    EXPECT_TRUE(screen.texts.empty());
    EXPECT_TRUE(screen.punishments.empty());
    EXPECT_TRUE(screen.errors.empty());
    EXPECT_EQ(storedTextCounts(), (std::map<qint32, qint32>{{1, 0}, {2, 0}}));
}

TEST_F(GameDeckTest, SharedPoolsJoinOnlyThroughTheirKindsPacks)
{
    // Pack −1 is a shared pool. Statement pack 19 brings in the pool's statements and punishment
    // pack 15 brings in the pool's punishments. Text 4 sits in the pool but is Russian, so it
    // never joins.
    addTexts({{1, 19}, {2, -1}, {3, 15}, {4, -1, QStringLiteral("ru")}, {5, 10, QStringLiteral("ru")}});
    addPunishments({{1, 15}, {2, -1}, {3, 20}});
    const struct
    {
        QList<qint32> texts, punishments;
        std::set<qint32> textIds, punishIds;
    } cases[] = {
        {{19}, {15}, {1, 2}, {1, 2}},
        {{15}, {20}, {3}, {3}}, // 15 is no statement pool pack, 20 no punishment pool pack
        {{15, 19, 19}, {20, 15}, {1, 2, 3}, {1, 2, 3}},
    };
    for (const auto &c : cases) {
        RecordingScreen s;
        GameDeck deck(s);
        deck.selectedTextPacksId = c.texts;
        deck.selectedPunishPacksId = c.punishments;
        deck.loadTexts();
        deck.loadPunishments();
        std::set<qint32> textIds, punishIds;
        for (Text *t : deck.actualTexts)
            textIds.insert(t->text_id());
        for (Punish *p : deck.actualPunisments)
            punishIds.insert(p->punish_id());
        EXPECT_EQ(textIds, c.textIds);
        EXPECT_EQ(punishIds, c.punishIds);
        // Ids are collected in a set, so the size check catches a card added twice through the
        // repeated pack 19.
        EXPECT_EQ(deck.actualTexts.size(), c.textIds.size()); // a repeated pack adds nothing
    }
}

TEST_F(GameDeckTest, TheLanguageCodeIsLowerCasedAndMustMatch)
{
    // The app language is lower-cased before matching, so "EN" finds "en", while a card stored as
    // "EN" matches nothing. With DE no card matches.
    addTexts({{1, 10, QStringLiteral("en")}, {2, 10, QStringLiteral("ru")}, {3, 10, QStringLiteral("EN")}});
    const struct
    {
        QString language;
        std::vector<qint32> ids;
    } cases[] = {{QStringLiteral("EN"), {1}}, {QStringLiteral("RU"), {2}}, {QStringLiteral("DE"), {}}};
    for (const auto &c : cases) {
        Defaults::setSelectedAppTranslate(c.language);
        GameDeck deck(screen);
        deck.selectedTextPacksId = {10};
        deck.loadTexts();
        std::vector<qint32> ids;
        for (Text *t : deck.actualTexts)
            ids.push_back(t->text_id());
        EXPECT_EQ(ids, c.ids) << c.language.toStdString();
    }
}

TEST_F(GameDeckTest, ErrorsAreShownForNoCardsAndForAFailedFetch)
{
    addTexts({{1, 10}});
    {
        GameDeck deck(screen);
        // The deck is given no pack, and the next deck is given no app language; both end with the
        // same no-cards message.
        deck.loadTexts(); // no pack chosen
    }
    Environment::current().userDefaults().removeObject(Defaults::keySelectedAppTranslate);
    {
        GameDeck deck(screen);
        deck.selectedTextPacksId = {10};
        deck.loadTexts(); // no language
    }
    ASSERT_EQ(screen.errors.size(), 2u);
    EXPECT_EQ(screen.errors[0].toUtf8(),
              QByteArray("\xD0\xA1ould not find the cards with the specified parameters"));
    EXPECT_EQ(screen.errors[1], screen.errors[0]);
    EXPECT_TRUE(screen.texts.empty());

    // A store whose Text table cannot be read fails the fetch.
    CoreDataManager::shared().mainContext().persistentStore().database().exec("DROP TABLE Text");
    GameDeck deck(screen);
    deck.selectedTextPacksId = {10};
    deck.loadTexts();
    EXPECT_EQ(screen.errors.back(), QLatin1String("Error Fetch Request"));
}

TEST_F(GameDeckTest, ThePunishButtonIsEnabledOnTheMainQueueOnlyWhenThereArePunishments)
{
    // The only punishment is in pack 16. Pack 99 finds nothing, so nothing is posted and the count
    // stays 0.
    addPunishments({{1, 16}});
    {
        GameDeck empty(screen);
        empty.selectedPunishPacksId = {99};
        empty.loadPunishments();
        clock().runPending();
        EXPECT_EQ(screen.punishButtonEnabled, 0);
    }
    {
        GameDeck gone(screen);
        gone.selectedPunishPacksId = {16};
        gone.loadPunishments();
    }
    // The enabling was posted by a deck that has since been destroyed, and running it afterwards
    // has no effect on the screen.
    clock().runPending(); // the deck that posted it is gone: nothing happens
    EXPECT_EQ(screen.punishButtonEnabled, 0);

    GameDeck deck(screen);
    deck.selectedPunishPacksId = {16};
    deck.loadPunishments();
    // The enabling waits for the pending queue; it is not called inside loadPunishments.
    EXPECT_EQ(screen.punishButtonEnabled, 0);
    clock().runPending();
    EXPECT_EQ(screen.punishButtonEnabled, 1);
}

TEST_F(GameDeckTest, ShareTextFollowsTheLastStatementAndACountNeverWraps)
{
    // The count starts at the largest qint32, so dealing the card again tests that the count does
    // not overflow.
    addTexts({{1, 10, QStringLiteral("en"), 1, 2147483647}});
    // A row with no id and no text; it reads back with id 0, which is the {0, 0} entry below.
    Text *blank = Text::create();
    blank->setPack_id(11);
    blank->setLocale(QStringLiteral("en"));
    blank->setLevel(1);
    ASSERT_TRUE(CoreDataManager::shared().saveContext());
    addPunishments({{1, 15}});

    GameDeck deck(screen);
    deck.selectedTextPacksId = {10};
    deck.selectedPunishPacksId = {15};
    deck.loadTexts();
    EXPECT_EQ(deck.currentTextForShare, QLatin1String("statement 1"));
    deck.loadPunishments();
    deck.nextPunishment();
    // Dealing a punishment leaves currentTextForShare on the last statement.
    EXPECT_EQ(deck.currentTextForShare, QLatin1String("statement 1")); // punishments keep it
    deck.nextText();
    // A card at the maximum count stays there instead of wrapping negative, and the saved value
    // matches.
    EXPECT_EQ(screen.texts.back()->show_count(), 2147483647);
    EXPECT_EQ(storedTextCounts(), (std::map<qint32, qint32>{{0, 0}, {1, 2147483647}}));

    RecordingScreen other;
    GameDeck blankDeck(other);
    blankDeck.selectedTextPacksId = {11};
    blankDeck.loadTexts();
    ASSERT_EQ(other.texts.size(), 1u);
    // A statement with no text is still dealt, and the share text is then empty.
    EXPECT_TRUE(blankDeck.currentTextForShare.isEmpty());
}

// ---- the player's own cards

class OwnCardDeckTest : public GameDeckTest
{
protected:
    // The count is set and saved after the add. If OwnCards refuses the text, the failure is
    // recorded and null is returned.
    OwnCardEntity *addOwn(OwnCardKind kind, const char *text, bool adult = false, qint32 count = 0)
    {
        OwnCardEntity *card = OwnCards().add(kind, QString::fromUtf8(text), adult).card;
        EXPECT_NE(card, nullptr) << text;
        if (card) {
            card->setShow_count(count);
            EXPECT_TRUE(CoreDataManager::shared().saveContext());
        }
        return card;
    }

    // Compares ignoring order and repeats, for checks on which cards were shown rather than how
    // often.
    static QSet<QString> setOf(const std::vector<CardEntity *> &cards)
    {
        const QStringList texts = textsOf(cards);
        return QSet<QString>(texts.begin(), texts.end());
    }

    static QStringList textsOf(const std::vector<CardEntity *> &cards)
    {
        QStringList list;
        for (const CardEntity *card : cards)
            list << card->text();
        return list;
    }

    void addPack(qint32 id, bool selected, const QString &locale = QStringLiteral("en"))
    {
        Pack_text *pack = Pack_text::create();
        pack->setPack_text_id(id);
        pack->setLocale(locale);
        pack->setIs_select(selected);
        ASSERT_TRUE(CoreDataManager::shared().saveContext());
    }

    static constexpr qint32 ownStatements = OwnPack::statementPackId;
    static constexpr qint32 ownPunishments = OwnPack::punishmentPackId;
};

TEST_F(OwnCardDeckTest, OwnCardsOfATickedPackAreDealtLeastShownFirstWithTheShippedOnes)
{
    // The shipped cards sit at 2 and the own cards at 1 and 2, so the own card one behind is dealt
    // first and becomes the share text.
    addTexts({{1, 10, QStringLiteral("en"), 1, 2}, {2, 10, QStringLiteral("en"), 1, 2}});
    addOwn(OwnCardKind::Statement, "mine, one behind", false, 1);
    addOwn(OwnCardKind::Statement, "mine, shown twice", false, 2);
    GameDeck deck(screen);
    deck.selectedTextPacksId = {10, ownStatements};
    deck.loadTexts();
    ASSERT_EQ(textsOf(screen.shown), QStringList{QStringLiteral("mine, one behind")});
    EXPECT_EQ(deck.currentTextForShare, QLatin1String("mine, one behind"));
    // The ties of the next round, shipped and own alike, once each.
    for (int i = 0; i < 4; ++i)
        deck.nextText();
    // After the first deal all four cards tie at 2, so the next four deals show each of them once.
    const QStringList round = textsOf(screen.shown).mid(1);
    EXPECT_EQ(QSet<QString>(round.begin(), round.end()),
              (QSet<QString>{QStringLiteral("statement 1"), QStringLiteral("statement 2"),
                             QStringLiteral("mine, shown twice"), QStringLiteral("mine, one behind")}));

    // Their counts are saved like any card's.
    relaunch();
    // Each own card ends at 3: the one behind went 1 → 2 → 3 and the other 2 → 3.
    for (const OwnCardEntity *card : OwnCards().cards(OwnCardKind::Statement))
        EXPECT_EQ(card->show_count(), 3) << card->text().toStdString();

    // Not ticked: the player's cards stay out.
    RecordingScreen other;
    // Without the own statement pack id the own cards are not loaded; only the two shipped ones
    // are dealt, one on load and one on nextText.
    GameDeck shippedOnly(other);
    shippedOnly.selectedTextPacksId = {10};
    shippedOnly.loadTexts();
    shippedOnly.nextText();
    EXPECT_TRUE(shippedOnly.ownTexts.empty());
    EXPECT_EQ(other.texts.size(), 2u);
}

TEST_F(OwnCardDeckTest, OwnCardsPlayInEveryLanguageAndFollowTheAdultSwitch)
{
    // The only shipped card is Russian. The own cards carry no language, so they play whatever the
    // app language is.
    addTexts({{1, 10, QStringLiteral("ru")}});
    addOwn(OwnCardKind::Statement, "plain statement");
    addOwn(OwnCardKind::Statement, "adult statement", true);
    addOwn(OwnCardKind::Punishment, "plain punishment <X>");
    addOwn(OwnCardKind::Punishment, "adult punishment", true);
    for (const char *language : {"RU", "EN", "DE", "ES", "IT"}) {
        Defaults::setSelectedAppTranslate(QString::fromLatin1(language));
        Defaults::setIsSexContentEnabled(false);
        RecordingScreen s;
        GameDeck deck(s);
        deck.selectedTextPacksId = {ownStatements};
        deck.selectedPunishPacksId = {ownPunishments};
        deck.loadTexts();
        deck.loadPunishments();
        clock().runPending();
        EXPECT_TRUE(s.errors.empty()) << language;
        // Own punishments exist, so the button is enabled exactly once after the queue runs.
        EXPECT_EQ(s.punishButtonEnabled, 1) << language;
        for (int i = 0; i < 3; ++i) {
            deck.nextText();
            deck.nextPunishment();
        }
        // 18+ off: only the plain ones, and the 18+ cards were never counted.
        EXPECT_EQ(setOf(s.shown),
                  QSet<QString>{QStringLiteral("plain statement")})
            << language;
        EXPECT_EQ(setOf(s.shownPunishments),
                  QSet<QString>{QStringLiteral("plain punishment <X>")})
            << language;
        // The 18+ own cards were held at 0 while the plain ones climbed, so each is the next card
        // dealt.
        Defaults::setIsSexContentEnabled(true);
        deck.nextText();
        deck.nextPunishment();
        EXPECT_EQ(s.shown.back()->text(), QLatin1String("adult statement")) << language;
        EXPECT_EQ(s.shownPunishments.back()->text(), QLatin1String("adult punishment")) << language;
    }
}

TEST_F(OwnCardDeckTest, AnOwnPackTickedAloneWithoutCardsGivesTheUsualNoCardsMessage)
{
    // Shipped cards exist but only the empty own packs are ticked. A single errorNoCards is
    // recorded, nothing is dealt, and the punish button stays off.
    addTexts({{1, 10}});
    addPunishments({{1, 15}});
    GameDeck deck(screen);
    deck.selectedTextPacksId = {ownStatements};
    deck.selectedPunishPacksId = {ownPunishments};
    deck.loadTexts();
    deck.loadPunishments();
    clock().runPending();
    EXPECT_EQ(screen.errors, std::vector<QString>{GameDeck::errorNoCards});
    EXPECT_TRUE(screen.shown.empty());
    EXPECT_EQ(screen.punishButtonEnabled, 0);
}

TEST_F(OwnCardDeckTest, ANewCardStartsAtTheLowestCountOfTheDeckItWouldJoin)
{
    // With nothing in the store the starting count is 0.
    EXPECT_EQ(GameDeck::startingShowCount(OwnCardKind::Statement), 0); // nothing at all

    // Packs 10 and 19 are ticked in English, 11 is not ticked, and 12 is Russian. Only texts 1, 2
    // and 6 count, at 7, 9 and 5, so the lowest is 5. Text 6 counts through pool pack 19 even
    // though it is 18+.
    addPack(10, true);
    addPack(11, false);
    addPack(19, true);
    addPack(12, true, QStringLiteral("ru"));
    addTexts({{1, 10, QStringLiteral("en"), 1, 7},
              {2, 10, QStringLiteral("en"), 1, 9},
              {3, 11, QStringLiteral("en"), 1, 1},  // a pack not ticked
              {4, 12, QStringLiteral("ru"), 1, 0},  // another language
              {5, 10, QStringLiteral("ru"), 1, 0},  // another language in a ticked pack
              {6, -1, QStringLiteral("en"), 3, 5}}); // the shared pool of pack 19, 18+ or not
    addPunishments({{1, 15, QStringLiteral("en"), 1, 4}});
    EXPECT_EQ(GameDeck::startingShowCount(OwnCardKind::Statement), 5);
    // The punishment at count 4 is in no ticked punishment pack, so the punishment start stays 0.
    EXPECT_EQ(GameDeck::startingShowCount(OwnCardKind::Punishment), 0); // no punishment pack ticked

    addOwn(OwnCardKind::Statement, "an older card of mine", false, 6);
    // Own cards count as part of the deck: one at 6 leaves the lowest at 5, while one at 2 lowers
    // it to 2.
    EXPECT_EQ(GameDeck::startingShowCount(OwnCardKind::Statement), 5);
    addOwn(OwnCardKind::Statement, "a card of mine at 2", false, 2);
    EXPECT_EQ(GameDeck::startingShowCount(OwnCardKind::Statement), 2);

    // A card at that count comes up in the round under way, and then waits its turn.
    Defaults::setIsSexContentEnabled(true);
    // The switch is on so that text 6 plays. The fresh card starts at 2, tying with the other own
    // card at 2.
    OwnCardEntity *fresh = addOwn(OwnCardKind::Statement, "just written", false,
                                  GameDeck::startingShowCount(OwnCardKind::Statement));
    GameDeck deck(screen);
    deck.selectedTextPacksId = {10, 19, ownStatements};
    deck.loadTexts();
    deck.nextText();
    // The two cards at 2 are the first two dealt, one on load and one on nextText, and each moves
    // to 3.
    EXPECT_EQ(setOf(screen.shown),
              (QSet<QString>{QStringLiteral("a card of mine at 2"), QStringLiteral("just written")}));
    for (int i = 0; i < 2; ++i)
        deck.nextText(); // both climb to 4 together, one deal each per round
    // At 3 both are still below every other card (5, 6, 7, 9), so the next two deals are them
    // again, leaving each at 4.
    EXPECT_EQ(fresh->show_count(), 4);
    EXPECT_EQ(textsOf(screen.shown).count(QStringLiteral("just written")), 2);
}

} // namespace
} // namespace vexlo::testing
