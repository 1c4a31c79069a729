// A writer that the kill test starts and kills at random moments: it fills the store with
// cards in one save, then keeps raising every card's count to the same value, one save per
// round, and reports each save once it has returned.
#include "content/CoreDataManager.h"
#include "content/Text.h"
#include "core/Environment.h"

#include <QCoreApplication>

#include <cstdio>

using namespace vexlo;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const int cards = std::atoi(argv[2]);
    Environment::install(std::make_unique<Environment>(QString::fromLocal8Bit(argv[1]), QString(),
                                                       std::make_unique<QtScheduler>(),
                                                       std::make_unique<SystemRandom>()));
    CoreDataManager &store = CoreDataManager::shared();
    std::vector<Text *> deck =
        store.mainContext().fetch<Text>({QStringLiteral("Text"), {}, {}}).objects;
    std::printf("opened\n");
    std::fflush(stdout);
    if (deck.empty()) {
        for (int i = 0; i < cards; ++i) {
            Text *t = Text::create();
            t->setText_id(i);
            t->setPack_id(10);
            t->setLocale(QStringLiteral("en"));
            t->setText(QStringLiteral("card %1 with some words to make the row longer").arg(i));
            deck.push_back(t);
        }
        if (!store.saveContext())
            return 1;
        std::printf("inserted\n");
        std::fflush(stdout);
    }
    for (qint32 round = deck.front()->show_count() + 1;; ++round) {
        for (Text *t : deck)
            t->setShow_count(round);
        if (!store.saveContext())
            return 1;
        std::printf("saved %d\n", round);
        std::fflush(stdout);
    }
}
