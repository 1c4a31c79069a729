/*
 * Shows one pack's preview: a white panel under a title plate, holding a count of the pack's cards
 * in the selected language, a paging carousel of sample cards and a page control. loadCards
 * fetches Text or Punish records by pack and locale, ordered by show_count. For packs listed in
 * the shared pools it also takes records stored under pack id -1. The carousel gets its items
 * through callbacks: at most kMaxVisibleCardsCount cards, plus one trailing "more" cell when more
 * were found. When the carousel comes to rest, the page control and the carousel's accessible name
 * follow its page. Escape, Back and the close button pop the screen.
 */
#include "menu/DetailCategoryViewController.h"

#include "content/CoreDataManager.h"
#include "content/PackData.h"
#include "content/Punish.h"
#include "content/Text.h"
#include "core/Lifetime.h"
#include "core/Logging.h"
#include "languages/TranslateHelper.h"
#include "menu/MorePacksCardCollectionViewCell.h"
#include "menu/SmallCardCollectionViewCell.h"
#include "screens/NavigationController.h"
#include "services/AnalyticsEvents.h"
#include "services/AnalyticsHelper.h"
#include "settings/Defaults.h"
#include "ui/DeviceTerms.h"
#include "ui/FocusRing.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/ParallelogramView.h"
#include "ui/ScreenGlobals.h"
#include "views/Button.h"
#include "views/Image.h"
#include "views/PageControl.h"
#include "views/PagingView.h"
#include "views/ShadowEffect.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>

