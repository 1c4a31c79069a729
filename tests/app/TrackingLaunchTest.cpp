/*
 * Launches the game through the fixture and checks the tracking alert of each case, reading the
 * answer back through the analytics client and the stored authorization file. A second test checks
 * that SystemTexts picks up the stored interface code at each launch and again when the language
 * change is announced.
 */
#include "LaunchedGameTest.h"
#include "app/AppDelegate.h"
#include "core/NotificationCenter.h"
#include "core/UserDefaults.h"
#include "languages/TranslateHelper.h"
#include "screens/AlertController.h"
#include "screens/SystemTexts.h"
#include "screens/ViewController.h"
#include "services/AnalyticsClient.h"
#include "services/ServicesClient.h"
#include "settings/Defaults.h"
#include "views/Button.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>

#include <memory>

namespace vexlo::testing {
namespace {

// The tracking question of a launched program: asked on activation inside its window, in
// the language the player chose rather than the device's, and its answer switching the
// analytics collection.
class TrackingLaunchTest : public LaunchedGameTest
{
protected:
    bool collecting() const
    {
        return ServicesClient::shared().analytics()->isAnalyticsCollectionEnabled();
    }
    // Sends only a key press, without a release, synchronously to the focused widget, or to the
    // window when nothing has focus, so the keys act on whatever the alert focused.
    void press(QWidget *window, int key)
    {
        QWidget *target = window->focusWidget() ? window->focusWidget() : window;
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    }

};

TEST_F(TrackingLaunchTest, TheQuestionSpeaksThePlayersLanguageAndItsAnswerSwitchesAnalytics)
{
    const struct
    {
        const char *language;
        const char *opening;
        // In these cases Escape ends not collecting, Tab twice then Return ends collecting, and
        // Tab once then Return ends not collecting, so the focus order across the alert's buttons
        // decides each answer.
        std::vector<int> keys; // empty: a click on "Allow"
        bool collecting;
    } cases[] = {
        {"DE", "Erlauben, dass \u201EVexlo\u201C", {Qt::Key_Escape}, false},
        {"RU", "Разрешить приложению \u00ABVexlo\u00BB", {}, true},
        {"IT", "Consentire a \u201CVexlo\u201D", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, true},
        {"ES", "¿Permitir que \u00ABVexlo\u00BB", {Qt::Key_Tab, Qt::Key_Return}, false},
        {"EN", "Allow \u201CVexlo\u201D", {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // Removing the stored answer makes each case start unanswered; otherwise a case would
        // inherit the previous case's answer and be asked nothing.
        QFile::remove(QDir(dataDir()).filePath(QLatin1String(TrackingAuthorization::fileName)));
        launch(QString::fromUtf8(c.language));
        const bool before = collecting();
        Window *window = showInWindow(new ViewController);
        QApplication::setActiveWindow(window);
        delegate->requestTrackingIfNeeded();
        // Lets the alert's presentation finish before the topmost controller is read.
        settle();
        auto *alert = qobject_cast<AlertController *>(window->topmostViewController());
        ASSERT_NE(alert, nullptr);
        EXPECT_TRUE(alert->title().startsWith(QString::fromUtf8(c.opening)))
            << alert->title().toStdString();
        EXPECT_EQ(collecting(), before) << "untouched until answered";

        if (c.keys.empty())
            alert->findChild<Button *>(QStringLiteral("alertAction1"))->click();
        for (int key : c.keys)
            press(window, key);
        settle();
        // Once answered, the alert is gone and the root controller is on top again.
        EXPECT_EQ(window->topmostViewController(), window->rootViewController());
        EXPECT_EQ(collecting(), c.collecting);

        launch(QString::fromUtf8(c.language)); // applied again at the next launch, unasked
        EXPECT_EQ(collecting(), c.collecting);
        // The status is stored as its enum value in an integer, Authorized when collecting and
        // Denied otherwise.
        EXPECT_EQ(
            UserDefaults(QDir(dataDir()).filePath(QLatin1String(TrackingAuthorization::fileName)))
                .object(QStringLiteral("trackingAuthorizationStatus")),
            QVariant(qint64(c.collecting ? TrackingAuthorization::Status::Authorized
                                         : TrackingAuthorization::Status::Denied)));
    }
}

TEST_F(TrackingLaunchTest, TheSystemTextsFollowTheInterfaceLanguageFromLaunchOn)
{
    // An empty code means no stored choice, so the language comes from the preferred languages.
    launch(QString()); // the first start: derived from the (English) device
    EXPECT_EQ(SystemTexts::language(), QStringLiteral("en"));
    launch(QStringLiteral("RU"));
    EXPECT_EQ(SystemTexts::language(), QStringLiteral("ru"));
    EXPECT_EQ(SystemTexts::text(SystemTexts::Key::Cancel), QStringLiteral("Отменить"));

    // The language screen stores the new code and announces it.
    Defaults::setSelectedAppTranslate(QStringLiteral("IT"));
    // SystemTexts takes the new code only on this notification; the stored "IT" then reads back as
    // "it".
    NotificationCenter::defaultCenter().post(appLanguageChangedNotification);
    EXPECT_EQ(SystemTexts::language(), QStringLiteral("it"));
    EXPECT_EQ(SystemTexts::text(SystemTexts::Key::Allow), QStringLiteral("Consenti"));
}

} // namespace
} // namespace vexlo::testing
