/*
 * Tests card sharing in a test window. `importFile` reads a card file and shows how many cards are
 * new and how many are already owned. Choosing Add stores the new ones through `OwnCards`, updates
 * the mirror file, emits `cardsImported` and logs a count-only event. A refused file gives one
 * Attention alert and changes nothing. Export writes the chosen kind to the path the injected file
 * chooser returns. SetUp installs the EN and DE texts, a fit check, a chooser that records each
 * request and returns `chosenPath`, and the single statement every test starts with.
 */
#include "app/CardSharing.h"

#include "ScreenTest.h"
#include "app/AppDelegate.h"
#include "content/OwnCardEntity.h"
#include "content/OwnCards.h"
#include "editor/OwnCardsViewController.h"
#include "languages/TranslateHelper.h"
#include "screens/AlertController.h"
#include "screens/ViewController.h"
#include "screens/Window.h"
#include "screens/WindowHost.h"
#include "services/ServicesClient.h"
#include "settings/Defaults.h"
#include "views/Button.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>

namespace vexlo::testing {
namespace {

// The cards are spliced in as raw JSON, so an empty argument gives an empty array; for example,
// `cardFile("", 2)` gives `{"format": "vexlo-cards", "version": 2, "cards": []}`.
QByteArray cardFile(const QByteArray &cards, int version = 1)
{
    return R"({"format": "vexlo-cards", "version": )" + QByteArray::number(version) +
           R"(, "cards": [)" + cards + "]}";
}

// A friend's file as a player would get it: three statements (one of them the player's own
// in other case and spacing, one twice) and an 18+ punishment.
const QByteArray friendsCards = cardFile(R"(
    {"kind": "statement", "text": "NEVER have i ever   sung in the shower."},
    {"kind": "statement", "text": "Never have I ever missed a flight."},
    {"kind": "statement", "text": "Never have I ever missed a flight."},
    {"kind": "punishment", "text": "Hop <A> times, then point <X>.", "adult": true})");

// Sharing the player's cards in the game's window: a file brought in is shown as what it
// would add and added whole or refused with a message; the player's cards written out.
class CardSharingTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Only the two languages the tests switch between are placed in the bundle.
        for (const char *code : {"EN", "DE"}) {
            const QString name = QStringLiteral("Translate%1.json").arg(QLatin1String(code));
            QFile file(QStringLiteral(VEXLO_SOURCE_RESOURCES "/translations/") + name);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            putBundleFile(name, file.readAll());
        }
        useLanguage(QStringLiteral("EN"));
        ServicesClient::shared().configure();
        // Any text containing WIDE counts as not fitting the card, which the refused-file case
        // with the wide card relies on.
        sharing.setFitCheck(
            [](OwnCardKind, const QString &text) { return !text.contains(QLatin1String("WIDE")); });
        // While `chosenPath` is empty the chooser returns an empty path, and the import test
        // treats that as a cancelled dialog.
        sharing.setFileChooser([this](const CardSharing::FileRequest &request) {
            requests.push_back(request);
            return chosenPath;
        });
        window = showInWindow(new ViewController());
        // This statement differs from the friend's shower card only in case and spacing, so the
        // import has to treat the two as the same card.
        ASSERT_TRUE(OwnCards()
                        .add(OwnCardKind::Statement,
                             QStringLiteral("Never have I ever sung in the shower."), false)
                        .card);
    }

    void useLanguage(const QString &code)
    {
        Defaults::setSelectedAppTranslate(code);
        // Translations are reloaded after the selection changes so that the next alert comes out
        // in the new language.
        TranslateHelper::shared().loadTranslations();
    }

    QString putFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = tempPath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    AlertController *shownAlert() const
    {
        return qobject_cast<AlertController *>(window->topmostViewController());
    }

    QStringList actionTitles(const AlertController *alert) const
    {
        QStringList titles;
        for (const AlertController::Action &action : alert->actions())
            titles << action.title;
        return titles;
    }

