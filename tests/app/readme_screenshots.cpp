// The README's pictures, made by the game itself offscreen with its real content: the menu,
// a statement card, a punishment card, the rules and the editor of the player's own
// punishments, in English on the default phone.
//     readme_screenshots <folder>
// writes menu.png, card.png, punishment.png, rules.png and editor.png into the folder (scripts/screenshots
// puts them in docs/screenshots). Without a folder it renders into a temporary one and only
// checks that every picture came out (the test suite runs it that way).

#include "ManualClock.h"
#include "OffscreenApplication.h"
#include "Screenshot.h"
#include "TestRandom.h"
#include "app/AppDelegate.h"
#include "content/OwnCards.h"
#include "core/Environment.h"
#include "editor/OwnCardsViewController.h"
#include "game/GameViewController.h"
#include "languages/TranslateHelper.h"
#include "menu/MenuViewController.h"
#include "menu/PackTableView.h"
#include "screens/NavigationController.h"
#include "screens/NotificationAuthorization.h"
#include "screens/Storyboard.h"
#include "screens/Window.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace vexlo;

namespace {

int failures = 0;

void save(QWidget *window, const QDir &folder, const char *name)
{
    if (!testing::writeScreenshot(
            window, folder.filePath(QLatin1String(name) + QStringLiteral(".png")), Qt::white))
        ++failures;
}

} // namespace

int main(int argc, char **argv)
{
    vexlo::testing::OffscreenApplication app(argc, argv);

    QTemporaryDir temp;
    const QDir output(argc > 1 ? QString::fromLocal8Bit(argv[1])
                               : temp.filePath(QStringLiteral("pictures")));
    QDir().mkpath(output.path());

    auto scheduler = std::make_unique<testing::ManualClock>();
    testing::ManualClock *clock = scheduler.get();
    // The same cards and tilts on every run.
    Environment::install(std::make_unique<Environment>(
        temp.filePath(QStringLiteral("data")), QStringLiteral(VEXLO_RESOURCES),
        std::move(scheduler), std::make_unique<testing::TestRandom>()));
    TranslateHelper::shared().setPreferredLanguagesSource(
        [] { return QStringList{QStringLiteral("en")}; });
    NotificationAuthorization::shared().setPrompt([](auto answer) { answer(false); });
    {
        AppDelegate delegate;
        delegate.installsCrashReporter = false;
        delegate.launchApplication();
        registerMainStoryboard();
        auto *menu =
            qobject_cast<MenuViewController *>(Storyboard::named(QStringLiteral("Main"))
                                                   .instantiateViewController(mainRootIdentifier)
                                                   .release());
        auto *navigation = new NavigationController(menu);
        Window window;
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
        clock->advance(1.0);
        save(&window, output, "menu");

        menu->playButtonPress();
        clock->advance(1.0);
        // The notification question of the first game is turned down.
        if (ViewController *question = navigation->presentedViewController())
            question->dismiss(false);
        clock->advance(1.0);
        save(&window, output, "card");
        if (auto *game = qobject_cast<GameViewController *>(navigation->topViewController()))
            game->punishButtonPress();
        else
            ++failures;
        clock->advance(1.0);
        save(&window, output, "punishment");

        navigation->popToRootViewController(false);
        clock->advance(1.0);
        menu->helpButtonPress();
        clock->advance(1.0);
        save(&window, output, "rules");
        clock->advance(1.0);

        // A few cards of the player's own, and one being written with both markers.
        navigation->popToRootViewController(false);
        clock->advance(1.0);
        OwnCards own;
        own.add(OwnCardKind::Punishment, QStringLiteral("Tell the group your most embarrassing nickname"), false);
        own.add(OwnCardKind::Punishment, QStringLiteral("Give a slow dance to the player on your right"), true);
        own.add(OwnCardKind::Punishment, QStringLiteral("Speak only in rhymes until your next turn"), false);
        menu->tabChanged(1);
        clock->advance(1.0);
        menu->openPackPreview(menu->punishTableView, menu->punishTableView->numberOfRowsShown() - 1);
        clock->advance(1.0);
        if (auto *editor = qobject_cast<OwnCardsViewController *>(navigation->topViewController())) {
            editor->cardTextEdit->setPlainText(QStringLiteral("Do <A> squats, then swap seats with the player <X>"));
            editor->setAdult(false);
            clock->advance(1.0);
            save(&window, output, "editor");
        } else {
            ++failures;
        }
        clock->advance(1.0);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Environment::install(nullptr);
    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
