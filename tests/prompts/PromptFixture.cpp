/*
 * Supplies the prompt tests' data and setup steps. It writes English and German translation files
 * into the bundle as JSON under a "translateArray" key, plus a default deployment with a review
 * link and five other-apps rows, each with a key and a store link built from that key. SetUp
 * writes pictures and translations first and the deployment last. Writing the deployment
 * relaunches the game, so that launch finds every bundle file in place. relaunchGame sets English
 * only when no language is stored, so a language chosen by a test survives a relaunch.
 */
#include "PromptFixture.h"

#include "screens/NavigationController.h"
#include "screens/ViewController.h"
#include "services/ServicesClient.h"
#include "settings/Defaults.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace vexlo::testing {
namespace {

QByteArray translation(const QJsonObject &texts)
{
    // Wraps the texts under "translateArray" and returns them as serialized JSON bytes.
    return QJsonDocument(QJsonObject{{QStringLiteral("translateArray"), texts}}).toJson();
}

QJsonObject englishTexts()
{
    QJsonObject texts{
        {QStringLiteral("newRateAppTitle"), QStringLiteral("Enjoying the game? Rate us!")},
        {QStringLiteral("remindLater"), QStringLiteral("Remind me later")},
        {QStringLiteral("thanks"), QStringLiteral("Thank you!")},
        {QStringLiteral("permitNotifications"), QStringLiteral("Allow notifications")},
        {QStringLiteral("notificationsInTime"), QStringLiteral("Never miss new cards")},
        {QStringLiteral("contentIsUpdating"), QStringLiteral("New packs arrive all the time.")},
        {QStringLiteral("ourApps"), QStringLiteral("Our games")},
    };
    // Name keys are numbered 1 to 5, so key n takes names[n - 1]. For example, "otherAppName2" is
    // "Most Likely".
    const char *names[] = {"Truth or Dare", "Most Likely", "Would You Rather", "Charades",
                           "Word Rush"};
    for (int n = 1; n <= 5; ++n) {
        texts.insert(QStringLiteral("otherAppName%1").arg(n), QString::fromUtf8(names[n - 1]));
        texts.insert(QStringLiteral("otherAppDescription%1").arg(n),
                     QStringLiteral("About game %1.").arg(n));
    }
    return texts;
}

QJsonObject germanTexts()
{
    QJsonObject texts{{QStringLiteral("ourApps"), QStringLiteral("Unsere Spiele")}};
    // The German file holds only the list title and the five names and descriptions.
    const char *names[] = {"Wahrheit oder Pflicht", "Wer würde eher", "Würdest du eher",
                           "Pantomime", "Erklär’s schnell"};
    for (int n = 1; n <= 5; ++n) {
        texts.insert(QStringLiteral("otherAppName%1").arg(n), QString::fromUtf8(names[n - 1]));
        texts.insert(QStringLiteral("otherAppDescription%1").arg(n),
                     QStringLiteral("Über Spiel %1.").arg(n));
    }
    return texts;
}

} // namespace

const QString PromptFixture::reviewLink =
    QStringLiteral("https://example.com/vexlo?action=write-review");

QJsonObject PromptFixture::defaultDeployment()
{
    QJsonArray rows;
    const char *keys[] = {"truth_or_dare", "most_likely", "would_you_rather", "charades",
                          "word_rush"};
    for (const char *key : keys)
        rows.append(QJsonObject{
            {QStringLiteral("key"), QString::fromUtf8(key)},
            {QStringLiteral("storeLink"),
             QString(QStringLiteral("https://example.com/") + QString::fromUtf8(key))}});
    return {{QStringLiteral("storeReviewLink"), reviewLink}, {QStringLiteral("otherApps"), rows}};
}

void PromptFixture::SetUp()
{
    ScreenTest::SetUp();
    useGamePictures();
    putBundleFile(QStringLiteral("translations/TranslateEN.json"), translation(englishTexts()));
    putBundleFile(QStringLiteral("translations/TranslateDE.json"), translation(germanTexts()));
    // Comes last because it relaunches, and that launch must see the translation files already
    // written.
    useDeployment(defaultDeployment());
}

void PromptFixture::useDeployment(const QJsonObject &settings)
{
    // Overwrites any earlier deployment file and then relaunches, so the new settings are the ones
    // read.
    putBundleFile(QStringLiteral("deployment.json"), QJsonDocument(settings).toJson());
    relaunchGame();
}

void PromptFixture::relaunchGame()
{
    relaunch();
    // Only an empty stored language is replaced, so a test that set "DE" keeps German across
    // relaunches.
    if (Defaults::selectedAppTranslate().isEmpty())
        Defaults::setSelectedAppTranslate(QStringLiteral("EN"));
    // Services are configured after every launch so that events reach the analytics log.
    ServicesClient::shared().configure();
}

NavigationController *PromptFixture::showNavigationWindow()
{
    // The plain first screen stands for the game screen that the pushed screens return to.
    auto *navigation = new NavigationController(new ViewController);
    showInWindow(navigation);
    settle();
    return navigation;
}

int PromptFixture::countLogged(const QString &name) const
{
    // Counts every logged event with this name, narrowed to int.
    return int(loggedNames().count(name));
}

} // namespace vexlo::testing