    // The action is found by title, and the test fails if no action has it. Settling afterwards
    // lets any follow-up alert come on screen before the caller looks.
    void choose(AlertController *alert, const QString &title)
    {
        const int index = int(actionTitles(alert).indexOf(title));
        ASSERT_GE(index, 0) << title.toStdString();
        alert->triggerAction(index);
        settle();
    }

    QStringList ownTexts()
    {
        QStringList texts;
        OwnCards own;
        for (OwnCardKind kind : {OwnCardKind::Statement, OwnCardKind::Punishment})
            for (const OwnCardEntity *card : own.cards(kind))
                texts << card->text();
        return texts;
    }

    // A missing mirror file reads as empty, so a before-and-after comparison still works when
    // nothing has been written yet.
    QByteArray mirror() const
    {
        QFile file(OwnCards().mirrorFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Events reach the log a second after they are sent.
    QList<QJsonObject> loggedEvents()
    {
        // The fake clock is moved on by that second so that the events just sent are in the log.
        clock().advance(1.0);
        return VexloTest::loggedEvents();
    }

    CardSharing sharing;
    Window *window = nullptr;
    std::vector<CardSharing::FileRequest> requests;
    QString chosenPath;
};

TEST_F(CardSharingTest, AFileThatReadsWellShowsWhatItWouldAddAndAddsItAll)
{
    int importedSignals = 0;
    QObject::connect(&sharing, &CardSharing::cardsImported,
                     [&](int added) { importedSignals += added; });
    AlertController *alert =
        sharing.importFile(putFile(QStringLiteral("friend.vexlo-cards"), friendsCards), window);
    settle();
    ASSERT_EQ(shownAlert(), alert);
    EXPECT_EQ(alert->title(), QStringLiteral("Import cards"));
    // The flight twice is one new card; the shower is the player's already, whatever its case.
    EXPECT_EQ(alert->message(), QStringLiteral("New cards: 2\nAlready in your packs: 2"));
    // Cancel is the escape action and Add the return action, so Esc refuses the import and Enter
    // accepts it.
    EXPECT_EQ(actionTitles(alert), (QStringList{QStringLiteral("Cancel"), QStringLiteral("Add")}));
    EXPECT_EQ(alert->escapeActionIndex(), 0);
    EXPECT_EQ(alert->returnActionIndex(), 1);

    choose(alert, QStringLiteral("Add"));
    // `ownTexts` lists statements before punishments; within the statements, the order is the one
    // `OwnCards::cards` returns, which puts the new flight card first.
    EXPECT_EQ(ownTexts(), (QStringList{QStringLiteral("Never have I ever missed a flight."),
                                       QStringLiteral("Never have I ever sung in the shower."),
                                       QStringLiteral("Hop <A> times, then point <X>.")}));
    // The adult flag from the file is kept on the stored punishment.
    EXPECT_TRUE(OwnCards().cards(OwnCardKind::Punishment).front()->isAdult());
    EXPECT_TRUE(mirror().contains("missed a flight"));
    ASSERT_NE(shownAlert(), nullptr);
    EXPECT_EQ(shownAlert()->message(), QStringLiteral("Cards added: 2\nAlready in your packs: 2"));
    // The signal carries the number added, 2, and does not count the duplicates.
    EXPECT_EQ(importedSignals, 2);

    // The event says how many, never what.
    const QList<QJsonObject> events = loggedEvents();
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last().value(QStringLiteral("name")).toString(),
              QStringLiteral("Own_cards_imported"));
    EXPECT_EQ(events.last().value(QStringLiteral("parameters")).toObject(),
              (QJsonObject{{QStringLiteral("amount"), 2}}));

    // The same file again brings nothing new: a message, and nothing to add.
    choose(shownAlert(), QStringLiteral("OK"));
    // After Add all four entries are owned, so a second read finds nothing new and offers only OK.
    alert = sharing.importFile(putFile(QStringLiteral("friend.vexlo-cards"), friendsCards), window);
    settle();
    EXPECT_EQ(alert->message(),
              QStringLiteral("Nothing new: every card in this file is already in your packs."));
    EXPECT_EQ(actionTitles(alert), QStringList{QStringLiteral("OK")});
}

TEST_F(CardSharingTest, CancelAndAStoreChangedMeanwhileAreTakenAsTheyCome)
{
    const QByteArray before = mirror();
    AlertController *alert =
        sharing.importFile(putFile(QStringLiteral("friend.vexlo-cards"), friendsCards), window);
    settle();
    choose(alert, QStringLiteral("Cancel"));
    EXPECT_EQ(ownTexts(), QStringList{QStringLiteral("Never have I ever sung in the shower.")});
    // A cancelled import leaves the mirror byte for byte as it was.
    EXPECT_EQ(mirror(), before);
    EXPECT_EQ(shownAlert(), nullptr);
    for (const QJsonObject &event : loggedEvents())
        EXPECT_NE(event.value(QStringLiteral("name")).toString(),
                  QStringLiteral("Own_cards_imported"));

    // A card the player wrote while the question was up is not added twice, and the result
    // says what was really added. The file is read once: changing it now changes nothing.
    const QString path = putFile(QStringLiteral("friend.vexlo-cards"), friendsCards);
    alert = sharing.importFile(path, window);
    settle();
    // The flight card is added while the question is still up, so at Add only the punishment is
    // new.
    ASSERT_TRUE(OwnCards()
                    .add(OwnCardKind::Statement,
                         QStringLiteral("Never have I ever missed a flight."), false)
                    .card);
    // Overwriting the file after it was read shows the import works from the contents it read
    // first.
    putFile(QStringLiteral("friend.vexlo-cards"), "not a card file any more");
    choose(alert, QStringLiteral("Add"));
    // One card was added (the punishment), and three were already owned: the shower, and the
    // flight twice.
    EXPECT_EQ(shownAlert()->message(), QStringLiteral("Cards added: 1\nAlready in your packs: 3"));
    EXPECT_EQ(ownTexts().size(), 3);
}

TEST_F(CardSharingTest, EveryRefusedFileIsSaidInAnAlertAndChangesNothing)
{
    QByteArray tooMany;
    // This builds `maxCards` + 1 statements, one more than allowed, joined with commas; a limit of
    // 2, for example, would give Card 0, Card 1 and Card 2.
    for (int i = 0; i <= CardFile::maxCards; ++i)
        tooMany += QByteArray(i ? "," : "") + R"({"kind": "statement", "text": "Card )" +
                   QByteArray::number(i) + "\"}";
    QByteArray tooLarge = cardFile(R"({"kind": "statement", "text": "padding"})");
    // Trailing spaces pad the file to exactly one byte over `maxFileBytes` while keeping it valid
    // JSON, so only its size can refuse it.
    tooLarge.append(QByteArray(CardFile::maxFileBytes + 1 - tooLarge.size(), ' '));
    // A folder carrying the card suffix has to be refused as unreadable, just like a missing path.
    ASSERT_TRUE(QDir().mkpath(tempPath(QStringLiteral("a folder.vexlo-cards"))));
    struct Case
    {
        const char *name;
        QString path;
        CardFileError error;
        // `card` is the 1-based position of the offending card, and 0 when the error is about the
        // file as a whole.
        int card = 0;
    };
    const Case cases[] = {
        {"missing", tempPath(QStringLiteral("nothing here.vexlo-cards")),
         CardFileError::Unreadable},
        {"a folder", tempPath(QStringLiteral("a folder.vexlo-cards")), CardFileError::Unreadable},
        {"too large", putFile(QStringLiteral("large"), tooLarge), CardFileError::TooLarge},
        {"not UTF-8",
         putFile(QStringLiteral("latin1"),
                 cardFile("{\"kind\": \"statement\", \"text\": \"Caf\xe9\"}")),
         CardFileError::NotUtf8},
        {"not JSON", putFile(QStringLiteral("notjson"), "{\"format\": \"vexlo-cards\", "),
         CardFileError::NotJson},
        {"another JSON file", putFile(QStringLiteral("other"), R"({"name": "general_en"})"),
         CardFileError::NotCardFile},
        {"newer version", putFile(QStringLiteral("newer"), cardFile("", 2)),
         CardFileError::NewerVersion},
        {"too many cards", putFile(QStringLiteral("many"), cardFile(tooMany)),
         CardFileError::TooManyCards},
        {"no cards", putFile(QStringLiteral("empty"), cardFile("")), CardFileError::NoCards},
        {"a card of the wrong shape",
         putFile(QStringLiteral("bad"),
                 cardFile(R"({"kind": "statement", "text": "ok"}, {"kind": "joke", "text": "x"})")),
         CardFileError::BadCard, 2},
        {"a blank card",
         putFile(QStringLiteral("blank"),
                 cardFile(R"({"kind": "punishment", "text": " \u200b\n"})")),
         CardFileError::BlankCard, 1},
        {"a card that does not fit",
         putFile(
             QStringLiteral("wide"),
             cardFile(
                 R"({"kind": "statement", "text": "ok"}, {"kind": "statement", "text": "A WIDE card"})")),
         CardFileError::CardTooLong, 2},
    };
    const QByteArray before = mirror();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AlertController *alert = sharing.importFile(c.path, window);
        settle();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(shownAlert(), alert);
        EXPECT_EQ(alert->title(), QStringLiteral("Attention"));
        // The expected text comes from `CardFileProblem` for the same error and card, and the
        // second check refuses a message that begins with "cardFile".
        EXPECT_EQ(alert->message(), (CardFileProblem{c.error, c.card, {}}.message()));
        EXPECT_FALSE(alert->message().startsWith(QLatin1String("cardFile")));
        EXPECT_EQ(actionTitles(alert), QStringList{QStringLiteral("OK")});
        choose(alert, QStringLiteral("OK"));
        EXPECT_EQ(ownTexts(), QStringList{QStringLiteral("Never have I ever sung in the shower.")});
        // The mirror is compared after every case, so each refusal is shown to leave the stored
        // cards untouched.
        EXPECT_EQ(mirror(), before);
    }

    // In the player's language, and the newer version says so.
    useLanguage(QStringLiteral("DE"));
    AlertController *alert =
        sharing.importFile(putFile(QStringLiteral("newer"), cardFile("", 7)), window);
    // Version 7 is refused like version 2, and the German message names the newer version.
    EXPECT_TRUE(alert->message().contains(QLatin1String("neueren Version")))
        << alert->message().toStdString();
}

