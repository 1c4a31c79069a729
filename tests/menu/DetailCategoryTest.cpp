/*
 * Tests the pack preview, the DetailCategoryViewController pushed onto the menu's navigation stack
 * for a statement or punishment pack. The fixture creates packs and cards in the shared data
 * context and saves them. It then pushes a preview set up with the pack and its display type, and
 * reads the carousel's cells back as texts. The cases cover which cards count, which samples show
 * (up to four) and in what order, and the last "more" card with its plural forms. They also cover
 * shared-pool packs that add the cards of pack -1, how a sample card is drawn, and the page
 * control that follows the carousel.
 */
#include "screens/Storyboard.h"
#include "services/AnalyticsEvents.h"
#include "views/Button.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include "MenuScreenTest.h"
#include "content/CoreDataManager.h"
#include "content/Pack_punish.h"
#include "content/Pack_text.h"
#include "content/Punish.h"
#include "content/Text.h"
#include "game/GameDeck.h"
#include "languages/TranslateHelper.h"
#include "menu/CardItemProtocol.h"
#include "menu/DetailCategoryViewController.h"
#include "menu/MenuViewController.h"
#include "menu/MorePacksCardCollectionViewCell.h"
#include "menu/SmallCardCollectionViewCell.h"
#include "screens/NavigationController.h"
#include "ui/ScreenGlobals.h"
#include "views/ImageView.h"
#include "views/PageControl.h"
#include "views/PagingView.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <QLabel>
#include <QMouseEvent>

namespace vexlo::testing {
namespace {

class DetailCategoryTest : public MenuScreenTest
{
protected:
    // Opens the preview of the pack as the menu would, on the menu's stack.
    DetailCategoryViewController *openPreview(PackData *pack, MenuDisplayType type)
    {
        // Shows the menu only when no navigation stack exists yet, so a test that already called
        // showMenu keeps that menu under the preview.
        if (!navigation())
            showMenu();
        // release() gives up the unique owner so the raw pointer can be configured and pushed onto
        // the navigation stack.
        auto *preview = qobject_cast<DetailCategoryViewController *>(
            mainStoryboard()
                .instantiateViewController(QStringLiteral("detailCategoryViewController"))
                .release());
        // The pack and the display type are set before the push, so they are in place when the
        // screen is shown.
        preview->packData = pack;
        preview->categoryType = type;
        navigation()->pushViewController(preview, true);
        // Lets the push and the screen's loading finish before the test reads the screen.
        settle();
        return preview;
    }

    // Collects the text of every carousel item that is a SmallCardCollectionViewCell, in item
    // order; the last "more" card is another cell type and is skipped.
    static QStringList sampleTexts(DetailCategoryViewController *preview)
    {
        QStringList texts;
        for (int i = 0; i < preview->collectionView->itemCount(); ++i)
            if (auto *cell = qobject_cast<SmallCardCollectionViewCell *>(preview->collectionView->cellForItemAt(i)))
                texts << cell->text();
        return texts;
    }

