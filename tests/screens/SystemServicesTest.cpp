/*
 * Checks the program's versions of platform services: opening links, the share sheet, the
 * notification question and its settings page, saving photos, the camera, and the image picker.
 * SetUp writes a deployment.json naming the store scheme that links may use and fixes the system
 * texts to English; TearDown clears the language again. Answers and background work are queued and
 * reach the test only after clock().runPending() or settle(). relaunch() checks what each service
 * keeps across launches.
 */
#include "screens/AlertController.h"
#include "screens/AppSettingsController.h"
#include "screens/Camera.h"
#include "screens/ImagePickerController.h"
#include "views/Button.h"

#include <QLibrary>
#include "ScreenTest.h"
#include "screens/Links.h"
#include "screens/NotificationAuthorization.h"
#include "screens/PhotoAlbum.h"
#include "screens/ShareSheetController.h"
#include "screens/SystemTexts.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QLibrary>
#include <QUrlQuery>

namespace vexlo::testing {
namespace {

class SystemServicesTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Besides web links, only the schemes listed here are opened; the market case below fails
        // because its scheme is not listed.
        putBundleFile(QStringLiteral("deployment.json"), R"({"storeSchemes": ["itms-apps"]})");
        // English texts let the dialog title below be compared with a fixed string.
        SystemTexts::setLanguageForTesting(QStringLiteral("en"));
    }
    void TearDown() override
    {
        // Cleared so later tests see no forced language.
        SystemTexts::setLanguageForTesting(QString());
        ScreenTest::TearDown();
    }
};