TEST_F(CardSharingTest, TheImportButtonAsksForACardFileAndAnAnswerOnTopOfWhatIsShown)
{
    // Cancelled dialog: nothing.
    sharing.chooseAndImport(window->rootViewController());
    // With `chosenPath` still empty, the chooser's answer counts as a cancel: one Open request
    // with the card filter is made, and no alert follows.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].mode, CardSharing::FileRequest::Mode::Open);
    EXPECT_EQ(requests[0].filter, QStringLiteral("Vexlo cards (*.vexlo-cards)"));
    EXPECT_EQ(shownAlert(), nullptr);

    // An alert already up (an earlier message) gets the question over it rather than losing it.
    AlertController *earlier =
        new AlertController(QStringLiteral("Earlier"), QStringLiteral("still up"));
    earlier->addAction({QStringLiteral("OK"), AlertController::Action::Style::Default, nullptr});
    // An alert already on screen becomes the topmost controller, so the import's question has to
    // go on top of it.
    window->rootViewController()->present(earlier, false);
    chosenPath = putFile(QStringLiteral("friend.vexlo-cards"), friendsCards);
    sharing.chooseAndImport(window->rootViewController());
    settle();
    ASSERT_NE(shownAlert(), nullptr);
    // The earlier alert presents the question, so it stays underneath instead of being replaced.
    EXPECT_EQ(shownAlert()->presentingViewController(), earlier);
    EXPECT_EQ(shownAlert()->message(), QStringLiteral("New cards: 2\nAlready in your packs: 2"));
}

