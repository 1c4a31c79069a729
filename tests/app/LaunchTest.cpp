/*
 * Drives the launch sequence inside the test process through AppDelegate::launchApplication on the
 * fixture's manual clock, not through the built program. SetUp writes a bundle under content/ with
 * one text pack, one punishment pack and the statements from setStatements, and tests rewrite that
 * bundle between launches to see whether a launch imports it. launch() starts a fresh run with
 * relaunch(), pins the device languages to en-US, launches, and advances the clock by one second
 * before the checks. The tests then read Defaults, the user defaults, the Core Data main context
 * and the logged event names.
 */
#include "VexloTest.h"
#include "app/AppDelegate.h"
#include "content/CoreDataManager.h"
#include "content/Pack_text.h"
#include "content/Text.h"
#include "languages/TranslateHelper.h"
#include "services/ServicesClient.h"
#include "settings/Defaults.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace vexlo::testing {
namespace {


class LaunchTest : public VexloTest
{
protected:
    void SetUp() override
    {
        VexloTest::SetUp();
        putBundleFile(QStringLiteral("content/pack_text.json"), R"([{"id": "10", "name": "general_en"}])");
        putBundleFile(QStringLiteral("content/pack_punish.json"), R"([{"id": "15", "name": "general_en"}])");
        putBundleFile(QStringLiteral("content/punish_task.json"),
                      R"([{"id": "1", "pack_id": "15", "locale": "en", "text": "Sing", "category_id": "1"}])");
        setStatements(1);
    }

    // Writes count English statements with ids 1 to count into content/text.json, replacing the
    // earlier file.
    void setStatements(int count)
    {
        QByteArray json = "[";
        for (int i = 1; i <= count; ++i)
            json += (i > 1 ? "," : "") + QByteArray(R"({"id": ")") + QByteArray::number(i)
                    + R"(", "pack_id": "10", "level": "1", "locale": "en", "text": "Never have I ever )"
                    + QByteArray::number(i) + "\"}";
        putBundleFile(QStringLiteral("content/text.json"), json + "]");
    }

    // One launch of the program, as far as the launch sequence goes, then its events.
    void launch()
    {
        // relaunch() comes first so every launch, including the first, begins a fresh run over the
        // same data.
        relaunch();
        // With en-US as the only device language the first launch selects "EN".
        TranslateHelper::shared().setPreferredLanguagesSource([] { return QStringList{QStringLiteral("en-US")}; });
        AppDelegate delegate;
        delegate.installsCrashReporter = false;
        EXPECT_TRUE(delegate.launchApplication());
        clock().advance(1.0);
    }

