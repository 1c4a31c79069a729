/*
 * Fills the storyboard named "Main" with one screen type per identifier, with the menu under
 * mainRootIdentifier and the game under its own screenIdentifier. It also gives the menu a hook
 * through which the pack ids it has ticked reach a game screen. Screens can be made from this
 * storyboard by these identifiers once this function has run.
 */
#include "app/AppDelegate.h"
#include "game/GameViewController.h"
#include "menu/ChooseLanguageViewController.h"
#include "menu/DetailCategoryViewController.h"
#include "menu/MenuViewController.h"
#include "prompts/NotificationViewController.h"
#include "prompts/OtherAppsViewController.h"
#include "prompts/RuleViewController.h"
#include "prompts/TextRuleViewController.h"
#include "screens/Storyboard.h"
#include "screens/ViewController.h"
#include "views/Animation.h"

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
    // The hook is handed any ViewController. qobject_cast gives null for anything that is not a
    // GameViewController, so other screens are left untouched and the lists go nowhere.
    MenuViewController::setGameScreenInputs([](ViewController *screen, const QList<qint32> &textPacks,
                                               const QList<qint32> &punishPacks) {
        if (auto *game = qobject_cast<GameViewController *>(screen)) {
            game->selectedTextPacksId = textPacks;
            game->selectedPunishPacksId = punishPacks;
        }
    });
}

} // namespace vexlo