TEST_F(CardSharingTest, ExportWritesTheChosenKindToTheNamedFileAndSaysHowItWent)
{
    int exportedSignals = 0;
    QObject::connect(&sharing, &CardSharing::cardsExported,
                     [&](int count) { exportedSignals += count; });
    ASSERT_TRUE(
        OwnCards().add(OwnCardKind::Punishment, QStringLiteral("Sing <A> songs."), true).card);

    // Suggested in the documents folder under a name in the player's language; the suffix the
    // player left out is put on.
    useLanguage(QStringLiteral("DE"));
    // The path has no suffix, so the export must add one; the file read below is at that path plus
    // ".vexlo-cards".
    chosenPath = tempPath(QStringLiteral("für Anna"));
    sharing.chooseAndExport(window->rootViewController(), OwnCardKind::Punishment);
    settle();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].mode, CardSharing::FileRequest::Mode::Save);
    // The suggested name comes from the DE translation because the language was switched before
    // the dialog.
    EXPECT_TRUE(requests[0].path.endsWith(QLatin1String("/meine-karten.vexlo-cards")))
        << requests[0].path.toStdString();
    const CardFileReadResult written =
        CardFile::readFile(chosenPath + QLatin1String(".vexlo-cards"));
    ASSERT_FALSE(written.problem) << written.problem.details.toStdString();
    ASSERT_EQ(written.contents.cards.size(), 1u);
    EXPECT_EQ(written.contents.cards[0].text, QStringLiteral("Sing <A> songs."));
    EXPECT_TRUE(written.contents.cards[0].adult);
    EXPECT_EQ(shownAlert()->message(),
              QStringLiteral("Deine Karten wurden in für Anna.vexlo-cards gespeichert."));
    choose(shownAlert(), QStringLiteral("OK"));

    // Both kinds to a file named with its suffix already; then a folder that is not there.
    useLanguage(QStringLiteral("EN"));
    // A suffix typed in capitals counts as present, so the file is written at this exact path and
    // no second suffix is added.
    chosenPath = tempPath(QStringLiteral("all.VEXLO-CARDS"));
    sharing.chooseAndExport(window->rootViewController());
    settle();
    EXPECT_EQ(CardFile::readFile(chosenPath).contents.cards.size(), 2u);
    choose(shownAlert(), QStringLiteral("OK"));
    // The parent folder does not exist, so writing fails and the failure alert is shown.
    chosenPath = tempPath(QStringLiteral("no such folder/cards.vexlo-cards"));
    sharing.chooseAndExport(window->rootViewController());
    settle();
    EXPECT_EQ(shownAlert()->message(), QStringLiteral("The file could not be saved."));
    choose(shownAlert(), QStringLiteral("OK"));
    // The two successful exports sent 1 and 2, and the failed one sent nothing, which makes 3.
    EXPECT_EQ(exportedSignals, 3);

    QList<int> amounts;
    for (const QJsonObject &event : loggedEvents())
        if (event.value(QStringLiteral("name")).toString() == QLatin1String("Own_cards_exported"))
            amounts << event.value(QStringLiteral("parameters"))
                           .toObject()
                           .value(QStringLiteral("amount"))
                           .toInt();
    // Only the successful exports log an event, each with its count: 1 punishment, then 2 cards of
    // both kinds.
    EXPECT_EQ(amounts, (QList<int>{1, 2}));

    // Nothing to export: said at once, no dialog; a cancelled dialog writes nothing.
    requests.clear();
    // The shower statement still exists here, so this call asks for a path and is the one request
    // made. After the statement is removed, the next call asks nothing and shows its alert on top.
    sharing.chooseAndExport(window->rootViewController(), OwnCardKind::Statement);
    OwnCards own;
    own.remove(own.cards(OwnCardKind::Statement).front());
    sharing.chooseAndExport(window->rootViewController(), OwnCardKind::Statement);
    settle();
    EXPECT_EQ(shownAlert()->message(), QStringLiteral("There are no cards to export yet."));
    EXPECT_EQ(requests.size(), 1u);
}