TEST_F(SystemServicesTest, OnlyWellFormedWebAndStoreLinksAreHandedOver)
{
    // Each address paired with whether open() accepts it: http and https need a host, surrounding
    // spaces are allowed, scheme case is ignored, and anything with a space in the host, no host,
    // or another scheme is refused.
    const struct
    {
        const char *address;
        bool opens;
    } cases[] = {
        {"https://example.com/vexlo/privacy", true},
        {"http://example.com", true},
        {"  https://example.com/a?b=c  ", true},
        {"itms-apps://itunes.apple.com/app/id123?action=write-review", true},
        {"ITMS-APPS://itunes.apple.com/app/id123", true},
        {"market://details?id=x", false}, // not a scheme of this deployment
        {"https://", false},
        {"https:example.com", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com/file", false},
        {"example.com", false},
        {"", false},
        {"https://exa mple.com", false},
    };
    for (const auto &c : cases) {
        // links().opened records what was handed over; it is cleared so each case counts only its
        // own link.
        links().opened.clear();
        EXPECT_EQ(Links::shared().open(QString::fromUtf8(c.address)), c.opens) << c.address;
        EXPECT_EQ(links().opened.size(), c.opens ? 1u : 0u) << c.address;
    }
    // Starts true so that a false value proves the callback ran; the answer is queued until
    // runPending.
    bool answered = true;
    Links::shared().open(QStringLiteral("nonsense"), [&](bool opened) { answered = opened; });
    clock().runPending();
    EXPECT_FALSE(answered);
}

TEST_F(SystemServicesTest, ShareSheetCopiesOrMailsTheTextAndTheLink)
{
    auto *screen = new ViewController;
    showInWindow(screen);
    // Non-Latin text with &, # and + checks that the mail body is encoded and cannot break the
    // query.
    const QString text = QStringLiteral("Я никогда не… пел в караоке & #не стыжусь + 100%");
    const QUrl link(QStringLiteral("https://example.com/vexlo"));
    auto *sheet = new ShareSheetController(text, link);
    screen->present(sheet, true);
    settle();
    EXPECT_TRUE(screen->isAppeared()) << "the sheet lies over the screen";
    // Copy puts the text, a newline and the link on the clipboard, then dismisses the sheet once
    // it has animated out.
    sheet->findChild<Button *>(QStringLiteral("copyButton"))->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              text + QStringLiteral("\nhttps://example.com/vexlo"));
    settle();
    EXPECT_EQ(screen->presentedViewController(), nullptr);

    auto *mail = new ShareSheetController(text, link);
    // Presented without animation so the mail button can be clicked at once.
    screen->present(mail, false);
    mail->findChild<Button *>(QStringLiteral("mailButton"))->click();
    ASSERT_EQ(links().opened.size(), 1u);
    const QUrl sent = links().opened.front();
    EXPECT_EQ(sent.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(QUrlQuery(sent).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              text + QStringLiteral("\nhttps://example.com/vexlo"));
    EXPECT_EQ(QUrlQuery(sent).queryItems().size(), 1) << "the text cannot add fields of its own";
}

TEST_F(SystemServicesTest, NotificationQuestionIsAskedOnceAndItsAnswerKept)
{
    int asked = 0;
    NotificationAuthorization &auth = NotificationAuthorization::shared();
    // The prompt replaces the system dialog and counts how often it is shown; answering false
    // means refused.
    auth.setPrompt([&](std::function<void(std::optional<bool>)> answer) {
        ++asked;
        answer(false);
    });
    std::vector<std::pair<bool, QString>> results;
    auto record = [&](bool granted, const QString &error) { results.emplace_back(granted, error); };
    // Two requests made before any answer share one question: asked ends at 1, and both callbacks
    // get false with an empty error.
    auth.requestAuthorization(record);
    auth.requestAuthorization(record);
    EXPECT_TRUE(results.empty()) << "answers come on the main queue";
    clock().runPending();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(results, (std::vector<std::pair<bool, QString>>{{false, {}}, {false, {}}}));

    // The refusal survives a relaunch as Denied, and a later request is answered without
    // prompting.
    relaunch();
    EXPECT_EQ(NotificationAuthorization::shared().authorizationStatus(),
              NotificationAuthorization::Status::Denied);
    NotificationAuthorization::shared().setPrompt([&](auto) { ++asked; });
    NotificationAuthorization::shared().requestAuthorization(record);
    clock().runPending();
    EXPECT_EQ(asked, 1) << "a decided question is not asked again";
}

TEST_F(SystemServicesTest, AQuestionThatCannotBeAskedReportsAnErrorAndStaysOpen)
{
    NotificationAuthorization &auth = NotificationAuthorization::shared();
    QString error;
    auth.requestAuthorization(
        [&](bool, const QString &e) { error = e; }); // the system dialog, no window
    clock().runPending();
    EXPECT_FALSE(error.isEmpty());
    // With no prompt set and no window, the status stays NotDetermined, so the question can still
    // be asked later.
    EXPECT_EQ(auth.authorizationStatus(), NotificationAuthorization::Status::NotDetermined);
}

TEST_F(SystemServicesTest, TheSystemDialogAsksOverTheKeyWindow)
{
    // The bundle name fills the dialog title, set inside typographic quotes.
    setBundleInfo({{QStringLiteral("CFBundleName"), QStringLiteral("Vexlo Party")}});
    Window *window = showInWindow(new ViewController);
    bool granted = false;
    NotificationAuthorization::shared().requestAuthorization(
        [&](bool g, const QString &) { granted = g; });
    auto *dialog = qobject_cast<AlertController *>(window->topmostViewController());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(),
              QStringLiteral("\u201CVexlo Party\u201D Would Like to Send You Notifications"))
        << "named as the info dictionary names the program";
    dialog->findChild<Button *>(QStringLiteral("alertAction1"))->click(); // Allow
    settle();
    EXPECT_TRUE(granted);
    EXPECT_EQ(NotificationAuthorization::shared().authorizationStatus(),
              NotificationAuthorization::Status::Authorized);
}

TEST_F(SystemServicesTest, RegistrationIsKeptAcrossLaunches)
{
    int handed = 0;
    NotificationAuthorization::shared().setRegistrationHandler([&] { ++handed; });
    EXPECT_FALSE(NotificationAuthorization::shared().isRegisteredForRemoteNotifications());
    NotificationAuthorization::shared().registerForRemoteNotifications();
    EXPECT_EQ(handed, 1);
    relaunch();
    EXPECT_TRUE(NotificationAuthorization::shared().isRegisteredForRemoteNotifications());
}

