/*
 * Runs the menu screen: a navigation bar with language-flag and help buttons, a two-item switch
 * that shows either the statement or the punishment pack table, and a play button. The packs of
 * each kind for the app's language are fetched into two lists, and each table gets one extra last
 * row for the player's own pack; `packAt` maps a table row to a pack for every lookup. Ticking a
 * row flips the pack's selection and saves it. Play collects the ticked ids of both kinds, warns
 * if either kind has none, and otherwise hands them to the game screen through the hook set with
 * `setGameScreenInputs`. A language change re-reads every title and refetches the packs.
 */
#include "menu/MenuViewController.h"

#include "content/CoreDataManager.h"
#include "content/OwnPack.h"
#include "content/Pack_punish.h"
#include "content/Pack_text.h"
#include "core/Environment.h"
#include "core/Lifetime.h"
#include "core/Logging.h"
#include "core/NotificationCenter.h"
#include "editor/OwnCardsViewController.h"
#include "languages/TranslateHelper.h"
#include "menu/DetailCategoryViewController.h"
#include "menu/MenuCategoryTableViewCell.h"
#include "menu/OwnPackRow.h"
#include "menu/PackTableView.h"
#include "prompts/CommonData.h"
#include "screens/NavigationController.h"
#include "screens/Storyboard.h"
#include "services/AnalyticsEvents.h"
#include "services/AnalyticsHelper.h"
#include "settings/Defaults.h"
#include "ui/Alert.h"
#include "ui/ButtonTitles.h"
#include "ui/CustomNavigationBar.h"
#include "ui/DefaultButton.h"
#include "ui/DeviceTerms.h"
#include "ui/FocusRing.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/ScreenGlobals.h"
#include "ui/SegmentedSwitch.h"
#include "ui/StandardShadow.h"
#include "views/Button.h"
#include "views/Image.h"
#include "views/ShadowEffect.h"

#include <QFontMetricsF>
#include <QKeyEvent>