    static QString lastCardText(DetailCategoryViewController *preview)
    {
        // Returns the title of the last item only when it is a MorePacksCardCollectionViewCell,
        // and an empty string otherwise, as when a pack has four cards or fewer.
        const int last = preview->collectionView->itemCount() - 1;
        auto *cell = qobject_cast<MorePacksCardCollectionViewCell *>(preview->collectionView->cellForItemAt(last));
        return cell ? cell->titleLabel->text() : QString();
    }
};

// One row of the parameterised preview test: the cards in the pack's language, the sample cells
// expected, the pages shown in both the carousel and the page control, and the last card's text.
struct CountCase
{
    int cards;
    int samples;
    int pages;
    const char *moreText; // in Russian, which has all three plural forms; null: no last card
};

class PreviewCounts : public DetailCategoryTest, public ::testing::WithParamInterface<CountCase>
{
};

TEST_P(PreviewCounts, ShowTheTotalUpToFourSamplesAndWhatIsLeft)
{
    const CountCase c = GetParam();
    useLanguage(QStringLiteral("RU"));
    // Russian is used so that the last card's text must take the plural form that the remaining
    // count needs.
    Pack_text *pack = addTextPack(11, QStringLiteral("На несколько игроков"), QStringLiteral("ru"), true);
    // Only these cards, in the pack's language, make up c.cards.
    addTexts(11, QStringLiteral("ru"), c.cards);
    addTexts(11, QStringLiteral("en"), 3); // another language's cards do not count
    save();
    DetailCategoryViewController *preview = openPreview(pack, MenuDisplayType::Text);

    // The pack name is shown upper-case as the title.
    EXPECT_EQ(preview->titleLabel->text(), QStringLiteral("НА НЕСКОЛЬКО ИГРОКОВ"));
    EXPECT_EQ(preview->allCountLabel->text(), QStringLiteral("Всего фраз: %1").arg(c.cards));
    EXPECT_EQ(preview->totalCardsCount, c.cards);
    EXPECT_EQ(preview->cards.size(), c.samples);
    EXPECT_EQ(sampleTexts(preview).size(), c.samples);
    // pages is samples plus one when a last card follows: 57 cards give 4 samples and 5 pages,
    // while 4 cards give 4 and 4.
    EXPECT_EQ(preview->pageControl->numberOfPages(), c.pages);
    EXPECT_EQ(preview->collectionView->itemCount(), c.pages);
    EXPECT_EQ(lastCardText(preview), c.moreText ? QString::fromUtf8(c.moreText) : QString());
}

// For 57 cards the last card reads 57 - 4 = 53 more; 25 leaves 21 and 16 leaves 12. The three
// counts cover the Russian plural forms noted beside each row.
INSTANTIATE_TEST_SUITE_P(
    Preview, PreviewCounts,
    ::testing::Values(CountCase{57, 4, 5, "…и ещё 53 карточки в наборе"}, // few: 53
                      CountCase{4, 4, 4, nullptr}, CountCase{2, 2, 2, nullptr},
                      CountCase{25, 4, 5, "…и ещё 21 карточка в наборе"},  // one: 21
                      CountCase{16, 4, 5, "…и ещё 12 карточек в наборе"}), // many: 12
    [](const ::testing::TestParamInfo<CountCase> &info) { return std::to_string(info.param.cards) + "Cards"; });

TEST_F(DetailCategoryTest, SamplesAreTheLeastShownCardsAndMoveOnAsTheGameDealsThem)
{
    Pack_text *pack = addTextPack(12, QStringLiteral("Erotic"), QStringLiteral("en"), true);
    // Show counts 9, 8, ..., 0: the last card added was dealt least.
    for (int i = 0; i < 10; ++i) {
        Text *text = Text::create();
        text->setText_id(i);
        text->setPack_id(12);
        text->setLocale(QStringLiteral("en"));
        text->setText(QStringLiteral("card %1").arg(i));
        text->setShow_count(9 - i);
    }
    save();
    DetailCategoryViewController *preview = openPreview(pack, MenuDisplayType::Text);
    // Each sample starts with a capital letter: "card 9" reads "Card 9".
    EXPECT_EQ(sampleTexts(preview), (QStringList{QStringLiteral("Card 9"), QStringLiteral("Card 8"),
                                                 QStringLiteral("Card 7"), QStringLiteral("Card 6")}));
    navigation()->popViewController(false);

    // The game deals those four: each deal raises the count and saves.
    for (Text *text : CoreDataManager::shared().mainContext().fetch<Text>({QStringLiteral("Text"), {}, {}}).objects)
        if (text->show_count() < 4)
            text->setShow_count(text->show_count() + 10);
    save();
    // A fresh preview reads the saved counts, so the samples move on.
    preview = openPreview(pack, MenuDisplayType::Text);
    EXPECT_EQ(sampleTexts(preview), (QStringList{QStringLiteral("Card 5"), QStringLiteral("Card 4"),
                                                 QStringLiteral("Card 3"), QStringLiteral("Card 2")}));
}

// Statement pack 18 and punishment pack 15 are shared-pool packs: they also count the cards of
// pack -1 in the pack's language.
TEST_F(DetailCategoryTest, SharedPoolPacksIncludeTheCardsOfPackMinusOne)
{
    Pack_text *pool = addTextPack(18, QStringLiteral("Lust"), QStringLiteral("en"), true);
    Pack_text *plain = addTextPack(12, QStringLiteral("Erotic"), QStringLiteral("en"), true);
    Pack_punish *punishPool = addPunishPack(15, QStringLiteral("General"), QStringLiteral("en"), true);
    addTexts(18, QStringLiteral("en"), 3, 5, QStringLiteral("own"));
    addTexts(12, QStringLiteral("en"), 3, 5, QStringLiteral("own"));
    // Shared cards start at show count 0, below the own cards' 5, so they come first among the
    // samples.
    addTexts(-1, QStringLiteral("en"), 2, 0, QStringLiteral("shared"));
    // German shared cards do not count for an English pack.
    addTexts(-1, QStringLiteral("de"), 4, 0, QStringLiteral("geteilt"));
    addPunishments(15, QStringLiteral("en"), 2, 5, QStringLiteral("own"));
    addPunishments(-1, QStringLiteral("en"), 3, 0, QStringLiteral("shared"));
    save();

    DetailCategoryViewController *preview = openPreview(pool, MenuDisplayType::Text);
    // 3 own cards plus 2 English shared cards make 5.
    EXPECT_EQ(preview->totalCardsCount, 5);
    EXPECT_EQ(preview->allCountLabel->text(), QStringLiteral("Statements in pack: 5"));
    // Ordered by show count: shared 0 and 1 (counts 0 and 1), then own 0 and 1 (counts 5 and 6).
    EXPECT_EQ(sampleTexts(preview), (QStringList{QStringLiteral("Shared 0"), QStringLiteral("Shared 1"),
                                                 QStringLiteral("Own 0"), QStringLiteral("Own 1")}));
    // 5 cards less 4 samples leaves 1.
    EXPECT_EQ(lastCardText(preview), QStringLiteral("…and 1 more in this pack"));
    navigation()->popViewController(false);

    // Pack 12 is no shared-pool pack, so only its own 3 cards count.
    EXPECT_EQ(openPreview(plain, MenuDisplayType::Text)->totalCardsCount, 3);
    navigation()->popViewController(false);

    preview = openPreview(punishPool, MenuDisplayType::Punish);
    // 2 own punishments in pack 15 plus 3 shared ones make 5.
    EXPECT_EQ(preview->totalCardsCount, 5);
    EXPECT_EQ(preview->allCountLabel->text(), QStringLiteral("Punishments in pack: 5"));
    navigation()->popViewController(false);

    // The id decides by kind: a statement pack 15 is no shared-pool pack.
    Pack_text *fifteen = addTextPack(15, QStringLiteral("Other"), QStringLiteral("en"), true);
    addTexts(15, QStringLiteral("en"), 1);
    save();
    EXPECT_EQ(openPreview(fifteen, MenuDisplayType::Text)->totalCardsCount, 1);
}

TEST_F(DetailCategoryTest, SharedPoolSetsAreTheDecksOwn)
{
    // Compares the preview's shared-pool id sets with the deck's, so the preview counts the same
    // pools that GameDeck names.
    EXPECT_EQ(DetailCategoryViewController::sharedPoolTextPackIds, GameDeck::sharedPoolTextPackIds);
    EXPECT_EQ(DetailCategoryViewController::sharedPoolPunishPackIds, GameDeck::sharedPoolPunishPackIds);
}

TEST_F(DetailCategoryTest, AnEmptyPackShowsNothingAndTheCloseButtonReturns)
{
    Pack_punish *pack = addPunishPack(16, QStringLiteral("Crazy"), QStringLiteral("en"), true);
    // The pack is English but its punishments are Russian, so no card counts for it.
    addPunishments(16, QStringLiteral("ru"), 5);
    save();
    MenuViewController *menu = showMenu();
    DetailCategoryViewController *preview = openPreview(pack, MenuDisplayType::Punish);
    // With nothing to count, the total label stays empty instead of reading zero.
    EXPECT_EQ(preview->allCountLabel->text(), QString());
    EXPECT_TRUE(preview->cards.isEmpty());
    EXPECT_EQ(preview->pageControl->numberOfPages(), 0);
    EXPECT_EQ(preview->collectionView->itemCount(), 0);
    // Opening the preview logs an open-screen event even for an empty pack.
    EXPECT_TRUE(loggedNames().contains(events::openScreen));

    preview->closeButton->click();
    settle();
    EXPECT_EQ(topScreen(), menu);
}

TEST_F(DetailCategoryTest, CardsShowTheirPictureCapitalisedTextAndOneSideForTheMarker)
{
    // A 10 by 10 single-colour SVG is used as every picture file.
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect width=\"10\" "
                           "height=\"10\" fill=\"#33DDC2\"/></svg>";
    putBundleFile(QStringLiteral("images/cards/cat.svg"), svg);
    putBundleFile(QStringLiteral("images/cards/dog.svg"), svg);
    putBundleFile(QStringLiteral("images/cards/emptyCardImage.svg"), svg);
    useLanguage(QStringLiteral("EN"));
    // The cell is the screen width less 52 wide. The picture is a square whose side is
    // pictureWidthMultiplier times that width, rounded.
    const double width = screenWidth() - 52;
    const int side = int(std::lround(SmallCardCollectionViewCell::pictureWidthMultiplier * width));

    struct Case
    {
        const char *img;   // null: none
        const char *shown; // the picture's file name, null: the picture area is hidden
    };
    // A picture is found by its exact name, with or without ".svg". "cat.SVG", a bare ".svg", a
    // missing file and no name all fall back to the emptyCardImage placeholder.
    const Case cases[] = {{"cat.svg", "cat"},          {"dog", "dog"},
                          {"cat.SVG", "emptyCardImage"}, {".svg", "emptyCardImage"},
                          {"mouse.svg", "emptyCardImage"}, {nullptr, "emptyCardImage"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.img ? c.img : "(none)");
        Punish card;
        if (c.img)
            card.setImg(QString::fromLatin1(c.img));
        card.setText(QStringLiteral("drink WITH the player <X>, then <X> again"));
        // The text has two <X> markers but only one number is scripted, and both read the same
        // side.
        random().script({7}); // odd: the right
        SmallCardCollectionViewCell cell;
        cell.resize(int(width), 300);
        cell.configureCard(CardItemProtocol(&card), width);
        // Each word is capitalised and its rest lowered, so "WITH" becomes "With". The inserted
        // "on your right" stays lower-case, so markers are replaced after capitalising.
        EXPECT_EQ(cell.text(), QStringLiteral("Drink With The Player on your right, Then on your right Again"));
        QWidget *picture = cell.pictureView();
        ASSERT_NE(picture, nullptr);
        // The picture widget carries tag 101 as a Qt property.
        EXPECT_EQ(picture->property("tag").toInt(), 101);
        EXPECT_EQ(picture->size(), QSize(side, side));
        EXPECT_EQ(static_cast<ImageView *>(picture)->image().name(), QString::fromLatin1(c.shown));
        // Each case uses a new cell, and the image view ends with exactly one direct child widget,
        // the picture.
        EXPECT_EQ(cell.imageView->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(), 1);
    }

    // Without the placeholder the picture area hides; markers of a punishment get a side and a number.
    for (QDirIterator it(bundleDir(), {QStringLiteral("emptyCardImage.svg")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        QFile::remove(it.next());
    relaunch();
    Punish punish;
    punish.setImg(QStringLiteral("cat.svg"));
    punish.setText(QStringLiteral("tell the player <X> <A> secrets, then drink <A>"));
    // The draws are used in order, 4 for the side and then 9 for the number, and every <A> gets
    // the same number.
    random().script({4, 9}); // even: the left; 9 mod 6 + 2 = 5 secrets
    SmallCardCollectionViewCell cell;
    cell.configureCard(CardItemProtocol(&punish), width);
    ASSERT_NE(cell.pictureView(), nullptr);
    EXPECT_EQ(static_cast<ImageView *>(cell.pictureView())->image().name(), QStringLiteral("cat"));
    EXPECT_EQ(cell.text(), QStringLiteral("Tell The Player on your left 5 Secrets, Then Drink 5"));
    Text text;
    text.setText(QStringLiteral("i have never  FALLEN asleep\nin a cinema"));
    cell.configureCard(CardItemProtocol(&text), width);
    // A statement with no picture, and no placeholder left, hides the image view.
    EXPECT_TRUE(cell.imageView->isHidden());
    // Capitalising keeps the double space and the line break as they are.
    EXPECT_EQ(cell.text(), QStringLiteral("I Have Never  Fallen Asleep\nIn A Cinema"));
}

TEST_F(DetailCategoryTest, ThePageControlFollowsTheCarousel)
{
    Pack_text *pack = addTextPack(10, QStringLiteral("General"), QStringLiteral("en"), true);
    addTexts(10, QStringLiteral("en"), 7);
    save();
    DetailCategoryViewController *preview = openPreview(pack, MenuDisplayType::Text);
    PagingView *carousel = preview->collectionView;
    // The carousel must already be laid out for its geometry to mean anything.
    ASSERT_GT(carousel->width(), 0);
    // Every card is exactly as large as the carousel.
    EXPECT_EQ(carousel->cellForItemAt(2)->geometry(), QRect(2 * carousel->width(), 0, carousel->width(), carousel->height()));

    // A drag of two thirds of a card to the left turns one page.
    const QPoint start(carousel->width() - 10, 40);
    QMouseEvent press(QEvent::MouseButtonPress, start, carousel->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(carousel, &press);
    clock().advance(0.5);
    const QPoint end = start - QPoint(carousel->width() * 2 / 3, 0);
    QMouseEvent move(QEvent::MouseMove, end, carousel->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(carousel, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, end, carousel->mapToGlobal(end), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(carousel, &release);
    EXPECT_EQ(preview->pageControl->currentPage(), 0); // not until it comes to rest
    settle();
    // After settling, the offset is exactly one carousel width: one whole page.
    EXPECT_DOUBLE_EQ(carousel->contentOffset().x(), carousel->width());
    EXPECT_EQ(preview->pageControl->currentPage(), 1);

    // The arrow keys turn it too, and stop at the last card.
    for (int i = 0; i < 6; ++i) {
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(preview, &right);
        settle();
    }
    EXPECT_EQ(preview->pageControl->currentPage(), 4);
    // 7 cards less 4 samples leaves 3.
    EXPECT_EQ(lastCardText(preview), QStringLiteral("…and 3 more in this pack"));
}

} // namespace
} // namespace vexlo::testing
