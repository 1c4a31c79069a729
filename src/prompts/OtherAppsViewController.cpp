/*
 * Shows the screen that lists the other apps: a custom navigation bar with a back arrow above an
 * `OtherAppsTableView`. On load it builds `allApps` from numbered translation keys and the
 * deployment's per-row settings, then feeds the list through three hooks: the row count, filling a
 * cell, and handling a tap. A tap on a row with a store link logs an event and opens the link. The
 * back arrow and Escape both pop the screen from the navigation stack.
 */
#include "prompts/OtherAppsViewController.h"

#include "core/Environment.h"
#include "core/Lifetime.h"
#include "languages/TranslateHelper.h"
#include "prompts/OtherAppTableViewCell.h"
#include "prompts/OtherAppsTableView.h"
#include "screens/Links.h"
#include "screens/NavigationController.h"
#include "services/AnalyticsEvents.h"
#include "services/AnalyticsHelper.h"
#include "ui/CustomNavigationBar.h"
#include "ui/KeyboardFocus.h"
#include "views/Button.h"
#include "views/Image.h"
#include "views/ImageView.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>

namespace vexlo {

OtherAppsViewController::OtherAppsViewController(QWidget *parent) : ViewController(parent)
{
    setObjectName(QStringLiteral("otherAppsViewController"));
    setFocusPolicy(Qt::StrongFocus);
}

QList<OtherApp> OtherAppsViewController::makeAllApps()
{
    // One settings object per row, in order, each read for its store link and key.
    const QJsonArray settings =
        Environment::current().deployment().array(QLatin1String(otherAppsSettingKey));
    QList<OtherApp> apps;
    // The row count is fixed, whatever the length of the settings array.
    for (int n = 1; n <= rowCount; ++n) {
        // A row the deployment does not fill stays in the list, inert.
        const QJsonObject row = settings.at(n - 1).toObject();
        // Names, descriptions and icon names are numbered from 1: the first row uses
        // "otherAppName1".
        apps.append(OtherApp{localized(QStringLiteral("otherAppName%1").arg(n)),
                             localized(QStringLiteral("otherAppDescription%1").arg(n)),
                             QStringLiteral("otherAppIcon%1").arg(n),
                             row.value(QStringLiteral("storeLink")).toString(),
                             row.value(QStringLiteral("key")).toString()});
    }
    return apps;
}

void OtherAppsViewController::viewDidLoad()
{
    forceLightAppearance();
    setBackgroundColor(Qt::white);
    setupNavigationBar();
    setupTableView();
    loadApps();
    // An open-screen event is logged once per load of the screen.
    AnalyticsHelper::logEvent(events::openScreen, {{events::screenName, events::screenOtherApps}});
}

void OtherAppsViewController::setupNavigationBar()
{
    navigationBar = new CustomNavigationBar(this);
    navigationBar->setObjectName(QStringLiteral("navigationBar"));
    navigationBar->titleLabel()->setText(localized(QStringLiteral("ourApps")).toUpper());
    navigationBar->setBackArrow();
    // The back arrow pops only when the screen is on a navigation stack.
    navigationBar->leftAction = tiedTo(this, [this] {
        if (NavigationController *navigation = navigationController())
            navigation->popViewController(true);
    });
}

void OtherAppsViewController::setupTableView()
{
    tableView = new OtherAppsTableView(this);
    tableView->setObjectName(QStringLiteral("tableView"));
    // The list and the surface its rows are tapped on are announced as the list of games.
    tableView->setAccessibleName(localized(QStringLiteral("ourApps")));
    tableView->viewport()->setAccessibleName(tableView->accessibleName());
    tableView->rowHeight = rowHeight;
    // The list asks this screen for its rows through hooks tied to this object.
    tableView->numberOfRows = tiedTo(this, [this] { return numberOfRows(); });
    tableView->configureCell =
        tiedTo(this, [this](OtherAppTableViewCell *cell, int row) { configureCell(cell, row); });
    tableView->didSelectRow = tiedTo(this, [this](int row) { didSelectRow(row); });
}

void OtherAppsViewController::loadApps()
{
    allApps.clear();
    allApps.append(makeAllApps());
    tableView->reloadData();
}

void OtherAppsViewController::configureCell(OtherAppTableViewCell *cell, int row) const
{
    // A null cell or a row outside `allApps` leaves the cell as it is.
    if (!cell || row < 0 || row >= allApps.size())
        return;
    const OtherApp &app = allApps.at(row);
    cell->titleLabel->setText(app.name);
    cell->subTitleLabel->setText(app.text);
    cell->iconImageView->setImage(Image::named(app.icon));
}

void OtherAppsViewController::didSelectRow(int row)
{
    if (row < 0 || row >= allApps.size())
        return;
    const OtherApp &app = allApps.at(row);
    // A row without a store link logs nothing and opens nothing.
    if (app.storeLink.isEmpty())
        return;
    // The event names the app by its short key, before the link is opened.
    AnalyticsHelper::logEvent(events::otherGamesOpened, {{events::game, app.key}});
    Links::shared().open(app.storeLink);
}

void OtherAppsViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    focusScreen(this);
}

void OtherAppsViewController::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape && event->key() != Qt::Key_Back) {
        ViewController::keyPressEvent(event);
        return;
    }
    event->accept();
    // Escape works only on the front screen, and presses the back button so it takes the same
    // path.
    if (isFrontScreen(this) && navigationBar)
        navigationBar->leftButton()->click();
}

void OtherAppsViewController::viewDidLayoutSubviews()
{
    // The bar's height is worked out afresh on every layout, before the list is placed below it.
    navigationBar->updateBarHeight();
    navigationBar->addShadow();
    const int barHeight = navigationBar->barHeight();
    navigationBar->setGeometry(0, 0, width(), barHeight);
    // The list fills what the bar leaves, never a negative height.
    tableView->setGeometry(0, barHeight, width(), std::max(0, height() - barHeight));
    // The bar's shadow falls over the list.
    navigationBar->raise();
}

} // namespace vexlo
