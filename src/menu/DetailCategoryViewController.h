#pragma once

#include "menu/CardItemProtocol.h"
#include "menu/LayoutConstraint.h"
#include "menu/MenuDisplayType.h"
#include "ui/DefaultViewController.h"

#include <QList>
#include <QPointer>

class QLabel;

namespace vexlo {

class Button;
class PagingView;
class FocusRing;
class PackData;
class PageControl;
class ParallelogramView;

// The pack preview, opened from a menu row: the pack's name, how many cards it holds in the
// current language, and a paged carousel of at most four sample cards — the least-dealt
// first — followed, when there are more, by a card that tells how many more. It only reads
// the store.
class DetailCategoryViewController : public DefaultViewController
{
    Q_OBJECT

public:
    explicit DetailCategoryViewController(QWidget *parent = nullptr);

    QPointer<Button> closeButton;
    QPointer<ParallelogramView> parallelogramView;
    QPointer<View> mainView;
    QPointer<QLabel> titleLabel;
    QPointer<QLabel> allCountLabel;
    QPointer<PagingView> collectionView;
    QPointer<PageControl> pageControl;
    // Vertical offset of `mainView` from the middle of the room below the close button.
    LayoutConstraint mainViewCenterConstraint;

    // Set by the menu before the screen loads.
    MenuDisplayType categoryType = MenuDisplayType::Text;
    PackData *packData = nullptr;

    QList<CardItemProtocol> cards;
    int totalCardsCount = 0;
    static constexpr int kMaxVisibleCardsCount = 4;

    // Packs whose cards include the shared pool (pack id -1) of their kind; the game's deck
    // deals from the same sets.
    static const QList<qint32> sharedPoolTextPackIds;
    static const QList<qint32> sharedPoolPunishPackIds;

    // Reads the pack's cards, least shown first, and fills the total line, the sample cards
    // and the pages.
    void loadCards();
    void closeButtonPress();
    // The carousel came to rest: the page control follows it.
    void scrollViewDidEndDecelerating();
    int numberOfItems() const;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The carousel's spoken name: the text of the card at `item`.
    void nameCarouselAfterItsCard(int item);
    void setupAppearance();
    void setupCarousel();
    void setupPageControl();
    QWidget *cellForItem(int item);
    void fitTitle();

    QPointer<View> pagePlate;
    QPointer<FocusRing> focusRing;
};

} // namespace vexlo