namespace vexlo {
namespace {

// The arrow is set for each state so it looks the same pressed, selected or disabled.
const Button::State allStates[] = {Button::State::Normal, Button::State::Selected, Button::State::Highlighted,
                                   Button::State::Disabled};

// The listed packs also take the records stored under this pack id.
constexpr qint32 sharedPoolPackId = -1;
// Room left and right of the sample cards on the screen: the card width is the screen's
// width less this.
constexpr int cardInset = 52;
constexpr int panelMargin = 16;
constexpr int closeButtonSize = 50;
constexpr int titleHeight = 56;
constexpr int countHeight = 28;
constexpr int pageControlHeight = 30;
constexpr int smallScreenCenterOffset = -20;

// On failure it logs and returns false, leaving found unchanged. On success it appends one wrapper
// per record. The records stay owned by the main context.
template <class Card> bool fetchCards(const FetchRequest &request, QList<CardItemProtocol> &found)
{
    FetchResult<Card> result = CoreDataManager::shared().mainContext().fetch<Card>(request);
    if (!result.ok()) {
        qCWarning(lcMenu).noquote() << result.error->toString();
        return false;
    }
    for (const Card *card : result.objects)
        found.push_back(CardItemProtocol(card));
    return true;
}

} // namespace

// Each list applies only to its own card type, so ids 18 and 19 appear in both.
const QList<qint32> DetailCategoryViewController::sharedPoolTextPackIds{10, 18, 19, 20, 21};
const QList<qint32> DetailCategoryViewController::sharedPoolPunishPackIds{15, 16, 17, 18, 19};

DetailCategoryViewController::DetailCategoryViewController(QWidget *parent) : DefaultViewController(parent)
{
    setObjectName(QStringLiteral("detailCategoryViewController"));
}

void DetailCategoryViewController::viewDidLoad()
{
    // Order matters: the carousel and page control are children of mainView from setupAppearance.
    // The title is set before loadCards, whose carousel naming falls back to it.
    addBackgroundImage();
    setupAppearance();
    setupCarousel();
    setupPageControl();
    titleLabel->setText(packData && !packData->name().isNull() ? packData->name().toUpper() : QString());
    titleLabel->setAccessibleName(titleLabel->text());
    loadCards();
    focusRing = new FocusRing(this);
    // Tab goes from the close button to the carousel.
    setTabOrder(closeButton, collectionView);
    AnalyticsHelper::logEvent(events::openScreen, {{events::screenName, events::screenPackView}});
}

void DetailCategoryViewController::setupAppearance()
{
    closeButton = new Button(this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    const Image arrow = Image::named(QStringLiteral("backArrow"));
    for (const Button::State state : allStates)
        closeButton->setImage(arrow, state, Button::Rendering::Original);
    // On the 50-point button this leaves 26 points for the arrow.
    closeButton->setImageEdgeInsets({12, 12, 12, 12});
    closeButton->setFocusPolicy(Qt::TabFocus);
    closeButton->setAccessibleName(localized(QStringLiteral("back")));
    connect(closeButton, &Button::clicked, this, &DetailCategoryViewController::closeButtonPress);

    mainView = new View(this);
    mainView->setObjectName(QStringLiteral("mainView"));
    mainView->setBackgroundColor(Qt::white);
    mainView->setCornerRadius(10);

    parallelogramView = new ParallelogramView(this);
    parallelogramView->setObjectName(QStringLiteral("parallelogramView"));
    parallelogramView->setBackgroundColor(Qt::transparent);

    titleLabel = new QLabel(parallelogramView);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setFont(namedFont(FontName::bloggerSansBold, 26));
    QPalette titlePalette = titleLabel->palette();
    titlePalette.setColor(QPalette::WindowText, turquoiseColor());
    titleLabel->setPalette(titlePalette);

    allCountLabel = new QLabel(mainView);
    allCountLabel->setObjectName(QStringLiteral("allCountLabel"));
    allCountLabel->setTextFormat(Qt::PlainText);
    allCountLabel->setAlignment(Qt::AlignCenter);
    // The count stays empty until loadCards finds cards.
    allCountLabel->setText(QString());
    allCountLabel->setFont(namedFont(FontName::museoSans900, 18));
    QPalette countPalette = allCountLabel->palette();
    countPalette.setColor(QPalette::WindowText, Qt::black);
    allCountLabel->setPalette(countPalette);
}

void DetailCategoryViewController::setupCarousel()
{
    collectionView = new PagingView(mainView);
    collectionView->setFocusPolicy(Qt::TabFocus);
    collectionView->setPagingEnabled(true);
    collectionView->numberOfItems = tiedTo(this, [this] { return numberOfItems(); });
    // The cards only show: every touch on them turns the carousel.
    collectionView->cellForItem = tiedTo(this, [this](int item) {
        // Every item gets a real widget, whether sample card or "more" cell.
        QWidget *cell = cellForItem(item);
        cell->setAttribute(Qt::WA_TransparentForMouseEvents);
        return cell;
    });
    collectionView->didEndDecelerating = tiedTo(this, [this] { scrollViewDidEndDecelerating(); });
}

void DetailCategoryViewController::setupPageControl()
{
    pageControl = new PageControl(mainView);
    pageControl->setObjectName(QStringLiteral("pageControl"));
    // Zero pages until loadCards finds cards.
    pageControl->setNumberOfPages(0);
    pageControl->setCurrentPage(0);
    pageControl->setCurrentPageIndicatorTintColor(turquoiseColor());
    pageControl->setPageIndicatorTintColor(lightGrayColor());
    pageControl->setBackgroundColor(Qt::transparent);
    // A tap beside the current dot turns the carousel too, for players with a mouse.
    connect(pageControl, &PageControl::valueChanged, this,
            [this](int page) { collectionView->scrollToItem(page, true); });
}

void DetailCategoryViewController::loadCards()
{
    if (!packData)
        return;
    const bool punishments = categoryType == MenuDisplayType::Punish;
    const QList<qint32> &sharedPool = punishments ? sharedPoolPunishPackIds : sharedPoolTextPackIds;
    const qint32 packId = packData->packId();
    Predicate pack = Predicate::equals(QStringLiteral("pack_id"), packId);
    // Text pack 18 matches pack_id 18 or -1, while Text pack 11 matches only 11.
    if (sharedPool.contains(packId))
        pack = Predicate::anyOf({Predicate::equals(QStringLiteral("pack_id"), sharedPoolPackId), pack});
    // Cards are matched on the lower-case form of the stored interface language.
    const Predicate language =
        Predicate::equals(QStringLiteral("locale"), Defaults::selectedAppTranslate().toLower());
    const FetchRequest request{punishments ? QStringLiteral("Punish") : QStringLiteral("Text"),
                               Predicate::allOf({pack, language}),
                               {SortDescriptor{QStringLiteral("show_count"), true}}};

    QList<CardItemProtocol> found;
    const bool fetched = punishments ? fetchCards<Punish>(request, found) : fetchCards<Text>(request, found);
    // A failed fetch or no cards leaves zero pages, an empty count and an unreloaded carousel.
    if (!fetched || found.isEmpty())
        return;

    const int count = int(found.size());
    const QString total = localized(punishments ? QStringLiteral("totalPunisments") : QStringLiteral("totalSaying"));
    // The count is of every card found, not only those shown.
    allCountLabel->setText(total + QLatin1String(": ") + QString::number(count));
    allCountLabel->setAccessibleName(allCountLabel->text());
    // At most kMaxVisibleCardsCount cards are kept; fewer are kept as they are.
    cards = found.mid(0, kMaxVisibleCardsCount);
    totalCardsCount = count;
    // One dot per carousel item, the "more" cell included.
    pageControl->setNumberOfPages(numberOfItems());
    collectionView->reloadData();
    nameCarouselAfterItsCard(0);
}

int DetailCategoryViewController::numberOfItems() const
{
    // Equals the number of cards found up to the cap, and the cap plus one when more were found.
    return int(cards.size()) + (totalCardsCount > kMaxVisibleCardsCount ? 1 : 0);
}

QWidget *DetailCategoryViewController::cellForItem(int item)
{
    // Items below the card count are sample cards, and the one after them is the "more" cell.
    if (item < cards.size()) {
        auto *cell = new SmallCardCollectionViewCell;
        cell->setBackgroundColor(Qt::transparent);
        // The card width matches the carousel's width in viewDidLayoutSubviews: the screen's width
        // less 52.
        cell->configureCard(cards.at(item), screenWidth() - cardInset);
        return cell;
    }
    auto *cell = new MorePacksCardCollectionViewCell;
    // The number of cards found but not shown.
    const qint64 more = totalCardsCount - kMaxVisibleCardsCount;
    const QString key = pluralKey(more,
                                  {QStringLiteral("andOneMoreSaying"), QStringLiteral("andFewMoreSaying"),
                                   QStringLiteral("andManyMoreSaying")},
                                  QStringLiteral("andOtherMoreSaying"));
    cell->titleLabel->setText(localizedWithFormat(key, {QString::number(more)}));
    return cell;
}

void DetailCategoryViewController::scrollViewDidEndDecelerating()
{
    // With no width yet, no page can be worked out, so nothing updates.
    if (collectionView->width() <= 0)
        return;
    const int page = collectionView->nearestPage();
    pageControl->setCurrentPage(page);
    nameCarouselAfterItsCard(page);
}

void DetailCategoryViewController::nameCarouselAfterItsCard(int item)
{
    // A screen reader on the carousel reads the card it shows.
    QStringList texts;
    // Every non-empty label text in the cell is joined with spaces. A missing cell, or one without
    // text, falls back to the pack title.
    if (QWidget *cell = collectionView->cellForItemAt(item))
        for (const QLabel *label : cell->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                texts << label->text();
    collectionView->setAccessibleName(texts.isEmpty() ? titleLabel->text() : texts.join(QLatin1Char(' ')));
}

void DetailCategoryViewController::closeButtonPress()
{
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

void DetailCategoryViewController::viewDidAppear(bool animated)
{
    DefaultViewController::viewDidAppear(animated);
    QWidget *focus = window() ? window()->focusWidget() : nullptr;
    // Focus moves here only when it sits outside this screen.
    if (!focus || !isAncestorOf(focus))
        setFocus(Qt::OtherFocusReason);
}

void DetailCategoryViewController::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Back:
        event->accept();
        closeButtonPress();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // The arrows turn the cards wherever the focus is on this screen.
        QCoreApplication::sendEvent(collectionView, event);
        return;
    default:
        DefaultViewController::keyPressEvent(event);
    }
}

void DetailCategoryViewController::viewDidLayoutSubviews()
{
    // The effect is created once and reused on later layouts.
    auto *shadow = qobject_cast<ShadowEffect *>(parallelogramView->graphicsEffect());
    if (!shadow) {
        shadow = new ShadowEffect(parallelogramView);
        parallelogramView->setGraphicsEffect(shadow);
    }
    shadow->setColor(Qt::black);
    shadow->setShadowOpacity(0.5);
    shadow->setOffset({0.0, 5.0});
    shadow->setBlurRadius(15.0);
    shadow->setShadowPathInset(7.5);
    // The negative offset lifts the panel 20 points on small screens.
    if (smallScreen())
        mainViewCenterConstraint.constant = smallScreenCenterOffset;

    const int w = width(), h = height();
    const int statusBar = tallBarModel() ? 44 : 20;
    // The close button sits 4 points below a top band of 44 or 20, chosen by tallBarModel.
    closeButton->setGeometry(12, statusBar + 4, closeButtonSize, closeButtonSize);

    const int cardWidth = int(screenWidth()) - cardInset;
    const int panelWidth = w - 2 * panelMargin;
    // The carousel's height comes from the cell's line limit, its picture share and the card
    // width, and the panel's height follows it.
    const int cardSide = int(SmallCardCollectionViewCell::maximumLines * 19 + 3 * 16
                             + SmallCardCollectionViewCell::pictureWidthMultiplier * cardWidth);
    // The fixed parts add up to 28 + 12 + 28 + 8 + 30 + 12 = 118, plus cardSide.
    const int panelHeight = titleHeight / 2 + 12 + countHeight + 8 + cardSide + pageControlHeight + 12;
    // Half the plate overhangs the panel's top, so the room starts that far below the close
    // button.
    const int roomTop = closeButton->geometry().bottom() + 1 + titleHeight / 2;
    const int room = h - roomTop - (tallBarModel() ? 34 : 12);
    const int panelTop = roomTop + std::max(0, (room - panelHeight) / 2) + int(mainViewCenterConstraint.constant);
    // The panel is centred in the room plus the small-screen offset, but never above roomTop. A
    // room of 600 and a panel of 400 put it 100 points down.
    mainView->setGeometry(panelMargin, std::max(roomTop, panelTop), panelWidth, panelHeight);

    const int plateWidth = panelWidth - 40;
    // The plate is 20 points inside each side of the panel and straddles its top edge by half its
    // height.
    parallelogramView->setGeometry(panelMargin + 20, mainView->y() - titleHeight / 2, plateWidth, titleHeight);
    // The label leaves 8% of the plate at each end, 24 points on a 300-wide plate.
    titleLabel->setGeometry(QRect(0, 0, plateWidth, titleHeight).adjusted(int(0.08 * plateWidth), 0, -int(0.08 * plateWidth), 0));
    // The fit runs after the label gets its width, since that width is what the text must fit.
    fitTitle();

    int y = titleHeight / 2 + 12;
    allCountLabel->setGeometry(10, y, panelWidth - 20, countHeight);
    y += countHeight + 8;
    // The carousel is centred in the panel.
    collectionView->setGeometry((panelWidth - cardWidth) / 2, y, cardWidth, cardSide);
    collectionView->layoutIfNeeded();
    y += cardSide;
    pageControl->setGeometry(10, y, panelWidth - 20, pageControlHeight);
    // The plate stays drawn over the panel it overlaps.
    parallelogramView->raise();
}

void DetailCategoryViewController::fitTitle()
{
    // Long pack names shrink until they fit the plate rather than being cut off.
    const QString text = titleLabel->text();
    auto advance = [&text](const QFontMetricsF &metrics) { return metrics.horizontalAdvance(text); };
    titleLabel->setFont(namedFont(FontName::bloggerSansBold, fittingFontSize(FontName::bloggerSansBold, 26.0, 14.0, 1.0,
                                                                             titleLabel->width(), advance)));
}

} // namespace vexlo