namespace vexlo {
namespace {

// Each button state gets the same image, so pressing or disabling a bar button never shows an
// empty one.
const Button::State allStates[] = {Button::State::Normal, Button::State::Selected, Button::State::Highlighted,
                                   Button::State::Disabled};

constexpr int switchMargin = 20;
constexpr int switchHeight = 40;
constexpr int tableGap = 12;
constexpr int playButtonHeight = 50;
constexpr int playButtonMaxWidth = 320;
constexpr double switchFontSize = 18.0;
constexpr double minimumSwitchFontSize = 12.0;

// One hook shared by every menu, kept in a function-local static; while it is empty the game
// screen is pushed without being given the pack ids.
MenuViewController::GameScreenInputs &gameScreenInputs()
{
    static MenuViewController::GameScreenInputs inputs;
    return inputs;
}

// Loads every `Pack` of the given locale, ascending by its id attribute, and replaces the list
// only when the fetch succeeds.
template <class Pack> void fetchInto(std::vector<Pack *> &list, const QString &idAttribute, const QString &locale)
{
    FetchResult<Pack> result = CoreDataManager::shared().mainContext().fetch<Pack>(
        FetchRequest{Pack::entityDescription().name, Predicate::equals(QStringLiteral("locale"), locale),
                     {SortDescriptor{idAttribute, true}}});
    if (!result.ok()) {
        // The list keeps the rows it had.
        qCWarning(lcMenu).noquote() << result.error->toString();
        return;
    }
    list = std::move(result.objects);
}

} // namespace

MenuViewController::MenuViewController(QWidget *parent)
    : ViewController(parent), ownTextPack(std::make_unique<OwnPackRow>(OwnCardKind::Statement)),
      ownPunishPack(std::make_unique<OwnPackRow>(OwnCardKind::Punishment))
{
    setObjectName(QStringLiteral("menuViewController"));
}

MenuViewController::~MenuViewController()
{
    // Drops the observer added in `viewDidLoad`, whose callback captures `this`.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void MenuViewController::setGameScreenInputs(GameScreenInputs inputs)
{
    gameScreenInputs() = std::move(inputs);
}

void MenuViewController::viewDidLoad()
{
    forceLightAppearance();
    setBackgroundColor(Qt::white);
    // The tables come first so `fetchPacks` finds them to reload; `updateTabOrder` waits for the
    // bar, switch and play button.
    setupTables();
    setupSegmentControl();
    setupNavigationBar();
    setupPlayButton();
    NotificationCenter::defaultCenter().addObserver(this, appLanguageChangedNotification,
                                                    [this] { appLanguageChanged(); });
    fetchPacks();
    focusRing = new FocusRing(this);
    updateTabOrder();
    AnalyticsHelper::logEvent(events::openScreen, {{events::screenName, events::screenMenu}});
}

void MenuViewController::setupNavigationBar()
{
    navigationBar = new CustomNavigationBar(this);
    navigationBar->titleLabel()->setText(localized(QStringLiteral("settings")).toUpper());
    const Image help = Image::named(QStringLiteral("question_circle"));
    for (const Button::State state : allStates)
        navigationBar->rightButton()->setImage(help, state);
    applyFlag();
    navigationBar->setLeftButtonBordered(true);
    navigationBar->rightAction = tiedTo(this, [this] { helpButtonPress(); });
    navigationBar->leftAction = tiedTo(this, [this] { flagButtonPress(); });
    for (Button *button : {navigationBar->leftButton(), navigationBar->rightButton()})
        button->setFocusPolicy(Qt::TabFocus);
}

void MenuViewController::setupSegmentControl()
{
    segmentControl = new SegmentedSwitch(this);
    segmentControl->setObjectName(QStringLiteral("segmentControl"));
    segmentControl->setBackgroundColor(lightGrayColor());
    // Plain taps only: no dragging of the thumb and no gradient.
    segmentControl->allowDrag = false;
    segmentControl->useGradient = false;
    segmentControl->itemTitles = {localized(QStringLiteral("expressions")).toUpper(),
                                  localized(QStringLiteral("punishment")).toUpper()};
    segmentControl->thumbColor = turquoiseColor();
    segmentControl->defaultTextColor = Qt::black;
    segmentControl->selectedTextColor = Qt::white;
    // Needs the switch built, since the title slot is reduced by its padding.
    fitSwitchFont(segmentControl->itemTitles);
    segmentControl->cornerRadius = 20;
    segmentControl->setCornerRadius(20);
    segmentControl->didSelectItemWith =
        tiedTo(this, [this](int index, const std::optional<QString> &) { tabChanged(index); });
    // The keyboard flips it too: arrows, Space or Return while it has the focus.
    segmentControl->setFocusPolicy(Qt::TabFocus);
    // Lets `eventFilter` see the switch's key presses.
    segmentControl->installEventFilter(this);
}

void MenuViewController::setupTables()
{
    textsTableView = new PackTableView(this);
    punishTableView = new PackTableView(this);
    for (PackTableView *table : {textsTableView.data(), punishTableView.data()}) {
        table->rowHeight = 55.0;
        // The tables hold no data of their own: row count, cell filling and row selection all come
        // back to this screen.
        table->numberOfRows = tiedTo(this, [this](PackTableView *t) { return numberOfRows(t); });
        table->cellForRow = tiedTo(this, [this](PackTableView *t, MenuCategoryTableViewCell *cell,
                                                int row) { configureCell(t, cell, row); });
        table->didSelectRow =
            tiedTo(this, [this](PackTableView *t, int row) { openPackPreview(t, row); });
    }
    textsTableView->setObjectName(QStringLiteral("textsTableView"));
    punishTableView->setObjectName(QStringLiteral("punishTableView"));
    textsTableView->show();
    // The statement table starts visible, the one for switch item 0.
    punishTableView->hide();
}

void MenuViewController::setupPlayButton()
{
    playButton = new DefaultButton(this);
    playButton->setObjectName(QStringLiteral("playButton"));
    playButton->setFocusPolicy(Qt::TabFocus);
    setTitleForAllStates(localized(QStringLiteral("begin")).toUpper(), playButton);
    playButton->setAccessibleName(playButton->title(Button::State::Normal));
    connect(playButton, &Button::clicked, this, &MenuViewController::playButtonPress);
}

void MenuViewController::fitSwitchFont(const QStringList &titles)
{
    // 18 points where the titles fit their halves of the switch; on a narrow phone a long
    // pair ("STATEMENTS", "PUNISHMENTS") gets a smaller size rather than a switch wider
    // than the screen.
    const double slot = (screenWidth() - 2 * switchMargin) / std::max<qsizetype>(1, titles.size())
        - segmentControl->padding.width();
    // Measures the wider of the titles, so both halves share one font size.
    auto widest = [&titles](const QFontMetricsF &metrics) {
        double w = 0.0;
        for (const QString &title : titles)
            w = std::max(w, metrics.horizontalAdvance(title));
        return w;
    };
    const QFont font = namedFont(FontName::bloggerSansBold, fittingFontSize(FontName::bloggerSansBold, switchFontSize,
                                                                            minimumSwitchFontSize, 0.5, slot, widest));
    segmentControl->selectedTextFont = font;
    segmentControl->defaultTextFont = font;
}

void MenuViewController::applyFlag()
{
    // The flag image is named after the lower-cased app language plus "_flag".
    const Image flag = Image::named(Defaults::selectedAppTranslate().toLower() + QLatin1String("_flag"));
    for (const Button::State state : allStates)
        navigationBar->leftButton()->setImage(flag, state, Button::Rendering::Original);
    navigationBar->leftButton()->setAccessibleName(localized(QStringLiteral("chooseLang")));
    navigationBar->rightButton()->setAccessibleName(localized(QStringLiteral("howPlay")));
}

void MenuViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    for (PackTableView *table : {textsTableView.data(), punishTableView.data()}) {
        // The tables are reloaded on every appearance, and each gets a fresh 80-point white
        // footer, replacing the previous one.
        table->reloadData();
        auto *footer = new View;
        footer->setBackgroundColor(Qt::white);
        footer->resize(200, 80);
        table->setTableFooterView(footer);
    }
    updateTabOrder();
    // Keys reach the menu again when it comes back on top.
    QWidget *focus = window() ? window()->focusWidget() : nullptr;
    // Takes the focus back only when it is outside this screen, so a focused row keeps it.
    if (!focus || !isAncestorOf(focus))
        setFocus(Qt::OtherFocusReason);
    // The rate prompt is checked only on the first appearance of this menu.
    if (!isFirstViewDidAppear) {
        isFirstViewDidAppear = true;
        CommonData::shared().showRateViewIfNeeded();
    }
}

void MenuViewController::viewDidLayoutSubviews()
{
    navigationBar->updateBarHeight();
    navigationBar->addShadow();
    // Adds the shadow only once; the check on the current graphics effect keeps repeated layout
    // passes from adding it again.
    if (!qobject_cast<ShadowEffect *>(playButton->graphicsEffect()))
        addStandardShadow(playButton, turquoiseColor());

    const int w = width(), h = height();
    const int barHeight = navigationBar->barHeight();
    navigationBar->setGeometry(0, 0, w, barHeight);
    segmentControl->setGeometry(switchMargin, barHeight + switchMargin, w - 2 * switchMargin, switchHeight);
    // `bottom()` is top + height − 1, so the + 1 makes the tables start just below the switch,
    // plus the gap.
    const int tableTop = segmentControl->geometry().bottom() + 1 + tableGap;
    for (PackTableView *table : {textsTableView.data(), punishTableView.data()})
        table->setGeometry(0, tableTop, w, std::max(0, h - tableTop));
    // Clear of the home indicator on phones that have one.
    const int bottomGap = tallBarModel() ? 44 : 24;
    // A 375-wide screen gives a 295-point button; from a 400-wide screen on it stays at 320.
    const int playWidth = std::min(playButtonMaxWidth, w - 80);
    playButton->setGeometry((w - playWidth) / 2, h - bottomGap - playButtonHeight, playWidth, playButtonHeight);
    playButton->raise();
    navigationBar->raise();
}

// MARK: - Packs

void MenuViewController::fetchPacks()
{
    // Packs are stored per locale, keyed by the lower-cased app language.
    const QString locale = Defaults::selectedAppTranslate().toLower();
    fetchInto(allTextPacks, QStringLiteral("pack_text_id"), locale);
    // The tables are checked because `fetchPacks` may run when they no longer exist.
    if (textsTableView)
        textsTableView->reloadData();
    fetchInto(allPunishPacks, QStringLiteral("pack_punish_id"), locale);
    if (punishTableView)
        punishTableView->reloadData();
    updateTabOrder();
}

int MenuViewController::numberOfRows(PackTableView *table) const
{
    // The shipped packs, then the player's own.
    return (table == punishTableView ? int(allPunishPacks.size()) : int(allTextPacks.size())) + 1;
}

// Rows 0 … n − 1 are shipped packs, row n is the own pack, anything else is null: with five text
// packs, row 5 is the own text pack and row 6 gives null.
PackData *MenuViewController::packAt(PackTableView *table, int row) const
{
    if (row < 0)
        return nullptr;
    if (table == punishTableView) {
        if (row == int(allPunishPacks.size()))
            return ownPunishPack.get();
        return row < int(allPunishPacks.size()) ? allPunishPacks[std::size_t(row)] : nullptr;
    }
    if (row == int(allTextPacks.size()))
        return ownTextPack.get();
    return row < int(allTextPacks.size()) ? allTextPacks[std::size_t(row)] : nullptr;
}

void MenuViewController::configureCell(PackTableView *table, MenuCategoryTableViewCell *cell, int row)
{
    // Set again on each configure because rows are reused between tables and positions.
    cell->selectAction = tiedTo(this, [this](int index) { toggleSelection(index); });
    if (const PackData *pack = packAt(table, row))
        cell->configure(*pack);
    // The own pack says when it holds no card yet.
    if (const auto *own = dynamic_cast<const OwnPackRow *>(packAt(table, row)); own && own->cardCount() == 0)
        cell->setSubtitle(localized(QStringLiteral("ownPackEmpty")));
    // `selectedButtonPress` reads this tag back to report the row.
    cell->actionButton->setProperty("tag", row);
}

void MenuViewController::toggleSelection(int row)
{
    // The row is looked up in the table that `displayType` names, which is the visible one.
    PackTableView *table = displayType == MenuDisplayType::Punish ? punishTableView.data() : textsTableView.data();
    PackData *pack = packAt(table, row);
    if (!pack)
        return;
    // The own pack's tick is saved by its store as it is set.
    pack->setIs_select(!pack->is_select());
    // The row is reloaded on a later turn of the scheduler, after the click that led here has
    // returned.
    Environment::current().scheduler().async(table, [table, row] { table->reloadRow(row); });
    CoreDataManager::shared().saveContext();
}

void MenuViewController::tabChanged(int index)
{
    displayType = index == 0 ? MenuDisplayType::Text : MenuDisplayType::Punish;
    textsTableView->setHidden(index != 0);
    punishTableView->setHidden(index != 1);
    // Both tables reload later, and the tab order follows the newly visible table.
    Environment::current().scheduler().async(this, [this] {
        textsTableView->reloadData();
        punishTableView->reloadData();
        updateTabOrder();
    });
    AnalyticsHelper::logEvent(events::tabChanged);
}

// MARK: - Navigation

void MenuViewController::openPackPreview(PackTableView *table, int row)
{
    PackData *pack = packAt(table, row);
    if (!pack)
        return;
    // The own pack row opens its card editor instead of the preview.
    if (dynamic_cast<OwnPackRow *>(pack)) {
        openOwnCards(table);
        return;
    }
    std::unique_ptr<ViewController> screen =
        mainStoryboard().instantiateViewController(QStringLiteral("detailCategoryViewController"));
    auto *preview = qobject_cast<DetailCategoryViewController *>(screen.get());
    // A screen of another type is deleted here when `screen` goes out of scope.
    if (!preview)
        return;
    preview->packData = pack;
    // Packs without a name are opened without being reported.
    if (!pack->name().isNull()) {
        const QString packName = pack->name()
            + (table == punishTableView ? events::punishPackSuffix : events::textPackSuffix);
        AnalyticsHelper::logEvent(events::packageView, {{events::packageName, packName}});
        AnalyticsHelper::logEvent(events::openPack, {{events::packName, packName}});
    }
    // Set before the push, since the preview reads it when it loads.
    preview->categoryType = displayType;
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(screen.release(), true);
}

void MenuViewController::openOwnCards(PackTableView *table)
{
    const bool punishments = table == punishTableView;
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    // Reported as the shipped packs are, under a name of its own; never with a card's text.
    const QString packName =
        events::ownPackName + (punishments ? events::punishPackSuffix : events::textPackSuffix);
    AnalyticsHelper::logEvent(events::packageView, {{events::packageName, packName}});
    AnalyticsHelper::logEvent(events::openPack, {{events::packName, packName}});
    navigation->pushViewController(
        new OwnCardsViewController(punishments ? OwnCardKind::Punishment : OwnCardKind::Statement), true);
}

void MenuViewController::helpButtonPress()
{
    std::unique_ptr<ViewController> rules =
        mainStoryboard().instantiateViewController(QStringLiteral("ruleViewController"));
    NavigationController *navigation = navigationController();
    if (!rules || !navigation)
        return;
    navigation->pushViewController(rules.release(), true);
    AnalyticsHelper::logEvent(events::onboardingClicked);
}

void MenuViewController::flagButtonPress()
{
    std::unique_ptr<ViewController> languages =
        mainStoryboard().instantiateViewController(QStringLiteral("chooseLanguageViewController"));
    NavigationController *navigation = navigationController();
    if (!languages || !navigation)
        return;
    navigation->pushViewController(languages.release(), true);
    AnalyticsHelper::logEvent(events::flagClicked);
}

// MARK: - Play

QList<qint32> MenuViewController::selectedTextPacksId() const
{
    QList<qint32> ids;
    for (const Pack_text *pack : allTextPacks)
        if (pack->is_select())
            ids.push_back(pack->pack_text_id());
    // The own pack joins the game under its own fixed id.
    if (ownTextPack->is_select())
        ids.push_back(OwnPack::statementPackId);
    return ids;
}

QList<qint32> MenuViewController::selectedPunishPacksId() const
{
    QList<qint32> ids;
    for (const Pack_punish *pack : allPunishPacks)
        if (pack->is_select())
            ids.push_back(pack->pack_punish_id());
    if (ownPunishPack->is_select())
        ids.push_back(OwnPack::punishmentPackId);
    return ids;
}

void MenuViewController::playButtonPress()
{
    AnalyticsHelper::logEvent(events::startGame);
    AnalyticsHelper::logEvent(events::playClicked);
    validateAndPlay();
}

void MenuViewController::validateAndPlay()
{
    QString message;
    // Statements are checked first, so with neither kind ticked only the statement message is
    // shown.
    if (selectedTextPacksId().isEmpty())
        message = localized(QStringLiteral("errorSelectedTextPack"));
    else if (selectedPunishPacksId().isEmpty())
        message = localized(QStringLiteral("errorSelectedPunishPack"));
    else {
        startGame();
        return;
    }
    // The alert is shown on a later turn of the scheduler, outside the click that started play.
    Environment::current().scheduler().async(this, [this, message] { showAlert(message, this); });
}

void MenuViewController::startGame()
{
    const QList<qint32> textIds = selectedTextPacksId();
    const QList<qint32> punishIds = selectedPunishPacksId();
    std::unique_ptr<ViewController> game =
        mainStoryboard().instantiateViewController(QStringLiteral("gameViewController"));
    NavigationController *navigation = navigationController();
    if (!game || !navigation)
        return;
    // The ids are collected before the game screen is created and are passed in only when a hook
    // has been set.
    if (gameScreenInputs())
        gameScreenInputs()(game.get(), textIds, punishIds);
    navigation->pushViewController(game.release(), true);
}

// MARK: - Language

void MenuViewController::appLanguageChanged()
{
    // The refresh runs on a later turn of the scheduler, not inside the notification.
    Environment::current().scheduler().async(this, [this] { refreshTexts(); });
}

void MenuViewController::refreshTexts()
{
    applyFlag();
    navigationBar->titleLabel()->setText(localized(QStringLiteral("settings")).toUpper());
    setTitleForAllStates(localized(QStringLiteral("begin")).toUpper(), playButton);
    playButton->setAccessibleName(playButton->title(Button::State::Normal));
    const QStringList titles{localized(QStringLiteral("expressions")).toUpper(),
                             localized(QStringLiteral("punishment")).toUpper()};
    fitSwitchFont(titles);
    segmentControl->changeTitle(titles.at(0), 0);
    segmentControl->changeTitle(titles.at(1), 1);
    // Refetched because the list of packs depends on the language.
    fetchPacks();
}

// MARK: - Keyboard

PackTableView *MenuViewController::visibleTable() const
{
    return displayType == MenuDisplayType::Punish ? punishTableView.data() : textsTableView.data();
}

void MenuViewController::updateTabOrder()
{
    // Does nothing until the bar, the switch and the play button all exist.
    if (!navigationBar || !segmentControl || !playButton)
        return;
    segmentControl->setAccessibleName(segmentControl->itemTitles.join(QLatin1String(" / ")));
    QList<QWidget *> chain{navigationBar->leftButton(), navigationBar->rightButton(), segmentControl};
    chain += visibleTable()->focusChain();
    chain.push_back(playButton);
    // Links each widget to the next: bar buttons, switch, visible table rows, then the play
    // button.
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain.at(i - 1), chain.at(i));
}

bool MenuViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == segmentControl && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        int target = -1;
        // Left picks item 0, Right item 1, and Space, Return or Enter flip to the other one: on
        // statements, Right gives 1 ≠ 0, so the switch moves and `tabChanged(1)` runs.
        if (key == Qt::Key_Left)
            target = 0;
        else if (key == Qt::Key_Right)
            target = 1;
        else if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)
            target = displayType == MenuDisplayType::Text ? 1 : 0;
        if (target >= 0) {
            const int current = displayType == MenuDisplayType::Text ? 0 : 1;
            if (target != current) {
                segmentControl->selectItemAt(target, true);
                tabChanged(target);
            }
            // These keys are consumed even when the item is already selected, so they never reach
            // the switch itself.
            return true;
        }
    }
    return ViewController::eventFilter(watched, event);
}

} // namespace vexlo
