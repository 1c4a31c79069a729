#pragma once

#include "prompts/OtherApp.h"
#include "prompts/OtherAppsTableView.h"
#include "screens/ViewController.h"
#include "ui/CustomNavigationBar.h"

#include <QList>
#include <QPointer>

namespace vexlo {

class OtherAppTableViewCell;

// The list of the maker's other games, pushed from the game screen's bar: five rows of
// icon, name and description in the current language; tapping a row with a store link logs
// "Other_games_opened" with the row's key and opens its store page. Children:
// "navigationBar", "tableView" (rows "otherAppTableViewCell0" to "otherAppTableViewCell4").
class OtherAppsViewController : public ViewController
{
    Q_OBJECT

public:
    explicit OtherAppsViewController(QWidget *parent = nullptr);

    QPointer<CustomNavigationBar> navigationBar;
    QPointer<OtherAppsTableView> tableView;
    bool isFirstViewDidApear = false;
    QList<OtherApp> allApps;

    static inline const QString viewControllerIdentifier =
        QStringLiteral("otherAppsViewController");
    static constexpr int rowCount = 5;
    static constexpr double rowHeight = 110;
    // The deployment setting with one {"storeLink", "key"} object per row, in row order.
    static constexpr const char *otherAppsSettingKey = "otherApps";

    // The five rows: texts from the translations, links and keys from the deployment.
    static QList<OtherApp> makeAllApps();

    // The table's data source and delegate.
    int numberOfRows() const { return int(allApps.size()); }
    void configureCell(OtherAppTableViewCell *cell, int row) const;
    void didSelectRow(int row);

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    // Escape does what the back button does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setupNavigationBar();
    void setupTableView();
    void loadApps();
};

} // namespace vexlo
