/*
 * Checks how keys reach the screens presented over a game screen. A plain screen with one focused
 * button is shown, a controller is presented on it, and keys are sent to whatever widget holds
 * focus. Each test then checks which action ran and where focus goes afterwards. AlertKeys builds
 * one alert per AlertCase and presses the same key twice: once while the alert fades in and once
 * after settle(). The share sheet and the image picker are checked for Escape alone.
 */
#include "ScreenTest.h"
#include "screens/AlertController.h"
#include "screens/Camera.h"
#include "screens/ImagePickerController.h"
#include "screens/ShareSheetController.h"
#include "screens/Window.h"
#include "views/Button.h"

#include <QApplication>
#include <QKeyEvent>

#include <optional>

namespace vexlo::testing {
namespace {

// The keys of the screens presented over the game: alerts, the share sheet, the camera.
class KeyboardTest : public ScreenTest
{
protected:
    // A screen beneath with one focused control, as the menu's play button would be.
    ViewController *showScreenWithFocus()
    {
        auto *screen = new ViewController;
        Window *window = showInWindow(screen);
        // Makes the window active so that keyboard focus, and the focus moves made by presented
        // screens, behave as in a window the player is using.
        QApplication::setActiveWindow(window);
        beneath = new Button(screen);
        beneath->setObjectName(QStringLiteral("beneath"));
        // Tab focus only, so the Tab test can show that the alert keeps Tab from reaching this
        // button.
        beneath->setFocusPolicy(Qt::TabFocus);
        beneath->setGeometry(10, 10, 100, 40);
        beneath->show();
        beneath->setFocus(Qt::OtherFocusReason);
        return screen;
    }
    // Follows the focus widget of the button's top-level window, so it tracks focus into any
    // screen presented in the same window.
    QWidget *focused() const { return beneath->window()->focusWidget(); }
    void press(Qt::Key key)
    {
        // Falls back to the window when nothing has focus, so press never sends to null.
        QWidget *target = focused() ? focused() : beneath->window();
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent delivers at once, so a key's effect is visible on the next line, apart from
        // animations that settle() runs.
        QCoreApplication::sendEvent(target, &event);
    }

