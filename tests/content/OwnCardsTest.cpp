#include "content/OwnCards.h"

#include "VexloTest.h"
#include "content/ContentImport.h"
#include "content/CoreDataManager.h"
#include "content/OwnCardEntity.h"
#include "content/Pack_text.h"
#include "content/Text.h"
#include "settings/Defaults.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <SQLiteCpp/Database.h>

namespace vexlo::testing {
namespace {

const QByteArray packText = R"([{"id": "10", "name": "general_en"}])";
const QByteArray texts = R"([
  {"id": "1", "pack_id": "10", "level": "1", "locale": "en", "text": "Never have I ever sung."}
])";

QStringList textsOf(const std::vector<OwnCardEntity *> &cards)
{
    QStringList list;
    for (const OwnCardEntity *card : cards)
        list << card->text();
    return list;
}

CardFileContents contentsOf(std::initializer_list<std::pair<OwnCardKind, const char *>> cards)
{
    CardFileContents contents;
    for (const auto &[kind, text] : cards)
        contents.cards.push_back({kind, QString::fromUtf8(text), false, {}, {}, {}});
    return contents;
}

class OwnCardsTest : public VexloTest
{
protected:
    void SetUp() override
    {
        VexloTest::SetUp();
        Defaults::setSelectedAppTranslate(QStringLiteral("EN"));
        putBundleFile(QStringLiteral("content/pack_text.json"), packText);
        putBundleFile(QStringLiteral("content/text.json"), texts);
        ASSERT_TRUE(CoreDataManager::shared().importContent());
        markContentVersion();
    }

    QString mirrorPath() const { return OwnCards().mirrorFilePath(); }