TEST_F(SystemServicesTest, TheSettingsPageSwitchesNotifications)
{
    Window *window = showInWindow(new ViewController);
    ASSERT_TRUE(AppSettingsController::showForKeyWindow());
    settle();
    auto *page = qobject_cast<AppSettingsController *>(window->topmostViewController());
    ASSERT_NE(page, nullptr);
    auto *toggle = page->findChild<QAbstractButton *>(QStringLiteral("notificationsSwitch"));
    EXPECT_FALSE(toggle->isChecked());
    // Each click flips the stored status: on gives Authorized, off gives Denied.
    toggle->click();
    EXPECT_EQ(NotificationAuthorization::shared().authorizationStatus(),
              NotificationAuthorization::Status::Authorized);
    toggle->click();
    EXPECT_EQ(NotificationAuthorization::shared().authorizationStatus(),
              NotificationAuthorization::Status::Denied);
    // Done dismisses the page, leaving the root on top.
    page->findChild<Button *>(QStringLiteral("doneButton"))->click();
    settle();
    EXPECT_EQ(window->topmostViewController(), window->rootViewController());
}

TEST_F(SystemServicesTest, PhotosAreSavedAsNewJpegFilesInThePicturesFolder)
{
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(QColor(0x33, 0xDD, 0xC2));
    // The album folder is Pictures under the test's temp path.
    const QString folder = PhotoAlbum::shared().directory();
    EXPECT_EQ(folder, tempPath(QStringLiteral("Pictures")));
    // Two saves of the same image a moment apart get distinct names; both are JPEG at the image's
    // size.
    const QString first = PhotoAlbum::save(photo, folder);
    const QString second = PhotoAlbum::save(photo, folder);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second) << "a second photo in the same second never replaces the first";
    QImageReader reader(first);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.read().size(), QSize(64, 48));

    QString saved;
    // The background save reports its path on the main queue after runPending, making three files
    // in all; a null image saves nothing and gives an empty path.
    PhotoAlbum::shared().saveInBackground(photo, [&](const QString &path) { saved = path; });
    clock().runPending();
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(PhotoAlbum::save(QImage(), folder).isEmpty());
}

TEST_F(SystemServicesTest, TheCameraModuleLoadsOnTheFirstQuestion)
{
    // Nothing of the camera is loaded at launch.
    EXPECT_FALSE(QLibrary(QStringLiteral(VEXLO_MODULE_BUILD_DIR "/vexlo_camera")).isLoaded());
    // makeBackend loads the camera module on first use; availability then matches whether the
    // backend found a camera.
    const auto camera = Camera::shared().makeBackend();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(Camera::shared().isAvailable(), camera->hasCamera());
    // With no camera, start gives no widget and capture fails.
    if (!camera->hasCamera()) {
        QWidget parent;
        EXPECT_EQ(camera->start(&parent, [](const QImage &) {}, [](const QString &) {}), nullptr);
        EXPECT_FALSE(camera->capture());
    }
}

TEST_F(SystemServicesTest, ThePickerReportsOneOutcome)
{
    // The testing switch sets availability both ways.
    Camera::shared().setAvailableForTesting(false);
    EXPECT_FALSE(Camera::shared().isAvailable());
    Camera::shared().setAvailableForTesting(true);
    EXPECT_TRUE(Camera::shared().isAvailable());

    auto *screen = new ViewController;
    showInWindow(screen);
    auto *picker = new ImagePickerController;
    int pictures = 0, cancels = 0;
    picker->didFinishPicking = [&](const QImage &) { ++pictures; };
    picker->didCancel = [&] { ++cancels; };
    screen->present(picker, true);
    settle();
    // A picked image reports once; the cancel click after it reports nothing, so the picker
    // reports only its first outcome.
    picker->finishPicking(QImage(8, 8, QImage::Format_RGB32));
    picker->findChild<Button *>(QStringLiteral("cancelButton"))->click();
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(cancels, 0);
}

} // namespace
} // namespace vexlo::testing
