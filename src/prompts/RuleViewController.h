#pragma once

#include "ui/DefaultViewController.h"
#include "ui/KeyRepeat.h"

#include <QPointer>
#include <QSizeF>
#include <QStringList>

class QLabel;

namespace vexlo {

class DefaultButton;
class DefaultPageControl;
class PagingView;
class View;

// The rules walkthrough, pushed from the menu's help button: four illustrated pages the
// user swipes through or steps through with the next button, whose tap on the last page
// opens the full rules. It has no back control: it leads on to the full text, whose back
// button returns to the menu. Children: "backgroundTitleLabel" with "titleLabel",
// "collectionView" with the pages "ruleCollectionViewCell0" to "ruleCollectionViewCell3",
// "bottomView" with "pageControl" and "nextButton". Keys: Return and the right arrow tap the
// next button (not while it takes no touches, and a held key taps once), Escape returns to
// the menu.
class RuleViewController : public DefaultViewController
{
    Q_OBJECT

public:
    explicit RuleViewController(QWidget *parent = nullptr);

    static inline const QString viewControllerIdentifier = QStringLiteral("ruleViewController");

    QPointer<QLabel> titleLabel;
    QPointer<View> backgroundTitleLabel;
    QPointer<View> bottomView;
    QPointer<PagingView> collectionView;
    QPointer<DefaultPageControl> pageControl;
    QPointer<DefaultButton> nextButton;
    // The constants of the bottom area's and the next button's heights.
    double bottomViewHeightConstraint = regularBottomViewHeight;
    double nextButtonHeightConstraint = regularNextButtonHeight;
    bool isFirstViewDidApear = false;
    // The page texts, in the language current when the screen was made.
    QStringList ruleTitles;
    int currentPage = 0;

    static constexpr double compactBottomViewHeight = 100;
    static constexpr double regularBottomViewHeight = 132;
    static constexpr double compactNextButtonHeight = 40;
    static constexpr double regularNextButtonHeight = 50;
    // A screen diagonal between 0 and 4.7 inches; an unknown device (-1) is not compact.
    static bool isCompactScreen();

    void nextButtonPress();

    // The pages' data source and delegate.
    int numberOfItemsInSection() const { return int(ruleTitles.size()); }
    QWidget *cellForItemAt(int item);
    QSizeF sizeForItemAt(int item) const;
    void scrollViewDidEndDecelerating();
    void scrollViewDidEndScrollingAnimation();

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void setupTitle();
    void setupNextButton();
    void setupPageControl();
    void setupCollectionView();
    void addTitleShadow();
    void updateHeightConstraints();
    void layoutBottomView();
    // All pages get the text area the longest text needs, so their pictures line up.
    void alignTextAreas();
    void updateCurrentPage();
    void setNextButtonTouchHandling(bool on);
    bool nextButtonTakesTouches() const;

    KeyRepeat keyRepeat;
};

} // namespace vexlo
