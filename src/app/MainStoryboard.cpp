#include "AppDelegate.h"
#include "Animation.h"
#include "ChooseLanguageViewController.h"
#include "DetailCategoryViewController.h"
#include "GameViewController.h"
#include "MenuViewController.h"
#include "NotificationViewController.h"
#include "OtherAppsViewController.h"
#include "RuleViewController.h"
#include "Storyboard.h"
#include "TextRuleViewController.h"
#include "ViewController.h"

namespace vexlo {

void registerMainStoryboard()
{
    Storyboard &main = Storyboard::named(QStringLiteral("Main"));
    main.registerViewController<MenuViewController>(mainRootIdentifier);
    main.registerViewController<DetailCategoryViewController>(QStringLiteral("detailCategoryViewController"));
    main.registerViewController<ChooseLanguageViewController>(QStringLiteral("chooseLanguageViewController"));
    main.registerViewController<NotificationViewController>(NotificationViewController::viewControllerIdentifier);
    main.registerViewController<OtherAppsViewController>(OtherAppsViewController::viewControllerIdentifier);
    main.registerViewController<RuleViewController>(RuleViewController::viewControllerIdentifier);
    main.registerViewController<TextRuleViewController>(TextRuleViewController::viewControllerIdentifier);
    main.registerViewController<GameViewController>(GameViewController::screenIdentifier);
    MenuViewController::setGameScreenInputs([](ViewController *screen, const QList<qint32> &textPacks,
                                               const QList<qint32> &punishPacks) {
        if (auto *game = qobject_cast<GameViewController *>(screen)) {
            game->selectedTextPacksId = textPacks;
            game->selectedPunishPacksId = punishPacks;
        }
    });
}

} // namespace vexlo
