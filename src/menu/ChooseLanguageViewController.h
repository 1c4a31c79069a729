#pragma once

#include "languages/AppLanguage.h"
#include "ui/DefaultViewController.h"

#include <QList>
#include <QPointer>

namespace vexlo {

class CountryFlagView;
class CustomNavigationBar;
class FocusRing;

// The language screen, opened by the menu's flag: five flag tiles, one per interface
// language. Choosing another language stores it, loads its texts and announces the
// change; either way the screen then closes. The back button closes it unchanged.
class ChooseLanguageViewController : public DefaultViewController
{
    Q_OBJECT

public:
    explicit ChooseLanguageViewController(QWidget *parent = nullptr);

    QPointer<CustomNavigationBar> navigationBar;
    QPointer<View> mainView;
    // The tiles, tagged 1 to 5.
    QList<QPointer<CountryFlagView>> countryViews;
    // The languages offered, in tile order: the tile tagged k shows `allLanguages[k - 1]`.
    QList<AppLanguage> allLanguages;

    // The choice of the tile with that tag; a tag outside 1 to 5 does nothing.
    void chooseLanguage(int tag);

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void loadLayout();
    void close();

    // Marks the tile of the language in use, so the player sees where they are.
    QPointer<View> currentLanguageMarker;
    QPointer<FocusRing> focusRing;
};

} // namespace vexlo
