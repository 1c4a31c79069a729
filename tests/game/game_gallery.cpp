// Renders the game screen offscreen to PNG, so that a person can look at it: a statement
// card, a card on its way in, a punishment card and the two switches on, on a small and on a
// tall phone.
//     game_gallery <folder>
// Without a folder it renders into a temporary one and only checks that every picture
// came out (the test suite runs it that way).

#include "ManualClock.h"
#include "OffscreenApplication.h"
#include "TestRandom.h"
#include "content/CoreDataManager.h"
#include "content/Punish.h"
#include "content/Text.h"
#include "core/Device.h"
#include "core/Environment.h"
#include "game/CardTextView.h"
#include "game/GameViewController.h"
#include "screens/NavigationController.h"
#include "screens/NotificationAuthorization.h"
#include "screens/Window.h"
#include "settings/Defaults.h"

#include "Screenshot.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace vexlo;

namespace {

QString outputDir;
int failures = 0;

void save(QWidget *widget, const QString &name)
{
    if (!testing::writeScreenshot(widget, QDir(outputDir).filePath(name + QStringLiteral(".png")), Qt::white))
        ++failures;
}

void addCards()
{
    const char *statements[] = {
        "I have never pretended to be on the phone just to avoid talking to someone.",
        "I have never sung in the shower loud enough for the neighbours to complain.",
    };
    int id = 1;
    for (const char *statement : statements) {
        Text *t = Text::create();
        t->setText_id(id);
        t->setPack_id(10);
        t->setLocale(QStringLiteral("en"));
        t->setLevel(1);
        t->setText(QString::fromUtf8(statement));
        t->setShow_count(id++);
    }
    Punish *p = Punish::create();
    p->setPunish_id(1);
    p->setPack_id(15);
    p->setLocale(QStringLiteral("en"));
    p->setCategory_id(1);
    p->setText(QStringLiteral("Do <A> squats while everyone counts out loud, then pass the phone to the player <X>."));
    CoreDataManager::shared().saveContext();
}

void renderDevice(const QString &model, const QString &tag, const QString &dataDir)
{
    auto clock = std::make_unique<testing::ManualClock>();
    testing::ManualClock *manual = clock.get();
    auto random = std::make_unique<testing::TestRandom>();
    // A tilt of +4 degrees for the statement, -3 for the one that follows.
    random->script({10, 3});
    Environment::install(std::make_unique<Environment>(QDir(dataDir).filePath(tag),
                                                       QStringLiteral(VEXLO_RESOURCES), std::move(clock),
                                                       std::move(random)));
    Device::current().setModel(model);
    Defaults::setSelectedAppTranslate(QStringLiteral("EN"));
    NotificationAuthorization::shared().setPrompt([](auto answer) { answer(true); });
    addCards();
    {
        Window window;
        auto *navigation = new NavigationController(new ViewController());
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
        auto *game = new GameViewController();
        game->selectedTextPacksId = {10};
        game->selectedPunishPacksId = {15};
        navigation->pushViewController(game, false);
        manual->advance(1.0);
        save(&window, QStringLiteral("game_statement_") + tag);

        game->swipeAction();
        manual->advance(0.35 + 0.12);
        save(&window, QStringLiteral("game_card_entering_") + tag);
        manual->advance(1.0);

        game->punishButtonPress();
        manual->advance(1.0);
        save(&window, QStringLiteral("game_punishment_") + tag);

        game->sexTextsButtonPress();
        game->alcoholTextsButtonPress();
        manual->advance(1.0);
        save(&window, QStringLiteral("game_switches_on_") + tag);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Environment::install(nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    vexlo::testing::OffscreenApplication app(argc, argv);
    QTemporaryDir scratch;
    outputDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.filePath(QStringLiteral("pictures"));
    QDir().mkpath(outputDir);
    renderDevice(QStringLiteral("iPhone SE (1st generation)"), QStringLiteral("small"), scratch.path());
    renderDevice(QStringLiteral("iPhone 14 Pro"), QStringLiteral("tall"), scratch.path());
    return failures == 0 ? 0 : 1;
}
