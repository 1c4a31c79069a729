/*
 * Checks the tracking-permission question from request to stored answer. ask() calls
 * TrackingAuthorization, the question appears as an AlertController named trackingDialog on top of
 * the shown Window, and the answer reaches the fixture's `answer`, the shared status and the
 * defaults file in dataDir(). Helpers find the topmost tracking alert, read the stored status from
 * disk, and send key presses to whatever has focus. A window must be shown and settle() run after
 * ask() before the question can be found, because it waits for a window on screen and ignores
 * input while fading in.
 */
#include "ScreenTest.h"
#include "core/Device.h"
#include "core/UserDefaults.h"
#include "screens/AlertController.h"
#include "screens/SystemTexts.h"
#include "screens/TrackingAuthorization.h"
#include "screens/Window.h"
#include "views/Button.h"

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>

#include <optional>

namespace vexlo::testing {
namespace {

using Status = TrackingAuthorization::Status;

// The tracking question as the program asks it: in the game's own window, in the game's
// alert, in the language the player chose.
class TrackingQuestionTest : public ScreenTest
{
protected:
    // The bundle name set here is the one quoted inside every expected title, so changing it
    // breaks all the language cases.
    void SetUp() override
    {
        ScreenTest::SetUp();
        setBundleInfo({{QStringLiteral("CFBundleName"), QStringLiteral("Vexlo Party")},
                       {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.4")}});
    }

    // Looked up on each call rather than cached in the fixture, so it always follows the
    // Environment that is current, including after relaunch().
    TrackingAuthorization &tracking()
    {
        return Environment::current().shared<TrackingAuthorization>();
    }
    // Asks; the answer, once there is one, goes to `answer`.
    void ask()
    {
        // Captures `this`, so the fixture must outlive the request; a later ask() in the same test
        // writes over the earlier value.
        tracking().requestTrackingAuthorization([this](Status status) { answer = status; });
    }
    AlertController *question(Window *window) const
    {
        // Only the topmost controller is checked, so a tracking alert covered by another
        // controller counts as absent.
        auto *alert = qobject_cast<AlertController *>(window->topmostViewController());
        // An alert with any other objectName is not the tracking question and yields nullptr.
        return alert && alert->objectName() == QLatin1String("trackingDialog") ? alert : nullptr;
    }
    // The answer as the data directory keeps it.
    QVariant storedAnswer() const
    {
        // A fresh UserDefaults each time reads what is on disk, not the in-memory status; a
        // missing key gives an invalid QVariant, which the quitting test relies on.
        return UserDefaults(
                   QDir(dataDir()).filePath(QLatin1String(TrackingAuthorization::fileName)))
            .object(QStringLiteral("trackingAuthorizationStatus"));
    }
    void press(Window *window, int key)
    {
        // Falls back to the window when nothing has focus, so the event is still delivered
        // somewhere.
        QWidget *target = window->focusWidget() ? window->focusWidget() : window;
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        // Focus is looked up again for the release because the press may have moved it, as Tab
        // does, so the release goes to the widget focused now.
        QCoreApplication::sendEvent(window->focusWidget() ? window->focusWidget() : window,
                                    &release);
    }

    // Empty until the question's callback runs, which tests use to tell "not answered yet" apart
    // from any Status.
    std::optional<Status> answer;
};

// Expected texts for one interface language, with the two action titles in on-screen order: deny
// first, allow second.
struct LanguageCase
{
    const char *code;
    const char *title;
    const char *explanation;
    const char *deny;
    const char *allow;
};

TEST_F(TrackingQuestionTest, AskedInTheWindowInTheInterfaceLanguageAndNeverWiderThanTheScreen)
{
    // Each language quotes the app name with its own marks, so titles are compared exactly,
    // including those marks and the bundle name from SetUp.
    const LanguageCase cases[] = {
        {"en",
         "Allow \u201CVexlo Party\u201D to track your activity across other companies\u2019 "
         "apps and websites?",
         "Your answer decides whether usage statistics are collected.", "Ask App Not to Track",
         "Allow"},
        {"ru",
         "Разрешить приложению \u00ABVexlo Party\u00BB отслеживать Ваши действия в приложениях и "
         "на веб-сайтах других компаний?",
         "От Вашего ответа зависит, будет ли собираться статистика использования.",
         "Попросить приложение не отслеживать", "Разрешить"},
        {"de",
         "Erlauben, dass \u201EVexlo Party\u201C deine Aktivitäten in Apps und auf Websites "
         "anderer Unternehmen erfasst?",
         "Deine Antwort entscheidet, ob Nutzungsstatistiken erfasst werden.",
         "App bitten, kein Tracking durchzuführen", "Erlauben"},
        {"es",
         "¿Permitir que \u00ABVexlo Party\u00BB rastree tu actividad en las apps y sitios web de "
         "otras empresas?",
         "Tu respuesta decide si se recopilan estadísticas de uso.",
         "Pedir a la app que no rastree", "Permitir"},
        {"it",
         "Consentire a \u201CVexlo Party\u201D di tracciare le tue attività su app e siti web di "
         "altre aziende?",
         "La tua risposta decide se vengono raccolte statistiche di utilizzo.",
         "Chiedi all\u2019app di non tracciare", "Consenti"},
    };
    // Each language runs on a narrow and a wider screen model, ten runs in all, since a text that
    // fits one width can overflow the other.
    for (const char *device : {"iPhone SE (1st generation)", "iPhone 11"}) {
        for (const LanguageCase &c : cases) {
            SCOPED_TRACE(std::string(device) + " " + c.code);
            // A fresh launch forced back to NotDetermined, so the question is asked again instead
            // of being answered from the previous run's stored status.
            relaunch();
            tracking().setStatus(Status::NotDetermined);
            Device::current().setModel(QString::fromUtf8(device));
            // Passed upper-cased, "ru" as "RU", the same form the answer tests use with "EN".
            SystemTexts::setInterfaceLanguage(QString::fromUtf8(c.code).toUpper());
            Window *window = showInWindow(new ViewController);
            ask();
            settle();
            AlertController *alert = question(window);
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->parentWidget(), window) << "inside the game's window";
            EXPECT_EQ(alert->title(), QString::fromUtf8(c.title));
            EXPECT_EQ(alert->message(), QString::fromUtf8(c.explanation));
            // ASSERT rather than EXPECT because the next lines index actions 0 and 1.
            ASSERT_EQ(alert->actions().size(), 2);
            EXPECT_EQ(alert->actions().at(0).title, QString::fromUtf8(c.deny));
            EXPECT_EQ(alert->actions().at(1).title, QString::fromUtf8(c.allow));

            // The screen rectangle starts at the window's origin, so the card's position mapped
            // into window coordinates can be compared with it directly.
            const QRect screen(QPoint(0, 0), Device::current().screenSize());
            auto *card = alert->findChild<QWidget *>(QStringLiteral("alertCard"));
            ASSERT_NE(card, nullptr);
            const QRect onScreen(card->mapTo(window, QPoint(0, 0)), card->size());
            EXPECT_TRUE(screen.contains(onScreen)) << "the card lies on the device's screen";
            EXPECT_LE(card->width(), screen.width());
            // Each label must lie wholly inside the card's own rect; one that sticks out would be
            // clipped.
            for (auto *label : card->findChildren<QLabel *>())
                EXPECT_TRUE(card->rect().contains(label->geometry()))
                    << label->objectName().toStdString();
            for (int i = 0; i < 2; ++i) {
                auto *button = card->findChild<Button *>(QStringLiteral("alertAction%1").arg(i));
                ASSERT_NE(button, nullptr);
                EXPECT_TRUE(card->rect().contains(button->geometry()));
                // Measured in the font the button picked to fit its title, with 8 pixels to spare:
                // a 120-wide button must draw its title in at most 112, so long deny texts such as
                // the Russian one are never cut off.
                const double drawn = QFontMetricsF(button->fittedTitleFont())
                                         .horizontalAdvance(button->currentTitle());
                EXPECT_LE(drawn, button->width() - 8.0)
                    << "the whole answer shows: " << button->currentTitle().toStdString();
            }
            // Answered with deny so no question is left open when the next run relaunches.
            alert->triggerAction(0);
            settle();
        }
    }
}

// One way of answering: a click on action `click` when `keys` is empty, otherwise the keys alone,
// with `click` unused.
struct AnswerCase
{
    const char *name;
    std::vector<int> keys; // pressed in turn; empty: a click on `click`
    int click;
    Status expected;
};

class TrackingAnswers : public TrackingQuestionTest,
                        public ::testing::WithParamInterface<AnswerCase>
{};

TEST_P(TrackingAnswers, GiveTheSameStoredAnswerByMouseAndByKeyboard)
{
    const AnswerCase c = GetParam();
    SystemTexts::setInterfaceLanguage(QStringLiteral("EN"));
    Window *window = showInWindow(new ViewController);
    QApplication::setActiveWindow(window);
    ask();
    press(window, Qt::Key_Escape); // still fading in: ignored, as taps are
    EXPECT_FALSE(answer.has_value());
    settle();
    AlertController *alert = question(window);
    ASSERT_NE(alert, nullptr);
    // Keys reach the alert through press() only because it holds focus here; otherwise they would
    // go to the window.
    EXPECT_EQ(window->focusWidget(), alert) << "the question takes the keys once it is on";

    if (c.keys.empty())
        alert->findChild<Button *>(QStringLiteral("alertAction%1").arg(c.click))->click();
    for (int key : c.keys)
        press(window, key);
    settle();
    // The callback, the shared status and, after relaunch, the stored value must all agree with
    // the case.
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(question(window), nullptr) << "the question has gone";
    EXPECT_EQ(tracking().trackingAuthorizationStatus(), c.expected);

    relaunch(); // kept for the next launch, and not asked again
    // Stored as the Status's number in a qint64, so the enum's numeric values are what the file
    // keeps between launches.
    EXPECT_EQ(storedAnswer(), QVariant(qint64(c.expected)));
    int asked = 0;
    // Replaces the prompt with a counter, so any attempt to show the question in this launch is
    // seen.
    tracking().setPrompt([&](auto) { ++asked; });
    ask();
    // No window is shown here; running pending clock work is enough for an answer that needs no
    // question.
    clock().runPending();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(answer, c.expected);
}

// In the key cases focus starts on the alert itself: one Tab reaches action 0 (deny), a second
// reaches action 1 (allow), Backtab goes straight to allow, and Return or Space press the focused
// button, while Return with no button focused does nothing. `click` is 0 and unused there. Each
// case name becomes the test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrackingAnswers,
    ::testing::Values(
        AnswerCase{"click_deny", {}, 0, Status::Denied},
        AnswerCase{"click_allow", {}, 1, Status::Authorized},
        AnswerCase{"escape_denies", {Qt::Key_Escape}, 0, Status::Denied},
        // Return answers only on the answer the focus is on: a stray key allows nothing.
        AnswerCase{"return_alone_then_escape", {Qt::Key_Return, Qt::Key_Escape}, 0, Status::Denied},
        AnswerCase{"tab_return_denies", {Qt::Key_Tab, Qt::Key_Return}, 0, Status::Denied},
        AnswerCase{"tab_tab_return_allows",
                   {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return},
                   0,
                   Status::Authorized},
        AnswerCase{"backtab_space_allows", {Qt::Key_Backtab, Qt::Key_Space}, 0, Status::Authorized},
        AnswerCase{"tab_space_denies", {Qt::Key_Tab, Qt::Key_Space}, 0, Status::Denied}),
    [](const ::testing::TestParamInfo<AnswerCase> &info) { return std::string(info.param.name); });

TEST_F(TrackingQuestionTest, TheQuestionWaitsUntilTheWindowIsOnScreen)
{
    // With no window at all the request must wait, neither failing nor answering.
    ask();
    settle();
    EXPECT_FALSE(answer.has_value()) << "no window yet: nothing asked, nothing answered";

    // A window that is never shown does not count: the question must not attach to it, so its
    // topmost controller stays the root.
    auto *hidden = new Window;
    hidden->setRootViewController(new ViewController);
    settle();
    EXPECT_EQ(hidden->topmostViewController(), hidden->rootViewController());

    // Showing a window releases the waiting request; ask() is not called again.
    Window *window = showInWindow(new ViewController);
    settle();
    AlertController *alert = question(window);
    ASSERT_NE(alert, nullptr) << "asked as soon as the window is shown";
    alert->findChild<Button *>(QStringLiteral("alertAction1"))->click();
    settle();
    EXPECT_EQ(answer, Status::Authorized);
    // `hidden` has no parent, so it is deleted by hand.
    delete hidden;
}

TEST_F(TrackingQuestionTest, QuittingWithTheQuestionOpenLeavesItOpenForTheNextLaunch)
{
    {
        Window *window = showInWindow(new ViewController);
        ask();
        settle();
        ASSERT_NE(question(window), nullptr);
    }
    relaunch(); // the program ends with the question on screen
    EXPECT_FALSE(answer.has_value());
    // Quitting is neither allow nor deny: the status stays NotDetermined and nothing is written,
    // so the next launch must ask again.
    EXPECT_EQ(tracking().trackingAuthorizationStatus(), Status::NotDetermined);
    EXPECT_FALSE(storedAnswer().isValid());

    Window *window = showInWindow(new ViewController);
    ask();
    settle();
    ASSERT_NE(question(window), nullptr) << "asked again";
    // Denied this time; the first launch's callback never fired, so this is the only answer.
    question(window)->triggerAction(0);
    settle();
    EXPECT_EQ(answer, Status::Denied);
}

} // namespace
} // namespace vexlo::testing