    Button *beneath = nullptr;
};

// One row of the alert table: one action per entry of styles, in order; the key to press; and the
// index of the action whose handler should run, or nothing when the key runs none.
struct AlertCase
{
    const char *name;
    std::vector<AlertController::Action::Style> styles;
    Qt::Key key;
    std::optional<int> chosen;
};

class AlertKeys : public KeyboardTest, public ::testing::WithParamInterface<AlertCase>
{};

TEST_P(AlertKeys, ChooseTheActionADesktopDialogWould)
{
    const AlertCase c = GetParam();
    ViewController *screen = showScreenWithFocus();
    auto *alert = new AlertController(QStringLiteral("Title"), QStringLiteral("Message"));
    // Each action stores its own index in ran, so the test can tell which of several actions the
    // key chose.
    std::optional<int> ran;
    for (int i = 0; i < int(c.styles.size()); ++i)
        alert->addAction({QStringLiteral("Action %1").arg(i), c.styles[i], [&ran, i] { ran = i; }});
    screen->present(alert, true);
    press(c.key); // still fading in: ignored, as taps are
    settle();
    EXPECT_FALSE(ran.has_value());
    EXPECT_EQ(focused(), alert) << "the alert takes the keys once it is on";

    // The second press comes after the fade-in settled, and this is the one that counts.
    press(c.key);
    settle();
    EXPECT_EQ(ran, c.chosen);
    // Only when an action ran is the alert expected gone and focus restored; for an ignored key
    // the alert stays up.
    if (c.chosen) {
        EXPECT_EQ(screen->presentedViewController(), nullptr);
        EXPECT_EQ(focused(), beneath) << "the focus goes back where it was";
    }
}

using Style = AlertController::Action::Style;
// Worked case: question_return_allows has Default at index 0 and Cancel at index 1, so Return
// picks 1 and Escape picks 0, as the next row shows. The final lambda names each instance after
// its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlertKeys,
    ::testing::Values(
        AlertCase{"ok_return", {Style::Default}, Qt::Key_Return, 0},
        AlertCase{"ok_enter", {Style::Default}, Qt::Key_Enter, 0},
        AlertCase{"ok_escape", {Style::Default}, Qt::Key_Escape, 0},
        // The notification question: "Don't Allow", then the emphasised "Allow".
        AlertCase{"question_return_allows", {Style::Default, Style::Cancel}, Qt::Key_Return, 1},
        AlertCase{"question_escape_refuses", {Style::Default, Style::Cancel}, Qt::Key_Escape, 0},
        AlertCase{
            "destructive_return_is_last", {Style::Default, Style::Destructive}, Qt::Key_Return, 1},
        AlertCase{"only_cancel_escape", {Style::Cancel}, Qt::Key_Escape, 0},
        AlertCase{"other_keys_nothing", {Style::Default, Style::Cancel}, Qt::Key_A, std::nullopt}),
    [](const ::testing::TestParamInfo<AlertCase> &info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, TabCyclesThroughTheAlertsActionsAndSpacePresses)
{
    ViewController *screen = showScreenWithFocus();
    auto *alert = new AlertController(QStringLiteral("Title"), QString());
    int ran = -1;
    alert->addAction({QStringLiteral("No"), Style::Default, [&ran] { ran = 0; }});
    alert->addAction({QStringLiteral("Yes"), Style::Cancel, [&ran] { ran = 1; }});
    // Presented without animation so the actions take keys after a single settle.
    screen->present(alert, false);
    settle();
    // Action buttons are named alertAction0, alertAction1 in the order the actions were added.
    auto *first = alert->findChild<Button *>(QStringLiteral("alertAction0"));
    auto *second = alert->findChild<Button *>(QStringLiteral("alertAction1"));
    EXPECT_EQ(first->accessibleName(), QStringLiteral("No"));
    EXPECT_EQ(alert->accessibleName(), QStringLiteral("Title"));
    // Tab never reaches the control beneath the alert.
    const std::vector<Button *> expected{first, second, first, second};
    // Four Tabs wrap twice around the two actions.
    for (Button *next : expected) {
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), next);
        Button *other = next == first ? second : first;
        EXPECT_NE(next->backgroundColor().alpha(), 0) << "the action the keys are on is shaded";
        EXPECT_EQ(other->backgroundColor().alpha(), 0);
    }
    press(Qt::Key_Backtab);
    EXPECT_EQ(focused(), first);
    press(Qt::Key_Space);
    // The release completes the Space click begun by press; the action is expected to have run
    // only once both are sent.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    QCoreApplication::sendEvent(first, &release);
    settle();
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(focused(), beneath);
}

TEST_F(KeyboardTest, EscapeCancelsTheShareSheetAndTheCamera)
{
    ViewController *screen = showScreenWithFocus();
    auto *sheet = new ShareSheetController(QStringLiteral("Never have I ever"), QUrl());
    screen->present(sheet, true);
    settle();
    EXPECT_EQ(focused(), sheet);
    press(Qt::Key_Escape);
    settle();
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_EQ(focused(), beneath);

    Camera::shared().setAvailableForTesting(false); // the picker shows a black viewfinder
    auto *picker = new ImagePickerController;
    int cancelled = 0;
    // The picker only reports; its presenter takes it away.
    picker->didCancel = [&cancelled, screen] {
        ++cancelled;
        screen->dismiss(true);
    };
    screen->present(picker, true);
    settle();
    // Escape on the picker only calls didCancel; the dismissal comes from the handler above, so
    // cancelled must be exactly 1.
    press(Qt::Key_Escape);
    settle();
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_EQ(focused(), beneath);
}

} // namespace
} // namespace vexlo::testing
