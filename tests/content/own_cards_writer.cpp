// A writer that the kill test starts and kills at random moments: it writes own cards one
// after another, and every tenth change imports a file of three, and reports the number of
// cards after each change once its save (store and copy) has returned.
#include "content/CoreDataManager.h"
#include "content/OwnCards.h"
#include "core/Environment.h"

#include <QCoreApplication>

#include <cstdio>

using namespace vexlo;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    Environment::install(std::make_unique<Environment>(QString::fromLocal8Bit(argv[1]), QString(),
                                                       std::make_unique<QtScheduler>(),
                                                       std::make_unique<SystemRandom>()));
    OwnCards own;
    for (int total = own.count(OwnCardKind::Statement);;) {
        if (total % 10 == 9) {
            CardFileContents file;
            for (int i = 0; i < 3; ++i)
                file.cards.push_back({OwnCardKind::Statement,
                                      QStringLiteral("imported card %1").arg(total + i),
                                      false,
                                      {},
                                      {},
                                      {}});
            const OwnCardImportResult result = own.importCards(file);
            if (result.problem || result.added != 3)
                return 1;
            total += 3;
        } else {
            if (!own.add(OwnCardKind::Statement, QStringLiteral("written card %1").arg(total),
                         total % 2)
                     .card)
                return 1;
            total += 1;
        }
        std::printf("saved %d\n", total);
        std::fflush(stdout);
    }
}
