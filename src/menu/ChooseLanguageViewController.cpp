/*
 * Builds the language screen: a rounded panel with one tagged flag tile per entry of allLanguages,
 * a translucent marker behind the tile of the stored language, and a navigation bar with a back
 * arrow. viewDidLoad calls loadLayout first, because every later step uses the widgets it creates.
 * A tile's tap carries its tag to chooseLanguage, which maps tag k to allLanguages[k - 1]. It
 * stores and loads that language only when it differs, then pops the screen, as Escape, Back and
 * the bar's arrow also do. viewDidLayoutSubviews recomputes every geometry from the current size.
 */
#include "menu/ChooseLanguageViewController.h"

#include "core/Lifetime.h"
#include "core/NotificationCenter.h"
#include "languages/TranslateHelper.h"
#include "menu/CountryFlagView.h"
#include "screens/NavigationController.h"
#include "services/AnalyticsEvents.h"
#include "services/AnalyticsHelper.h"
#include "settings/Defaults.h"
#include "ui/CustomNavigationBar.h"
#include "ui/DeviceTerms.h"
#include "ui/FocusRing.h"
#include "ui/Palette.h"
#include "views/Button.h"

#include <QKeyEvent>
#include <QLabel>

namespace vexlo {
namespace {

// A tile never grows past this width, and narrows below it when the panel is tight.
constexpr int largestTileWidth = 96;
constexpr int tileHeight = 92;
constexpr int columns = 3;
constexpr int panelMargin = 20;
constexpr int panelPadding = 16;

} // namespace

ChooseLanguageViewController::ChooseLanguageViewController(QWidget *parent)
    : DefaultViewController(parent),
      allLanguages{AppLanguage::Russian, AppLanguage::English, AppLanguage::German, AppLanguage::Spanish,
                   AppLanguage::Italian}
{
    setObjectName(QStringLiteral("chooseLanguageViewController"));
}

void ChooseLanguageViewController::loadLayout()
{
    mainView = new View(this);
    mainView->setObjectName(QStringLiteral("mainView"));
    mainView->setCornerRadius(20);
    currentLanguageMarker = new View(mainView);
    currentLanguageMarker->setObjectName(QStringLiteral("currentLanguageMarker"));
    currentLanguageMarker->setBackgroundColor(QColor(255, 255, 255, 46));
    currentLanguageMarker->setCornerRadius(16);
    // The marker never takes a tile's click.
    currentLanguageMarker->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Tags start at 1, matching chooseLanguage's tag - 1 index.
    for (int tag = 1; tag <= int(allLanguages.size()); ++tag) {
        auto *tile = new CountryFlagView(mainView);
        tile->setTag(tag);
        tile->setObjectName(QStringLiteral("countryFlagView%1").arg(tag));
        countryViews.push_back(tile);
    }
    navigationBar = new CustomNavigationBar(this);
}

void ChooseLanguageViewController::viewDidLoad()
{
    loadLayout();
    addBackgroundImage();
    mainView->setBackgroundColor(navyColor());

    navigationBar->titleLabel()->setText(localized(QStringLiteral("chooseLang")).toUpper());
    navigationBar->setBackArrow();
    navigationBar->leftButton()->setFocusPolicy(Qt::TabFocus);
    navigationBar->leftButton()->setAccessibleName(localized(QStringLiteral("back")));
    navigationBar->leftAction = tiedTo(this, [this] { close(); });

    // Tiles are paired with languages by tag, not by list position. A tile whose tag matches no
    // language stays unconfigured.
    for (int i = 0; i < allLanguages.size(); ++i)
        for (const QPointer<CountryFlagView> &tile : std::as_const(countryViews))
            if (tile && tile->tag() == i + 1)
                tile->configureFlag(allLanguages.at(i));
    for (const QPointer<CountryFlagView> &tile : std::as_const(countryViews)) {
        if (!tile)
            continue;
        // Each tile reports its own tag.
        tile->action = tiedTo(this, [this](int tag) { chooseLanguage(tag); });
    }
    focusRing = new FocusRing(this);
    // Tab goes from the back arrow through the tiles in list order.
    QWidget *previous = navigationBar->leftButton();
    for (const QPointer<CountryFlagView> &tile : std::as_const(countryViews)) {
        setTabOrder(previous, tile);
        previous = tile;
    }
    AnalyticsHelper::logEvent(events::openScreen, {{events::screenName, events::screenChooseLanguage}});
}

void ChooseLanguageViewController::viewDidAppear(bool animated)
{
    DefaultViewController::viewDidAppear(animated);
    QWidget *focus = window() ? window()->focusWidget() : nullptr;
    // Focus moves here only when it sits outside this screen, so a focus already inside is kept.
    if (!focus || !isAncestorOf(focus))
        setFocus(Qt::OtherFocusReason);
}

void ChooseLanguageViewController::viewDidLayoutSubviews()
{
    navigationBar->updateBarHeight();
    navigationBar->addShadow();

    const int w = width(), h = height();
    const int barHeight = navigationBar->barHeight();
    navigationBar->setGeometry(0, 0, w, barHeight);

    const int panelWidth = w - 2 * panelMargin;
    const int count = int(countryViews.size());
    // Five tiles make two rows, and the panel is 2 * 92 + 32 = 216 high.
    const int rows = (count + columns - 1) / columns;
    const int panelHeight = rows * tileHeight + 2 * panelPadding;
    // The panel sits a little above the middle of the room under the bar.
    const int room = h - barHeight;
    // Room 724 and panel 216 put the panel (508 * 2) / 5 = 203 below the bar. A cramped screen
    // still leaves a 20-point gap.
    const int top = barHeight + std::max(panelMargin, (room - panelHeight) * 2 / 5);
    mainView->setGeometry(panelMargin, top, panelWidth, panelHeight);

    // On a narrow phone the tiles give up their spare width so that three fit a row.
    const int tileWidth = std::min(largestTileWidth, (panelWidth - 2 * panelPadding) / columns);
    // At a 335-wide panel, spacing is (303 - 288) / 2 = 7.
    const int spacing = std::max(0, (panelWidth - 2 * panelPadding - columns * tileWidth) / (columns - 1));
    for (int i = 0; i < count; ++i) {
        CountryFlagView *tile = countryViews.at(i);
        if (!tile)
            continue;
        const int row = i / columns;
        // The last of five tiles' rows holds 2: rowWidth 2 * 96 + 7 = 199, left (335 - 199) / 2 =
        // 68. A full row starts at 16.
        const int inRow = std::min(columns, count - row * columns);
        // A short last row is centred under the full ones.
        const int rowWidth = inRow * tileWidth + (inRow - 1) * spacing;
        const int left = (panelWidth - rowWidth) / 2;
        tile->setGeometry(left + (i % columns) * (tileWidth + spacing), panelPadding + row * tileHeight, tileWidth,
                          tileHeight);
    }
    // Hidden first, so no marker shows when the stored language matches none of the tiles.
    currentLanguageMarker->hide();
    for (int i = 0; i < allLanguages.size() && i < count; ++i)
        if (allLanguages.at(i).rawValue() == Defaults::selectedAppTranslate() && countryViews.at(i)) {
            // The marker sits 4 points inside each side and 2 inside the top and bottom, and lower
            // keeps it beneath the tiles.
            currentLanguageMarker->setGeometry(countryViews.at(i)->geometry().adjusted(4, 2, -4, -2));
            currentLanguageMarker->show();
            currentLanguageMarker->lower();
        }
    // The bar stays above the panel.
    navigationBar->raise();
}

void ChooseLanguageViewController::chooseLanguage(int tag)
{
    const int index = tag - 1;
    if (index < 0 || index >= allLanguages.size())
        return;
    const QString code = allLanguages.at(index).rawValue();
    // The choice is logged with the lower-case code even when it is unchanged.
    AnalyticsHelper::logEvent(events::languageChoosed, {{events::lang, code.toLower()}});
    // Only a different language is stored, its texts reloaded and the change announced.
    if (Defaults::selectedAppTranslate() != code) {
        Defaults::setSelectedAppTranslate(code);
        TranslateHelper::shared().loadTranslations();
        NotificationCenter::defaultCenter().post(appLanguageChangedNotification);
    }
    // The screen closes whether or not anything changed.
    close();
}

void ChooseLanguageViewController::close()
{
    // Outside a navigation stack nothing happens.
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

void ChooseLanguageViewController::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        event->accept();
        close();
        return;
    }
    DefaultViewController::keyPressEvent(event);
}

} // namespace vexlo