    int statementCount()
    {
        // Fetches every Text row from the main context with no filter or sorting and counts them.
        return int(CoreDataManager::shared().mainContext().fetch<Text>({QStringLiteral("Text"), {}, {}}).objects.size());
    }
};

TEST_F(LaunchTest, TheFirstLaunchImportsMarksAndLogs)
{
    launch();
    EXPECT_TRUE(Defaults::isFirstOpen());
    EXPECT_EQ(Defaults::selectedAppTranslate(), QLatin1String("EN"));
    EXPECT_TRUE(Defaults::lastCloseRateAppViewDate().has_value());
    EXPECT_EQ(Defaults::countOpenAppForRateView(), 1);
    EXPECT_EQ(Environment::current().userDefaults().object(QStringLiteral("IsCurrentVersionUpdatedCoreData2.4")), QVariant(true));
    EXPECT_EQ(statementCount(), 1);
    EXPECT_EQ(loggedNames(), (QStringList{QStringLiteral("Launch_first_time"), QStringLiteral("Session_start")}));
}

TEST_F(LaunchTest, ALaterLaunchOfTheSameVersionImportsNothing)
{
    launch();
    // The player's ticks and counts from the first session...
    Text *card = CoreDataManager::shared().mainContext().fetch<Text>({QStringLiteral("Text"), {}, {}}).objects.at(0);
    // A saved show count of 5 that survives the next launch proves the store was not rebuilt.
    card->setShow_count(5);
    CoreDataManager::shared().saveContext();
    setStatements(3); // content that would show up if it were imported again
    launch();
    EXPECT_EQ(statementCount(), 1);
    EXPECT_EQ(Defaults::countOpenAppForRateView(), 2);
    EXPECT_EQ(loggedNames(), (QStringList{QStringLiteral("Launch_first_time"), QStringLiteral("Session_start"),
                                          QStringLiteral("Session_start")}));
    EXPECT_EQ(CoreDataManager::shared().mainContext().fetch<Text>({QStringLiteral("Text"), {}, {}}).objects.at(0)->show_count(), 5);
}

TEST_F(LaunchTest, ANewVersionWipesAndImportsAgain)
{
    launch();
    Pack_text *pack = CoreDataManager::shared().mainContext().fetch<Pack_text>({QStringLiteral("Pack_text"), {}, {}}).objects.at(0);
    // Deselecting the pack marks the old store; finding it selected again after the version change
    // shows the store was rebuilt from the bundle.
    pack->setIs_select(false);
    CoreDataManager::shared().saveContext();
    setStatements(3);
    setBundleInfo({{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.5")}});
    launch();
    // Three statements, the new bundle's, rather than the old one plus new ones.
    EXPECT_EQ(statementCount(), 3);
    EXPECT_TRUE(CoreDataManager::shared().mainContext().fetch<Pack_text>({QStringLiteral("Pack_text"), {}, {}}).objects.at(0)->is_select());
    UserDefaults &settings = Environment::current().userDefaults();
    EXPECT_EQ(settings.object(QStringLiteral("IsCurrentVersionUpdatedCoreData2.4")), QVariant(true));
    EXPECT_EQ(settings.object(QStringLiteral("IsCurrentVersionUpdatedCoreData2.5")), QVariant(true));
    EXPECT_EQ(loggedNames().count(QStringLiteral("Launch_first_time")), 1);
}

TEST_F(LaunchTest, LostSettingsNeverDoubleTheContent)
{
    launch();
    Text *card = CoreDataManager::shared().mainContext().fetch<Text>({QStringLiteral("Text"), {}, {}}).objects.at(0);
    card->setShow_count(5);
    CoreDataManager::shared().saveContext();

    // Only the first-launch flag is lost (a settings file cut short, or a value of another
    // type): the store is this version's and is kept, counts and all.
    Environment::current().userDefaults().removeObject(Defaults::keyIsFirstOpen);
    // The kept show count of 5 shows the store was kept; the first-launch flag is set again
    // without a second Launch_first_time.
    launch();
    EXPECT_EQ(statementCount(), 1);
    EXPECT_EQ(CoreDataManager::shared().mainContext().fetch<Text>({QStringLiteral("Text"), {}, {}}).objects.at(0)->show_count(), 5);
    EXPECT_TRUE(Defaults::isFirstOpen());
    EXPECT_EQ(loggedNames().count(QStringLiteral("Launch_first_time")), 1);

    // The whole settings file is lost: the store says which version it holds, and it is this
    // one, so it is kept as it is. The launch is not a first one: the store proves an earlier.
    const QString settingsFile = Environment::current().userDefaults().filePath();
    // The environment is uninstalled before its settings file is deleted, so the next launch
    // starts with no settings file at all.
    Environment::install(nullptr);
    ASSERT_TRUE(QFile::remove(settingsFile));
    launch();
    EXPECT_EQ(statementCount(), 1);
    EXPECT_EQ(CoreDataManager::shared()
                  .mainContext()
                  .fetch<Text>({QStringLiteral("Text"), {}, {}})
                  .objects.at(0)
                  ->show_count(),
              5);
    EXPECT_TRUE(Defaults::isFirstOpen());
    EXPECT_EQ(Environment::current().userDefaults().object(
                  QStringLiteral("IsCurrentVersionUpdatedCoreData2.4")),
              QVariant(true));
    EXPECT_EQ(loggedNames().count(QStringLiteral("Launch_first_time")), 1);
    EXPECT_EQ(Defaults::countOpenAppForRateView(), 1); // the lost count starts over
}

TEST_F(LaunchTest, TheLaunchCounterStopsAtItsLargestValue)
{
    relaunch();
    // Starts one below the largest qint64, so the first launch reaches the maximum and the second
    // must not overflow past it.
    Defaults::setCountOpenAppForRateView(std::numeric_limits<qint64>::max() - 1);
    launch();
    EXPECT_EQ(Defaults::countOpenAppForRateView(), std::numeric_limits<qint64>::max());
    launch();
    EXPECT_EQ(Defaults::countOpenAppForRateView(), std::numeric_limits<qint64>::max());
}

TEST_F(LaunchTest, ADecidedTrackingAnswerIsAppliedDuringLaunch)
{
    const struct
    {
        TrackingAuthorization::Status status;
        bool collecting;
    } cases[] = {{TrackingAuthorization::Status::Denied, false},
                 {TrackingAuthorization::Status::Restricted, false},
                 {TrackingAuthorization::Status::Authorized, true}};
    for (const auto &c : cases) {
        relaunch();
        // The answer is stored in one run, and the relaunch makes the next launch read it as an
        // earlier decision.
        Environment::current().shared<TrackingAuthorization>().setStatus(c.status);
        relaunch();
        AppDelegate delegate;
        delegate.installsCrashReporter = false;
        delegate.launchApplication();
        // Runs all work scheduled on the manual clock, so anything the launch deferred has
        // happened before the check.
        clock().runPending();
        EXPECT_EQ(ServicesClient::shared().analytics()->isAnalyticsCollectionEnabled(), c.collecting);
    }
}

TEST_F(LaunchTest, AnUndecidedTrackingQuestionIsAskedOnActivationOnly)
{
    relaunch();
    int asked = 0;
    // The stub counts each time the question is asked and answers with a refusal at once.
    Environment::current().shared<TrackingAuthorization>().setPrompt([&](std::function<void(bool)> answer) {
        ++asked;
        answer(false);
    });
    AppDelegate delegate;
    delegate.installsCrashReporter = false;
    delegate.launchApplication();
    clock().runPending();
    // Launching alone asks nothing, and collection stays on while no answer has been given.
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(ServicesClient::shared().analytics()->isAnalyticsCollectionEnabled());
    delegate.requestTrackingIfNeeded();
    clock().runPending();
    delegate.requestTrackingIfNeeded(); // answered: not asked again
    clock().runPending();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(ServicesClient::shared().analytics()->isAnalyticsCollectionEnabled());
}

TEST_F(LaunchTest, PushMessagesArePrintedAndNotShownInTheForeground)
{
    AppDelegate delegate;
    ::testing::internal::CaptureStderr();
    bool shown = true;
    // The handler is given the message payload and a callback; the test records whether the
    // callback asks for the message to be shown.
    delegate.willPresentNotification({{QStringLiteral("gcm.message_id"), QStringLiteral("m-17")},
                                      {QStringLiteral("body"), QStringLiteral("New cards!")}},
                                     [&](bool show) { shown = show; });
    // Its message goes to stderr too, captured together with the notification's.
    delegate.didFailToRegisterForRemoteNotifications(QStringLiteral("no service"));
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(shown);
    EXPECT_NE(printed.find("Message ID: m-17"), std::string::npos) << printed;
    EXPECT_NE(printed.find("New cards!"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Unable to register for remote notifications: no service"), std::string::npos);
}

} // namespace
} // namespace vexlo::testing