    // A player's cards, ticks and a deal: two statements (one 18+) and a punishment.
    void writeSomeCards()
    {
        OwnCards own;
        ASSERT_TRUE(
            own.add(OwnCardKind::Statement, QStringLiteral("Never have I ever coded."), false)
                .card);
        OwnCardEntity *adult =
            own.add(OwnCardKind::Statement, QStringLiteral("Never have I ever kissed."), true).card;
        ASSERT_TRUE(adult);
        ASSERT_TRUE(
            own.add(OwnCardKind::Punishment, QStringLiteral("Dance <A> seconds."), false).card);
        ASSERT_TRUE(own.setSelected(OwnCardKind::Statement, true));
        adult->setShow_count(4); // dealt, as the deck saves it
        ASSERT_TRUE(CoreDataManager::shared().saveContext());
    }
    void expectSomeCards()
    {
        OwnCards own;
        const std::vector<OwnCardEntity *> statements = own.cards(OwnCardKind::Statement);
        ASSERT_EQ(textsOf(statements), (QStringList{QStringLiteral("Never have I ever kissed."),
                                                    QStringLiteral("Never have I ever coded.")}));
        EXPECT_TRUE(statements[0]->isAdult());
        EXPECT_EQ(statements[0]->level(), 3); // what the deal's 18+ rule reads
        EXPECT_FALSE(statements[1]->isAdult());
        EXPECT_EQ(statements[0]->show_count(), 4);
        EXPECT_TRUE(statements[0]->locale().isNull()); // every language
        EXPECT_EQ(textsOf(own.cards(OwnCardKind::Punishment)),
                  QStringList{QStringLiteral("Dance <A> seconds.")});
        EXPECT_TRUE(own.isSelected(OwnCardKind::Statement));
        EXPECT_FALSE(own.isSelected(OwnCardKind::Punishment));
    }
    void damageStore()
    {
        Environment::install(nullptr);
        QFile store(QDir(dataDir()).filePath(QLatin1String(CoreDataManager::storeFileName)));
        ASSERT_TRUE(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
        store.write(QByteArray(8192, 'x'));
        store.close();
        relaunch();
    }
    SQLite::Database openDirectly()
    {
        return SQLite::Database(
            QDir(dataDir()).filePath(QLatin1String(CoreDataManager::storeFileName)).toStdString(),
            SQLite::OPEN_READWRITE);
    }
};

TEST_F(OwnCardsTest, CardsAreAddedEditedDeletedAndBroughtBackNewestFirst)
{
    OwnCards own;
    EXPECT_TRUE(own.cards(OwnCardKind::Statement).empty());
    EXPECT_FALSE(QFile::exists(mirrorPath())) << "no file for a player who never wrote a card";

    OwnCardEntity *first =
        own.add(OwnCardKind::Statement, QStringLiteral(" first\u0007 "), false).card;
    OwnCardEntity *second = own.add(OwnCardKind::Statement, QStringLiteral("second"), true).card;
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->text(), QStringLiteral("first")); // kept cleaned
    EXPECT_EQ(textsOf(own.cards(OwnCardKind::Statement)),
              (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    EXPECT_TRUE(own.cards(OwnCardKind::Punishment).empty());

    EXPECT_EQ(own.add(OwnCardKind::Statement, QStringLiteral(" \n\u200b "), false).error,
              CardFileError::BlankCard);
    const CardFitCheck shortOnly = [](OwnCardKind, const QString &text) { return text.size() < 8; };
    EXPECT_EQ(
        own.add(OwnCardKind::Punishment, QStringLiteral("too long here"), false, shortOnly).error,
        CardFileError::CardTooLong);
    EXPECT_EQ(own.update(first, QStringLiteral("too long here"), false, shortOnly),
              CardFileError::CardTooLong);
    EXPECT_EQ(own.update(first, QStringLiteral(""), false), CardFileError::BlankCard);
    EXPECT_EQ(first->text(), QStringLiteral("first")); // a refused edit changes nothing

    EXPECT_EQ(own.update(first, QStringLiteral("first, edited"), true), CardFileError::None);
    first->setShow_count(2);
    const std::optional<CardFileCard> removed = own.remove(first);
    ASSERT_TRUE(removed);
    EXPECT_EQ(textsOf(own.cards(OwnCardKind::Statement)), QStringList{QStringLiteral("second")});

    relaunch(); // saved at once: the deletion is in the file
    EXPECT_EQ(textsOf(OwnCards().cards(OwnCardKind::Statement)),
              QStringList{QStringLiteral("second")});

    // A card brought back keeps its id unless a card written since has taken it.
    OwnCardEntity *punishment =
        OwnCards().add(OwnCardKind::Punishment, QStringLiteral("p"), false).card;
    const std::optional<CardFileCard> removedPunishment = OwnCards().remove(punishment);
    OwnCardEntity *newer = OwnCards().add(OwnCardKind::Punishment, QStringLiteral("q"), false).card;
    ASSERT_TRUE(removedPunishment && newer);
    EXPECT_NE(OwnCards().restore(*removedPunishment)->ownId(), newer->ownId());
    // Undo brings it back as it was: text, 18+, count, time and place in the list.
    OwnCardEntity *back = OwnCards().restore(*removed);
    EXPECT_EQ(back->show_count(), 2);
    EXPECT_TRUE(back->isAdult());
    relaunch();
    const std::vector<OwnCardEntity *> cards = OwnCards().cards(OwnCardKind::Statement);
    EXPECT_EQ(textsOf(cards),
              (QStringList{QStringLiteral("second"), QStringLiteral("first, edited")}));
    EXPECT_EQ(cards[1]->show_count(), 2);
    EXPECT_EQ(cards[1]->ownId(), removed->id);
    EXPECT_EQ(cards[1]->created_at(), removed->created);

    // The copy beside the store holds the same, and only the store's owner may read it.
    const CardFileReadResult kept = CardFile::readFile(mirrorPath(), {}, CardFile::keptLimits);
    ASSERT_FALSE(kept.problem);
    ASSERT_EQ(kept.contents.cards.size(), 4u); // two statements, two punishments
    EXPECT_EQ(QFileInfo(mirrorPath()).permissions() &
                  (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              0);
}

TEST_F(OwnCardsTest, CardsTicksAndCountsSurviveANewContentVersion)
{
    writeSomeCards();
    setBundleInfo(
        QJsonObject{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("9.9")}});
    ASSERT_TRUE(updateContentIfVersionChanged()); // the shipped content is wiped and loaded again
    expectSomeCards();
    relaunch();
    expectSomeCards();
    // The shipped content was reloaded all the same.
    EXPECT_EQ(CoreDataManager::shared()
                  .mainContext()
                  .fetch<Text>({QStringLiteral("Text"), {}, {}})
                  .objects.size(),
              1u);
}

TEST_F(OwnCardsTest, AStoreSetAsideOrLostGetsTheCardsBackFromTheirCopy)
{
    for (const bool damaged : {true, false}) {
        SCOPED_TRACE(damaged ? "store damaged and set aside" : "store file deleted");
        writeSomeCards();
        relaunch(); // the count of the last deal reaches the copy at the next launch
        CoreDataManager::shared().mainContext();
        if (damaged) {
            damageStore();
        } else {
            Environment::install(nullptr);
            for (const char *suffix : {"", "-wal", "-shm", "-checked"})
                QFile::remove(QDir(dataDir()).filePath(
                    QLatin1String(CoreDataManager::storeFileName) + QLatin1String(suffix)));
            relaunch();
        }
        updateContentIfVersionChanged();
        EXPECT_TRUE(CoreDataManager::shared().storeWasReset() ||
                    CoreDataManager::shared().storeWasCreated());
        expectSomeCards();
        relaunch(); // and the new store file holds them now
        expectSomeCards();

        // Start over for the next round.
        Environment::install(nullptr);
        QDir(dataDir()).removeRecursively();
        relaunch();
        ASSERT_TRUE(CoreDataManager::shared().importContent());
    }
}

TEST_F(OwnCardsTest, ADamagedCopyIsSetAsideAndTheStoreKeepsItsCards)
{
    writeSomeCards();
    // A healthy store with a broken copy: the copy is written again from the store.
    QFile mirror(mirrorPath());
    Environment::install(nullptr);
    ASSERT_TRUE(mirror.open(QIODevice::WriteOnly | QIODevice::Truncate));
    mirror.write("{not json");
    mirror.close();
    relaunch();
    expectSomeCards();
    EXPECT_FALSE(CardFile::readFile(mirrorPath(), {}, CardFile::keptLimits).problem);

    // A lost store and a broken copy: nothing to bring back, and the copy is kept aside
    // rather than overwritten.
    Environment::install(nullptr);
    ASSERT_TRUE(mirror.open(QIODevice::WriteOnly | QIODevice::Truncate));
    mirror.write("{not json");
    mirror.close();
    damageStore();
    EXPECT_TRUE(OwnCards().cards(OwnCardKind::Statement).empty());
    EXPECT_EQ(QDir(dataDir()).entryList({QStringLiteral("own_cards.json.damaged-*")}).size(), 1);
}

TEST_F(OwnCardsTest, TheCopyCatchesUpWithTheStoreAtTheNextLaunch)
{
    writeSomeCards();
    // A deal raises a count and saves only the store; a run may end before the copy is
    // written. The next launch brings the copy up to date.
    OwnCards().cards(OwnCardKind::Punishment).front()->setShow_count(9);
    ASSERT_TRUE(CoreDataManager::shared().saveContext());
    relaunch();
    CoreDataManager::shared().mainContext();
    const CardFileReadResult kept = CardFile::readFile(mirrorPath(), {}, CardFile::keptLimits);
    ASSERT_FALSE(kept.problem);
    EXPECT_EQ(kept.contents.cards.back().showCount, 9);

    damageStore();
    EXPECT_EQ(OwnCards().cards(OwnCardKind::Punishment).front()->show_count(), 9);
}

TEST_F(OwnCardsTest, AnImportAddsOnlyNewCardsAndAllOrNothing)
{
    OwnCards own;
    ASSERT_TRUE(
        own.add(OwnCardKind::Statement, QStringLiteral("Never have I ever coded."), false).card);
    const CardFileContents file = contentsOf({
        {OwnCardKind::Statement, "  never HAVE i ever   coded. "}, // already there
        {OwnCardKind::Punishment, "Never have I ever coded."},     // another kind: new
        {OwnCardKind::Statement, "Never have I ever flown."},
        {OwnCardKind::Statement, "never have I ever flown."}, // twice in the file: added once
    });
    const OwnCardImportPlan plan = own.planImport(file);
    EXPECT_EQ(plan.newCards.size(), 2u);
    EXPECT_EQ(plan.alreadyThere, 2);
    EXPECT_EQ(own.count(OwnCardKind::Statement), 1); // planning changes nothing

    // The store refuses the second insert: nothing of the file is added.
    openDirectly().exec("CREATE TRIGGER refuse BEFORE INSERT ON OwnText "
                        "BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
    ::testing::internal::CaptureStderr();
    const OwnCardImportResult refused = own.importCards(file);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(refused.problem.error, CardFileError::WriteFailed);
    EXPECT_EQ(refused.added, 0);
    EXPECT_EQ(own.count(OwnCardKind::Statement), 1);
    EXPECT_EQ(own.count(OwnCardKind::Punishment), 0);
    openDirectly().exec("DROP TRIGGER refuse");
    ASSERT_TRUE(CoreDataManager::shared().saveContext()); // nothing of it is pending either
    relaunch();
    EXPECT_EQ(OwnCards().count(OwnCardKind::Punishment), 0);

    // New cards start where the deck of their kind stands, as a card written by hand does.
    const OwnCardImportResult result = OwnCards().importCards(
        file, [](OwnCardKind kind) { return kind == OwnCardKind::Statement ? 7 : 3; });
    EXPECT_FALSE(result.problem);
    EXPECT_EQ(result.added, 2);
    EXPECT_EQ(result.alreadyThere, 2);
    relaunch();
    EXPECT_EQ(OwnCards().count(OwnCardKind::Statement), 2);
    EXPECT_EQ(OwnCards().count(OwnCardKind::Punishment), 1);
    EXPECT_EQ(OwnCards().cards(OwnCardKind::Statement).front()->show_count(), 7);
    EXPECT_EQ(OwnCards().cards(OwnCardKind::Statement).back()->show_count(), 0); // written earlier
    EXPECT_EQ(OwnCards().cards(OwnCardKind::Punishment).front()->show_count(), 3);
    EXPECT_EQ(OwnCards().importCards(file).added, 0); // a second import adds nothing
    EXPECT_EQ(OwnCards().importCards(CardFileContents{}).problem.error, CardFileError::NoCards);
}

TEST_F(OwnCardsTest, AnExportReadsBackAsTheCardsOfItsKind)
{
    writeSomeCards();
    const QString path = tempPath(QStringLiteral("mine.vexlo-cards"));
    ASSERT_FALSE(OwnCards().exportToFile(path, OwnCardKind::Statement));
    const CardFileReadResult read = CardFile::readFile(path);
    ASSERT_FALSE(read.problem);
    ASSERT_EQ(read.contents.cards.size(), 2u);
    EXPECT_EQ(read.contents.cards[0].text,
              QStringLiteral("Never have I ever coded.")); // oldest first
    EXPECT_TRUE(read.contents.cards[1].adult);
    EXPECT_FALSE(read.contents.cards[1].showCount); // a friend gets no counts

    ASSERT_FALSE(OwnCards().exportToFile(path));
    EXPECT_EQ(CardFile::readFile(path).contents.cards.size(), 3u);
}

} // namespace
} // namespace vexlo::testing