TEST_F(CardSharingTest, TheWindowTakesOneDroppedFileAndRefusesOtherDrags)
{
    QStringList dropped;
    WindowHost *host = window->host();
    // The drop is only sent when the enter event was accepted, and the drag counts as taken only
    // when both events were accepted.
    const auto drag = [&](const QList<QUrl> &urls, const QString &text = {}) {
        QMimeData data;
        if (!urls.isEmpty())
            data.setUrls(urls);
        if (!text.isEmpty())
            data.setText(text);
        const QPoint middle = host->viewport()->rect().center();
        QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(host->viewport(), &enter);
        QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        if (enter.isAccepted())
            QCoreApplication::sendEvent(host->viewport(), &drop);
        return enter.isAccepted() && drop.isAccepted();
    };
    // The file need not exist, because the handler only receives the path.
    const QUrl file = QUrl::fromLocalFile(tempPath(QStringLiteral("friend.vexlo-cards")));
    // Without a handler the window takes nothing.
    EXPECT_FALSE(drag({file}));

    host->setFileDropHandler([&](const QString &path) { dropped << path; });
    struct Case
    {
        const char *name;
        QList<QUrl> urls;
        QString text;
        bool taken;
    };
    // One URL with a local path is taken whatever its suffix; two files, a remote address or plain
    // text are refused before they reach the handler.
    const Case cases[] = {
        {"one local file", {file}, {}, true},
        {"any one file: its contents are checked by the import",
         {QUrl::fromLocalFile(QStringLiteral("/tmp/notes.txt"))},
         {},
         true},
        {"two files", {file, file}, {}, false},
        {"a web address",
         {QUrl(QStringLiteral("https://example.com/cards.vexlo-cards"))},
         {},
         false},
        {"text", {}, QStringLiteral("/tmp/friend.vexlo-cards"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The list is cleared for each case, so the count shows that a refused drag never called
        // the handler.
        dropped.clear();
        EXPECT_EQ(drag(c.urls, c.text), c.taken);
        EXPECT_EQ(dropped.size(), c.taken ? 1 : 0);
    }
    dropped.clear();
    drag({file});
    // The handler receives the local file path, not the URL.
    EXPECT_EQ(dropped, QStringList{file.toLocalFile()});
}

// The launched game's window: a file dropped on it lands in the import's confirmation.
TEST_F(CardSharingTest, AFileDroppedOnTheGamesWindowComesToTheConfirmation)
{
    // The whole game is launched with crash reporting off, so the drop goes through the real
    // window's handler.
    AppDelegate delegate;
    delegate.installsCrashReporter = false;
    delegate.launchApplication();
    delegate.showMainWindow();
    settle();
    QMimeData data;
    data.setUrls(
        {QUrl::fromLocalFile(putFile(QStringLiteral("friend.vexlo-cards"), friendsCards))});
    WindowHost *host = delegate.window()->host();
    const QPoint middle = host->viewport()->rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(host->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(host->viewport(), &drop);
    settle();
    auto *alert = qobject_cast<AlertController *>(delegate.window()->topmostViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), QStringLiteral("New cards: 2\nAlready in your packs: 2"));
    // The launched main window is deleted explicitly before the test ends.
    delete delegate.window();
}

// The editor's Import and Export buttons go through the game's sharing, and an editor on
// screen lists what an import added; imported cards are held to the game's own card.
TEST_F(CardSharingTest, TheEditorsButtonsShareThroughTheGame)
{
    useGamePictures();
    useLanguage(QStringLiteral("EN"));
    auto delegate = std::make_unique<AppDelegate>();
    delegate->installsCrashReporter = false;
    delegate->launchApplication();
    delegate->showMainWindow();
    std::vector<CardSharing::FileRequest::Mode> modes;
    // The game's own sharing is given a chooser that returns `chosenPath` for Open and a name
    // without a suffix for Save.
    delegate->cardSharing().setFileChooser([&](const CardSharing::FileRequest &request) {
        modes.push_back(request.mode);
        return request.mode == CardSharing::FileRequest::Mode::Open
                   ? chosenPath
                   : tempPath(QStringLiteral("mine"));
    });
    auto *editor = new OwnCardsViewController(OwnCardKind::Statement);
    Window *editorWindow = showInWindow(editor);
    settle();
    ASSERT_TRUE(editor->importButton && editor->importButton->isVisible());
    // The editor starts with the single statement added in SetUp.
    ASSERT_EQ(editor->cardsList->count(), 1);

    chosenPath = putFile(QStringLiteral("friend.vexlo-cards"), friendsCards);
    editor->importButton->click();
    settle();
    auto *alert = qobject_cast<AlertController *>(editorWindow->topmostViewController());
    ASSERT_NE(alert, nullptr);
    choose(alert, QStringLiteral("Add"));
    // Only the new statement appears in this statement editor; the imported punishment does not.
    EXPECT_EQ(editor->cardsList->count(), 2);

    editor->exportButton->click();
    settle();
    EXPECT_EQ(modes, (std::vector{CardSharing::FileRequest::Mode::Open,
                                  CardSharing::FileRequest::Mode::Save}));
    // The export from the statement editor wrote both statements and added the suffix to the
    // chosen name.
    EXPECT_EQ(
        CardFile::readFile(tempPath(QStringLiteral("mine.vexlo-cards"))).contents.cards.size(), 2u);

    // A card far too long for the game's card is refused, though within the file's limits.
    choose(qobject_cast<AlertController *>(editorWindow->topmostViewController()),
           QStringLiteral("OK"));
    // This is 18 plus 900 characters in one card. The fit check here is the game's own measure,
    // not the WIDE rule from SetUp, and it refuses the card as card 1.
    const QByteArray longText = QByteArray("Never have I ever ") + QByteArray(900, 'w');
    chosenPath = putFile(QStringLiteral("long.vexlo-cards"),
                         cardFile(R"({"kind": "statement", "text": ")" + longText + "\"}"));
    editor->importButton->click();
    settle();
    alert = qobject_cast<AlertController *>(editorWindow->topmostViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), (CardFileProblem{CardFileError::CardTooLong, 1, {}}.message()));
    delete delegate->window();
}

TEST_F(CardSharingTest, TheFileDialogsOpenInTheDocumentsFolderElseTheHomeFolder)
{
    const QString home = tempPath(QStringLiteral("home"));
    const QString documents = home + QStringLiteral("/Documents");
    ASSERT_TRUE(QDir().mkpath(home));
    // `startFolder` gives the documents path only when it exists as a folder; when it is missing,
    // empty or a plain file, it falls back to home.
    EXPECT_EQ(CardSharing::startFolder(documents, home), home) << "no documents folder";
    EXPECT_EQ(CardSharing::startFolder(QString(), home), home) << "none known";
    QFile file(documents);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(CardSharing::startFolder(documents, home), home) << "a file of that name";
    ASSERT_TRUE(file.remove());
    ASSERT_TRUE(QDir().mkpath(documents));
    EXPECT_EQ(CardSharing::startFolder(documents, home), documents);
}

} // namespace
} // namespace vexlo::testing
