/*
 * Runs a job without a window and returns an exit code. Both card jobs first take the data
 * directory through SingleInstance::claimWithoutListening, using a scheduler of their own. Only
 * after that do they install the Environment that the store, the settings and the services read.
 * They uninstall it again before returning.
 */
#include "app/WindowlessRuns.h"

#include "app/CardSharing.h"
#include "app/SingleInstance.h"
#include "content/OwnCardEntity.h"
#include "content/OwnCards.h"
#include "core/DeviceProfile.h"
#include "core/Environment.h"
#include "core/RandomSource.h"
#include "core/Scheduler.h"
#include "game/CardTextFit.h"
#include "languages/TranslateHelper.h"
#include "services/AnalyticsHelper.h"
#include "services/ServicesClient.h"
#include "settings/Defaults.h"

#include <QDir>

#include <cstdio>
#include <random>
#include <unistd.h>

namespace vexlo {

namespace {

// Flushes each line at once, so a process killed midway has already shown everything it announced.
void printLine(std::FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

int listDevices()
{
    for (const DeviceProfile &profile : DeviceProfile::all())
        std::printf("%-36s %4d x %-4d points  %.1f in\n", qPrintable(profile.name),
                    profile.screenSize.width(), profile.screenSize.height(), profile.diagonal);
    return 0;
}

int importCardsWithoutWindow(const QString &data, const QString &resources, const QString &file)
{
    QtScheduler lockScheduler;
    SingleInstance instance(data, lockScheduler);
    // The claim is made before the Environment exists, so nothing reads the store while another
    // copy might hold it.
    const SingleInstance::Claim claim = instance.claimWithoutListening();
    Environment::install(std::make_unique<Environment>(QDir(data).absolutePath(), resources,
                                                       std::make_unique<QtScheduler>(),
                                                       std::make_unique<SystemRandom>()));
    // The interface language as a launch prepares it; a running game has stored it already.
    if (claim != SingleInstance::Claim::Refused && Defaults::selectedAppTranslate().isEmpty())
        TranslateHelper::shared().setLanguageFromDevice();
    else
        TranslateHelper::shared().loadTranslations();

    // A refused claim skips the import entirely, and the message tells the player to import in the
    // running game.
    int result = 0;
    if (claim == SingleInstance::Claim::Refused) {
        printLine(stderr, CardSharing::gameRunningMessage());
        result = CardSharing::exitGameRunning;
    } else {
        // If the lock file cannot be made, the import still goes ahead; only a warning is printed.
        if (claim == SingleInstance::Claim::Unprotected)
            std::fprintf(stderr, "vexlo: %s\n", qPrintable(instance.problem()));
        ServicesClient::shared().configure();
        const CardTextFit fit;
        CardSharing sharing;
        sharing.setFitCheck(fit.check());
        const CardSharing::Report report = sharing.importWithoutWindow(file);
        printLine(report.exitCode == 0 ? stdout : stderr, report.text);
        result = report.exitCode;
        // Pending analytics and the background queue are drained while the Environment they run on
        // still exists.
        AnalyticsHelper::flushPendingEvents();
        Environment::current().scheduler().waitForBackground();
    }
    // This is reached on both paths, so the Environment never outlives the run.
    Environment::install(nullptr);
    return result;
}

int editOwnCardsWithoutWindow(const QString &data, const QString &resources, int edits)
{
    QtScheduler lockScheduler;
    SingleInstance instance(data, lockScheduler);
    // On refusal the run returns before any Environment is installed, so there is nothing to
    // uninstall.
    if (instance.claimWithoutListening() == SingleInstance::Claim::Refused) {
        std::fprintf(stderr, "vexlo: %s\n", qPrintable(instance.problem()));
        return CardSharing::exitGameRunning;
    }
    Environment::install(std::make_unique<Environment>(QDir(data).absolutePath(), resources,
                                                       std::make_unique<QtScheduler>(),
                                                       std::make_unique<SystemRandom>()));
    // The process id makes each run's card texts distinct, for example "Edit 4321-0", "Edit
    // 4321-1", so a later check can tell which run wrote a card.
    std::mt19937 random(std::random_device{}());
    const QString run = QString::number(qint64(::getpid()));
    {
        // The store lives in this block, so it is destroyed before the Environment is uninstalled.
        OwnCards own;
        for (int i = 0; i < edits; ++i) {
            const OwnCardKind kind =
                random() % 2 ? OwnCardKind::Statement : OwnCardKind::Punishment;
            const QString kindName = CardFile::kindName(kind);
            const std::vector<OwnCardEntity *> cards = own.cards(kind);
            // Between a handful and a few dozen cards of each kind.
            const unsigned choice = cards.size() < 5    ? 0
                                    : cards.size() > 40 ? 2 + random() % 2
                                                        : random() % 4;
            const QString text = QStringLiteral("Edit %1-%2").arg(run).arg(i);
            const bool adult = random() % 2;
            if (choice <= 1) {
                printLine(stdout, QStringLiteral("own adding %1 %2").arg(kindName, text));
                // "saved" is printed only when the store returned a card, so an announcement
                // without a report means the add did not complete.
                if (const OwnCardChange change = own.add(kind, text, adult); change.card)
                    printLine(stdout, QStringLiteral("own saved %1 %2 %3")
                                          .arg(kindName)
                                          .arg(change.card->ownId())
                                          .arg(text));
                continue;
            }
            // The list is not empty here: choices 2 and 3 need at least 5 cards.
            OwnCardEntity *card = cards[random() % cards.size()];
            const qint32 id = card->ownId();
            if (choice == 2) {
                printLine(stdout,
                          QStringLiteral("own updating %1 %2 %3").arg(kindName).arg(id).arg(text));
                // Success is reported only when the update returned no file error.
                if (own.update(card, text, adult) == CardFileError::None)
                    printLine(stdout,
                              QStringLiteral("own saved %1 %2 %3").arg(kindName).arg(id).arg(text));
            } else {
                printLine(stdout, QStringLiteral("own deleting %1 %2").arg(kindName).arg(id));
                if (own.remove(card))
                    printLine(stdout, QStringLiteral("own deleted %1 %2").arg(kindName).arg(id));
            }
        }
    }
    Environment::install(nullptr);
    return 0;
}

} // namespace vexlo
