#pragma once

#include "menu/MenuDisplayType.h"
#include "screens/ViewController.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace vexlo {

class CustomNavigationBar;
class DefaultButton;
class FocusRing;
class MenuCategoryTableViewCell;
class OwnPackRow;
class PackTableView;
class Pack_punish;
class Pack_text;
class PackData;
class SegmentedSwitch;

// The root of the navigation stack, from which every game starts: the statement packs and
// the punishment packs of the current language in two lists, one visible at a time under a
// two-item switch. A tick is the pack's `is_select`, saved in the content store at once.
// A tap elsewhere on a row opens the pack preview; play opens the game with the ids of the
// ticked packs. The bar carries the language's flag (language screen) and a help button
// (rules walkthrough). The only screen that follows a language change while it is shown.
// Each list ends with the player's own pack of its kind ("My statements", "My punishments"),
// ticked like the others; a tap on it opens its editor instead of the preview.
class MenuViewController : public ViewController
{
    Q_OBJECT

public:
    explicit MenuViewController(QWidget *parent = nullptr);
    ~MenuViewController() override;

    QPointer<CustomNavigationBar> navigationBar;
    QPointer<SegmentedSwitch> segmentControl;
    QPointer<PackTableView> textsTableView;
    QPointer<PackTableView> punishTableView;
    QPointer<DefaultButton> playButton;
    MenuDisplayType displayType = MenuDisplayType::Text;
    std::vector<Pack_text *> allTextPacks;
    std::vector<Pack_punish *> allPunishPacks;
    // The last row of each list.
    std::unique_ptr<OwnPackRow> ownTextPack;
    std::unique_ptr<OwnPackRow> ownPunishPack;
    bool isFirstViewDidAppear = false;

    // Reloads both lists from the store (current language, ascending id) and redraws them.
    void fetchPacks();
    // Flips the tick of the pack at `row` of the visible list, redraws its row, saves.
    void toggleSelection(int row);
    // The play button: logs, then checks both kinds of packs and starts or explains.
    void playButtonPress();
    void validateAndPlay();
    void startGame();
    // Re-applies every translated text and the flag, then reloads both lists.
    void refreshTexts();
    // Observer of the language-changed notification: refreshes on the main queue.
    void appLanguageChanged();
    // The switch's selection callback.
    void tabChanged(int index);
    // A row tapped in one of the lists.
    void openPackPreview(PackTableView *table, int row);
    // The own pack's row tapped: its editor.
    void openOwnCards(PackTableView *table);
    void helpButtonPress();
    void flagButtonPress();

    // The ids of the ticked packs of each kind, in list order; the own pack's id
    // (`OwnPack`) last when it is ticked.
    QList<qint32> selectedTextPacksId() const;
    QList<qint32> selectedPunishPacksId() const;

    // The game screen sits beside the menu in the program's layers, not below it, so the
    // program tells the menu how the game screen takes the chosen packs (MainStoryboard.cpp);
    // a menu test gives its own.
    using GameScreenInputs = std::function<void(ViewController *game, const QList<qint32> &selectedTextPacksId,
                                                const QList<qint32> &selectedPunishPacksId)>;
    static void setGameScreenInputs(GameScreenInputs inputs);

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupNavigationBar();
    void setupSegmentControl();
    void setupTables();
    void setupPlayButton();
    void fitSwitchFont(const QStringList &titles);
    void applyFlag();
    void applyTexts();
    int numberOfRows(PackTableView *table) const;
    void configureCell(PackTableView *table, MenuCategoryTableViewCell *cell, int row);
    PackData *packAt(PackTableView *table, int row) const;
    PackTableView *visibleTable() const;
    void updateTabOrder();

    QPointer<FocusRing> focusRing;
};

} // namespace vexlo
